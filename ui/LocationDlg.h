#pragma once
// CLocationDlg: one group in the display panel's location list; a click opens the group.
// User-interface thread only.
#include "ui/TVWallDlg.h"

class CLocationDlg : public CTVWallDlg {
public:
    explicit CLocationDlg(CWnd* pParent = nullptr);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void GetCellRects(std::vector<RECT>& out) override;
    void DrawCells(HDC) override {}
    void DrawCaption(HDC hdc) override;
    void DrawBackground(HDC hdc) override;
    void SelectCellAt(int screenX, int screenY) override;

    std::wstring m_strGroupName;
    CBrush m_brKey;

    DECLARE_MESSAGE_MAP()

protected:
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(HDC hdc, HWND hCtl, UINT nCtlColor);
    // The button's stroke goes to the panel as well, so a sideways drag that starts on a
    // location drags the panel as one started between the locations does; a release that
    // ends such a drag is no click on the location.
    void OnLButtonDown(UINT flags, POINT pt);
    void OnMouseMove(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);

private:
    // Hands a mouse message to the display panel, the point in the panel's client coordinates.
    void ToPanel(UINT message, UINT flags, POINT pt);
};
