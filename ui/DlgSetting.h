#pragma once
// CDlgSetting: the main window's modal settings dialog (template 136): a tab control with
// the connection, advanced, environment (only while the environment switch is on) and
// version pages. The advanced page asks for the settings password first. Closing after the
// advanced page was shown applies the operator's selections and has the main window
// rebuild its views. Each opening makes the window and its pages afresh.
// User-interface thread only.
#include "framework/Dialog.h"
#include "framework/TabCtrl.h"
#include "ui/AdvancedSettingsDlg.h"
#include "ui/DlgConnSetting.h"
#include "ui/DlgVersion.h"
#include "ui/EnvironmentSetDlg.h"

class CPexoraDlg;

class CDlgSetting : public CDialog {
public:
    CDlgSetting();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // With a live connection: empties the main window's views, stores the switched-off
    // groups and transmitters (the unticked boxes, and the stored names the page has no box
    // for), the environment addresses the operator changed and the switch; returns 1.
    // Without one nothing is applied and it returns 0. Either way the settings may open
    // again.
    int ApplyGroupSelection();

    // The main window the dialog works on: m_pMainDlg when set, else the application's.
    CPexoraDlg* MainDlg() const;

    // Distance of a page from the tab control's client edges.
    static constexpr int kPageMargin = 10;
    static constexpr int kPageTop = 30;

    CTabCtrl m_tab;
    CDlgConnSetting m_pageConn;
    CDlgVersion m_pageVersion;
    CAdvancedSettingsDlg m_pageAdvanced;
    CEnvironmentSetDlg m_pageEnviro;
    int m_nCurTab = 0;
    CDialog* m_pCurPage = nullptr;
    int m_bAdvancedShown = 0;
    int m_bLeaveGroupView = 0;
    CPexoraDlg* m_pMainDlg = nullptr;

    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnSelchangeTab(NMHDR* pNMHDR, LRESULT* pResult);
    void OnClose();

private:
    void ShowPage(CDialog* page);
};
