#include "ui/DlgSetting.h"
#include "DataOP/Messages.h"
#include "app/LanguageTable.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "ui/PexoraDlg.h"
#include "ui/PswInputDlg.h"
#include <algorithm>
#include <string>

namespace {

std::wstring Lang(const wchar_t* key) { return GetLanguageText(GetLanguageTable(), key); }

// The names of the unticked boxes, then the stored names that have no box on the page
// (the node's lists had not come yet, or no longer name them): they stay switched off.
// Each is followed by ","; "Enable ALL" when none is off (the text after the last ","
// names nothing).
std::wstring SwitchedOff(const std::vector<CButton*>& boxes, const std::vector<std::wstring>& names,
                         const std::wstring& stored, std::vector<std::wstring>& off) {
    std::wstring text;
    for (size_t i = 0; i < boxes.size() && i < names.size(); ++i) {
        if (boxes[i]->GetCheck() != BST_UNCHECKED) continue;
        off.push_back(names[i]);
        text += names[i] + L",";
    }
    for (const std::wstring& name : SplitSelection(stored)) {
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        if (std::find(off.begin(), off.end(), name) != off.end()) continue;
        off.push_back(name);
        text += name + L",";
    }
    return text.empty() ? std::wstring(L"Enable ALL") : text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSetting, CDialog)
    ON_NOTIFY(TCN_SELCHANGE, IDC_SETTING_TAB, OnSelchangeTab)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CDlgSetting::CDlgSetting() : CDialog(IDD_SETTING) {}

CPexoraDlg* CDlgSetting::MainDlg() const {
    // Can be null when neither source yields the main dialog, so callers test the result.
    return m_pMainDlg ? m_pMainDlg : dynamic_cast<CPexoraDlg*>(AfxGetMainWnd());
}

void CDlgSetting::DoDataExchange(CDataExchange* pDX) { DDX_Control(pDX, IDC_SETTING_TAB, m_tab); }

BOOL CDlgSetting::PreTranslateMessage(MSG* pMsg) {
    // The shown page sees its keys first (the connection page takes Enter for Connect).
    HWND page = m_pCurPage ? m_pCurPage->m_hWnd : nullptr;
    // Limited to messages for the page or its children; keys aimed at the tab control itself skip
    // the page.
    if (page && pMsg->hwnd && (pMsg->hwnd == page || ::IsChild(page, pMsg->hwnd)) && m_pCurPage->PreTranslateMessage(pMsg))
        return TRUE;
    // Neither key closes the dialog; only its close box does.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CDlgSetting::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(Lang(L"UI_SETTING").c_str());
    m_nCurTab = 0;
    m_pCurPage = nullptr;

    m_tab.InsertItem(0, Lang(L"UI_CONN_SET").c_str());
    m_tab.InsertItem(1, Lang(L"UI_CFG_ADV_SET").c_str());
    if (CLocalConfig::GetInstance()->m_nEnviro) m_tab.InsertItem(2, Lang(L"UI_CFG_ENVIRO_SET").c_str());
    m_tab.InsertItem(3, Lang(L"UI_VERSION").c_str());   // index 2 without the environment tab
    // Tab moves the focus into the pages too.
    m_tab.ModifyStyleEx(0, WS_EX_CONTROLPARENT);

    RECT client;
    GetClientRect(&client);
    m_tab.MoveWindow(client);

    // The pages are all created up front, because ApplyGroupSelection reads the advanced and
    // environment pages even if the user never opened them.
    m_pageConn.Create(IDD_CONN_SETTING, &m_tab);
    m_pageVersion.Create(IDD_VERSION, &m_tab);
    m_pageAdvanced.Create(IDD_ADVANCED_SETTINGS, &m_tab);
    m_pageEnviro.Create(IDD_ENVIRONMENT_SET, &m_tab);

    m_pCurPage = &m_pageConn;
    ShowPage(m_pCurPage);
    return TRUE;
}

void CDlgSetting::ShowPage(CDialog* page) {
    RECT r;
    m_tab.GetClientRect(&r);
    // The tab control's client area includes its row of tabs, so the top has an offset of its own.
    r.left += kPageMargin;
    r.right -= kPageMargin;
    r.bottom -= kPageMargin;
    r.top += kPageTop;
    page->MoveWindow(r);
    page->ShowWindow(SW_SHOW);
}

void CDlgSetting::OnSelchangeTab(NMHDR*, LRESULT* pResult) {
    if (m_pCurPage) m_pCurPage->ShowWindow(SW_HIDE);
    // The tab control has already switched when this notification arrives, so a refused password
    // has to switch it back. SetCurSel sends no new notification; the index is read again below.
    if (m_tab.GetCurSel() == 1) {
        CPswInputDlg ask(this);
        INT_PTR r = ask.DoModal();
        // -1 reports a wrong password with a message, 0 goes back silently, and other results let
        // the page open.
        if (r == -1) {
            MessageBox(Lang(L"NOTIFY_PSW_ERROR").c_str(), Lang(L"NOTIFY").c_str(), MB_OK);
            m_tab.SetCurSel(0);
        } else if (r == 0) {
            m_tab.SetCurSel(0);
        }
    }
    m_nCurTab = m_tab.GetCurSel();
    // Decides what index 2 means and must agree with the test that inserted the tabs: without the
    // environment tab, the version page sits there.
    const bool enviro = CLocalConfig::GetInstance()->m_nEnviro != 0;
    switch (m_nCurTab) {
    case 1:
        m_pCurPage = &m_pageAdvanced;
        // Reached only once the password dialog has let the user through; OnClose applies the
        // selection only if this is set.
        m_bAdvancedShown = 1;
        break;
    case 2: m_pCurPage = enviro ? static_cast<CDialog*>(&m_pageEnviro) : &m_pageVersion; break;
    case 3: m_pCurPage = &m_pageVersion; break;
    default: m_pCurPage = &m_pageConn; break;
    }
    ShowPage(m_pCurPage);
    m_pCurPage->SetFocus();
    *pResult = 0;
}

void CDlgSetting::OnClose() {
    CPexoraDlg* main = MainDlg();
    // With the connection-failure text in the status line, nothing is applied.
    if (main && main->GetStatusText() == Lang(L"NOTIFY_CONN_CENTER_DEV_FAIL")) {
        main->m_btnSetting.m_nUserFlag = 1;
    } else if (main && m_bAdvancedShown) {
        // Reset here because ApplyGroupSelection can set it but does not clear it.
        m_bLeaveGroupView = 0;
        // Read first, because ApplyGroupSelection calls ClearTiles, which puts m_nPage back to 0.
        int page = main->m_displayPanel.m_nPage;
        // Only an applied selection asks for new views: while the link is down or being
        // made, the views stay as the connection leaves them.
        if (ApplyGroupSelection()) {
            main->PostMessage(WM_REFRESH_VIEWS, static_cast<WPARAM>(page), m_bLeaveGroupView);
            m_bAdvancedShown = 0;
        }
    }
    Default();
}

int CDlgSetting::ApplyGroupSelection() {
    CPexoraDlg* main = MainDlg();
    if (!main) return 0;
    int applied = 0;
    if (main->GetConnectStatus() == 1) {
        main->m_displayPanel.ClearTiles();
        main->m_sourceList.StopAllPreviews();
        main->m_fullScreenList.StopAllPreviews();
        main->ClearSourceRecords();
        for (CPngButton* b : { &main->m_btnVideoListLeft, &main->m_btnVideoListRight, &main->m_btnTvWallLeft,
                               &main->m_btnTvWallRight })
            b->ShowWindow(SW_HIDE);

        // The views are gone: a preset reply still awaited has nothing left to act on.
        main->DropPresetReplies();

        theApp.m_vecDisabledGroups.clear();
        theApp.m_vecDisabledTx.clear();
        CLocalConfig* config = CLocalConfig::GetInstance();
        std::wstring groups = SwitchedOff(m_pageAdvanced.m_groupBoxes, m_pageAdvanced.m_groupNames, config->GetGroup(),
                                          theApp.m_vecDisabledGroups);
        for (const std::wstring& name : theApp.m_vecDisabledGroups)
            if (name == main->m_displayPanel.m_strGroupName) m_bLeaveGroupView = 1;
        config->SetGroup(groups);
        config->SetTx(SwitchedOff(m_pageAdvanced.m_txBoxes, m_pageAdvanced.m_txNames, config->GetTx(),
                                  theApp.m_vecDisabledTx));
        m_pageEnviro.SaveUrls();
        config->m_nEnviro = m_pageAdvanced.m_btnEnviro.GetCheck() == BST_CHECKED ? 1 : 0;
        config->SetAdvCfgText("Enviro", std::to_string(config->m_nEnviro));
        applied = 1;
    }
    main->m_btnSetting.m_nUserFlag = 1;
    return applied;
}
