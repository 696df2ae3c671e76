#pragma once
// CEnvironmentSetDlg: the environment page of the settings dialog (template 111): one row
// per group that is not switched off, its name and the address of its environment page.
// It owns the rows it makes; the settings dialog asks it to store the addresses.
// User-interface thread only.
#include "framework/Dialog.h"
#include "framework/Edit.h"
#include "framework/Gdi.h"
#include "framework/Static.h"
#include <string>
#include <vector>

class CEnvironmentSetDlg : public CDialog {
public:
    CEnvironmentSetDlg();
    ~CEnvironmentSetDlg() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Each returns 1.
    int BuildRows();
    int AddRow(const std::wstring& groupName);
    int ClearRows();
    // Stores every row's address for its group (an empty edit stores an empty address).
    int SaveUrls();

    static constexpr int kFirstId = 1000;

    UINT m_nNextId = kFirstId;
    RECT m_rcRow = { 0, 0, 0, 0 };
    int m_bRowsBuilt = 1;
    CFont m_font;
    std::vector<CStatic*> m_labels;   // owned
    std::vector<CEdit*> m_edits;      // owned, same order

    DECLARE_MESSAGE_MAP()

protected:
    BOOL OnInitDialog() override;
    void OnDestroy();
};
