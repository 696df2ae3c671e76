#pragma once
// CTidyrunDlg: the utility's one dialog. Ticked and OK, it removes the client's data folder;
// everything else closes without touching it. User-interface thread only.
#include "framework/Afx.h"
#include "tidyrun/resource.h"
#include <string>

class CTidyrunDlg : public CDialog {
public:
    explicit CTidyrunDlg(CWnd* pParent = nullptr);

    // The Documents folder + "\Pexora", or an empty text when Documents is unknown.
    static std::wstring GetConfigFolderPath();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnBnClickedOk();
    void OnBnClickedCancel();

    CWnd m_checkRemoveConfig;   // check box 1000, read with BM_GETCHECK
    HICON m_hIcon;

    DECLARE_MESSAGE_MAP()
};
