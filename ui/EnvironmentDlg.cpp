#include "ui/EnvironmentDlg.h"
#include "app/resource.h"
#include <cwctype>

IMPLEMENT_DYNCREATE(CEnvironmentDlg, CDHtmlDialog)

BEGIN_DHTML_EVENT_MAP(CEnvironmentDlg)
    DHTML_EVENT_ONCLICK(L"ButtonOK", OnButtonOK)
    DHTML_EVENT_ONCLICK(L"ButtonCancel", OnButtonCancel)
END_DHTML_EVENT_MAP()

CEnvironmentDlg::CEnvironmentDlg() : CDHtmlDialog(IDD_ENVIRONMENT, IDR_HTML_ENVIRONMENT) {}

CEnvironmentDlg::CEnvironmentDlg(UINT nIDTemplate, UINT nHtmlResID) : CDHtmlDialog(nIDTemplate, nHtmlResID) {}

BOOL CEnvironmentDlg::OnInitDialog() {
    CDHtmlDialog::OnInitDialog();
    // The restored size is the work area as well: without a window manager Wine leaves a
    // maximised window at its template size.
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_MAXIMIZE);
    Navigate(m_strUrl.c_str());
    return TRUE;
}

bool CEnvironmentDlg::IsCloseAddress(const wchar_t* url) {
    // Schemes are case-insensitive, so "PEXORA://" would start the same unknown handler.
    static const wchar_t kMark[] = L"pexora://";
    const size_t n = sizeof(kMark) / sizeof(kMark[0]) - 1;
    for (const wchar_t* p = url; p && *p; ++p) {
        size_t i = 0;
        while (i < n && p[i] && std::towlower(p[i]) == kMark[i]) ++i;
        if (i == n) return true;
    }
    return false;
}

void CEnvironmentDlg::OnBeforeNavigate(IDispatch* pDisp, LPCWSTR szUrl, bool* pCancel) {
    CDHtmlDialog::OnBeforeNavigate(pDisp, szUrl, pCancel);
    if (!IsCloseAddress(szUrl)) return;
    // The address only carries the request to close: no handler may be started for it.
    *pCancel = true;
    OnOK();
}

BOOL CEnvironmentDlg::PreTranslateMessage(MSG* pMsg) {
    // Enter would end the dialog through the dialog manager's default button, and
    // Backspace take the browser back a page.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_BACK)) return TRUE;
    return CDHtmlDialog::PreTranslateMessage(pMsg);
}

HRESULT CEnvironmentDlg::OnButtonOK(IHTMLElement*) {
    OnOK();
    return S_OK;
}

HRESULT CEnvironmentDlg::OnButtonCancel(IHTMLElement*) {
    OnCancel();
    return S_OK;
}
