#pragma once
// CEnvironmentSetDlg: the environment page of the settings dialog (template 111): one row
// per group that is not switched off, its name and the address of its environment page.
// It owns the rows it makes and scrolls vertically when they are more than it shows; the
// settings dialog asks it to store the addresses. User-interface thread only.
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
    // Stores the address of every row whose text the operator changed (an emptied edit
    // stores an empty address). The others keep what is stored: the edits show addresses in
    // lower case, and writing them back would lower-case the stored ones.
    int SaveUrls();

    static constexpr int kFirstId = 1000;
    // Rows are this far apart; the first starts this far down, and the content ends as far
    // below the last row.
    static constexpr int kRowStep = 42;
    static constexpr int kRowTop = 21;

    UINT m_nNextId = kFirstId;
    RECT m_rcRow = { 0, 0, 0, 0 };
    int m_bRowsBuilt = 1;
    CFont m_font;
    std::vector<CStatic*> m_labels;   // owned
    std::vector<CEdit*> m_edits;      // owned, same order
    std::vector<std::wstring> m_shown;  // what each edit showed when filled, same order
    int m_nScrollPos = 0;             // how far the rows are scrolled up, pixels

    DECLARE_MESSAGE_MAP()

protected:
    BOOL OnInitDialog() override;
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnVScroll(UINT nSBCode, UINT nPos, HWND hScrollBar);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, POINT pt);

private:
    // The bar's range follows the rows, its page the page's height.
    void UpdateScrollBar();
    // Scrolls the rows up by pos pixels (clamped to what the bar allows).
    void ScrollTo(int pos);
};
