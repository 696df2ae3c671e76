#pragma once
// CPexoraDlg: the operator's full-screen main window, run modally by the application; its
// modal loop is the program's main loop. User-interface thread only.
#include "framework/Afx.h"

class CPexoraDlg : public CDialog {
public:
    explicit CPexoraDlg(CWnd* pParent = nullptr);

    // Stops every worker that may still reach this window (the node link); called by the
    // application once the modal loop has returned and before the object goes away.
    void Shutdown();
    void StopPreviews();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    DECLARE_MESSAGE_MAP()

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    BOOL OnEraseBkgnd(HDC hdc);
    BOOL OnHelpInfo(HELPINFO*) { return FALSE; }
    void OnBnClickedClose();
    void OnNothing() {}

    CWnd m_btnClose;
    HICON m_hIcon = nullptr;
};

// The About box: icon, caption and version line from its template.
class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};
