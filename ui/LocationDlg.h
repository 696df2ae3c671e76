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
};
