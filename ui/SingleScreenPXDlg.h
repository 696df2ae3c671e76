#pragma once
// CSingleScreenPXDlg: one single display of a group: one cell that takes a dropped source,
// with the receiver's and the source's names underneath. User-interface thread only.
#include "ui/TVWallDlg.h"

class CSingleScreenPXDlg : public CTVWallDlg {
public:
    explicit CSingleScreenPXDlg(CWnd* pParent = nullptr);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void GetCellRects(std::vector<RECT>& out) override;
    void DrawCells(HDC) override {}
    void DrawCaption(HDC hdc) override;
    void DrawBackground(HDC hdc) override;

    CBrush m_brKey;

    DECLARE_MESSAGE_MAP()

protected:
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(HDC hdc, HWND hCtl, UINT nCtlColor);
    BOOL OnEraseBkgnd(HDC hdc);
};
