#pragma once
// CTvWallInfoDlg: the information panel beside a wall tile (template 143): the wall's name
// and the list of its layouts; choosing a layout switches the wall tile and tells the node.
// User-interface thread only.
#include "framework/Afx.h"
#include "ui/TVInfoStatic.h"
#include <string>
#include <vector>

class CPXSceneInfo;
class CTVWallPXDlg;

class CTvWallInfoDlg : public CDialog {
public:
    CTvWallInfoDlg(CTVWallPXDlg* wallTile, CWnd* pParent);

    virtual int Reserved() { return 0; }

    void SetWallName(const std::wstring& name) { m_strWallName = name; }
    const std::wstring& GetWallName() const { return m_strWallName; }

    CTVWallPXDlg* m_pWallTile;
    CTVInfoStatic m_stripLayouts{ 0 };
    CTVInfoStatic m_stripReceivers{ 1 };
    std::wstring m_strWallName;
    std::vector<const CPXSceneInfo*> m_layouts;

    DECLARE_MESSAGE_MAP()

protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
    BOOL OnHelpInfo(HELPINFO*) { return FALSE; }
    void OnLButtonDown(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    LRESULT OnCellClicked(WPARAM wParam, LPARAM lParam);
    LRESULT OnWallInfoIgnored(WPARAM, LPARAM) { return 0; }
};
