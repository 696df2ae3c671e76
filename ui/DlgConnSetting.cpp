#include "ui/DlgConnSetting.h"
#include "app/Helpers.h"
#include "app/LanguageTable.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "ui/DlgSetting.h"
#include "ui/PexoraDlg.h"
#include <cstdio>
#include <cstring>

int IsValidIpAddress(const char* text, std::string* dotted) {
    if (!text) return 0;
    size_t n = std::strlen(text);
    if (n < 7 || n > 15) return 0;
    int parts[4] = { 0, 0, 0, 0 };
    int part = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '.') {
            // Refused before part can index past the array: the fourth dot of "1.2.3.4.5" would
            // make it 4.
            if (++part > 3) return 0;
        } else if (c >= '0' && c <= '9') {
            // Read as decimal, whatever leading zeros it has; past 255 it is refused, so
            // the value never grows beyond what an int holds.
            parts[part] = parts[part] * 10 + (c - '0');
            if (parts[part] > 255) return 0;
        } else {
            return 0;
        }
    }
    if (part != 3) return 0;
    if (dotted) {
        // Holds the longest result, 15 characters, and the terminating zero.
        char buf[16];
        std::snprintf(buf, sizeof(buf), "%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
        *dotted = buf;
    }
    return 1;
}

BEGIN_MESSAGE_MAP(CDlgConnSetting, CDialog)
    ON_BN_CLICKED(IDC_CONN_CONNECT, OnConnect)
END_MESSAGE_MAP()

CDlgConnSetting::CDlgConnSetting() : CDialog(IDD_CONN_SETTING) {}

void CDlgConnSetting::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_CONN_IP, m_strIp);
    // The same limit of 15 characters that IsValidIpAddress sets.
    DDV_MaxChars(pDX, IDC_CONN_IP, m_strIp, kMaxAddressChars);
    DDX_Control(pDX, IDC_CONN_IP_LABEL, m_label);
    DDX_Control(pDX, IDC_CONN_IP, m_editIp);
    DDX_Control(pDX, IDC_CONN_CONNECT, m_btnConnect);
}

BOOL CDlgConnSetting::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
    // Enter in the address field means Connect, the page's default button; the settings
    // dialog, which swallows Enter, offers the page its keys first.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && ::IsDialogMessageW(m_hWnd, pMsg)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CDlgConnSetting::OnInitDialog() {
    CDialog::OnInitDialog();
    m_strIp = theApp.m_strServerIp;
    UpdateData(FALSE);
    const LanguageTable& lang = GetLanguageTable();
    m_label.SetWindowText(GetLanguageText(lang, L"UI_CTRL_DEV_IP").c_str());
    m_btnConnect.SetWindowText(GetLanguageText(lang, L"UI_CONNECT").c_str());
    return TRUE;
}

void CDlgConnSetting::OnConnect() {
    // The page lives in the settings dialog's tab control.
    HWND tab = ::GetParent(m_hWnd);
    CDlgSetting* settings = dynamic_cast<CDlgSetting*>(CWnd::FromHandlePermanent(tab ? ::GetParent(tab) : nullptr));

    // The address is checked before anything is applied: a refused one stores nothing and
    // leaves the connection and the views as they are.
    UpdateData(TRUE);
    std::string address = WStringToAnsi(m_strIp), dotted;
    if (!IsValidIpAddress(address.c_str(), &dotted)) {
        const LanguageTable& lang = GetLanguageTable();
        MessageBox(GetLanguageText(lang, L"ERROR_IP_ERROR").c_str(), GetLanguageText(lang, L"ERROR").c_str(), MB_OKCANCEL);
        return;
    }
    // The selections of the advanced page go with the new connection.
    if (settings) settings->ApplyGroupSelection();
    m_strIp = AnsiToWString(dotted);
    theApp.m_strServerIp = m_strIp;
    CLocalConfig::GetInstance()->SetIp(m_strIp);
    if (CPexoraDlg* main = settings ? settings->MainDlg() : nullptr) main->StartConnection();
    if (settings) settings->OnCancel();
}
