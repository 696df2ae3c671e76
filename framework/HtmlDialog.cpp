/*
 * Hosts a browser over the dialog's client area and routes its reports to overridable handlers.
 * OnInitDialog creates the browser and starts the first page; each completed document then gets
 * the event map's elements bound, and a fired event is looked up in that same map. Reports are
 * counted in m_nEventDepth, because a handler may destroy the window while the browser is still on
 * the call stack; the release then waits for the outermost report to return.
 */
#include "framework/HtmlDialog.h"
#include "framework/WebBrowserHost.h"
#include "framework/WinApp.h"
#include <cwchar>

namespace {
CDHtmlDialog::BrowserFactory& FactoryRef() {
    static CDHtmlDialog::BrowserFactory f;
    return f;
}
}  // namespace

void CDHtmlDialog::SetBrowserFactory(BrowserFactory factory) { FactoryRef() = std::move(factory); }

BEGIN_MESSAGE_MAP(CDHtmlDialog, CDialog)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDHtmlDialog::CDHtmlDialog(UINT nIDTemplate, UINT nHtmlResID, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_nHtmlResID(nHtmlResID) {}

CDHtmlDialog::~CDHtmlDialog() { DestroyBrowser(); }

const DHtmlEventMapEntry* CDHtmlDialog::GetDHtmlEventMap() const {
    // The null pfn ends the loops over the map.
    static const DHtmlEventMapEntry none[] = { { nullptr, nullptr, nullptr } };
    return none;
}

BOOL CDHtmlDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_browser = FactoryRef() ? FactoryRef()() : CreateWebBrowserHost();
    RECT client;
    GetClientRect(&client);
    if (m_browser && m_browser->Create(m_hWnd, client, this)) {
        // Set only after Create succeeds; while it is null, the other methods skip the browser.
        m_pBrowser = m_browser.get();
    } else {
        m_browser.reset();
    }
    if (m_nHtmlResID) LoadFromResource(m_nHtmlResID);
    return TRUE;
}

std::wstring CDHtmlDialog::ResourceUrl(UINT nRes) {
    wchar_t module[MAX_PATH] = { 0 };
    ::GetModuleFileNameW(AfxGetResourceHandle(), module, MAX_PATH);
    wchar_t id[32];
    // Resource 101 gives /#23/#101 after the module path.
    std::swprintf(id, 32, L"/#23/#%u", nRes);   // type RT_HTML, numeric resource id
    return std::wstring(L"res://") + module + id;
}

void CDHtmlDialog::LoadFromResource(UINT nRes) { Navigate(ResourceUrl(nRes).c_str()); }

void CDHtmlDialog::Navigate(const wchar_t* url) {
    if (m_pBrowser) m_pBrowser->Navigate(url ? url : L"");
}

BOOL CDHtmlDialog::PreTranslateMessage(MSG* pMsg) {
    // Keys for the page go to it first, so Tab moves between its fields and not between
    // the dialog's controls.
    if (m_pBrowser && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_pBrowser->TranslateAccelerator(pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CDHtmlDialog::OnBeforeNavigate(IDispatch*, LPCWSTR, bool*) {}

void CDHtmlDialog::OnDocumentComplete(IDispatch*, LPCWSTR) {
    if (!m_pBrowser) return;
    // A new document has new elements, so the bindings are made again for each one.
    for (const DHtmlEventMapEntry* e = GetDHtmlEventMap(); e && e->pfn; ++e) m_pBrowser->BindElementEvent(e->szName, e->szEvent);
}

void CDHtmlDialog::BrowserBeforeNavigate(IDispatch* pDisp, const wchar_t* url, bool* cancel) {
    ++m_nEventDepth;
    OnBeforeNavigate(pDisp, url ? url : L"", cancel);
    EndEvent();
}

void CDHtmlDialog::BrowserDocumentComplete(IDispatch* pDisp, const wchar_t* url) {
    ++m_nEventDepth;
    OnDocumentComplete(pDisp, url ? url : L"");
    EndEvent();
}

HRESULT CDHtmlDialog::BrowserElementEvent(const wchar_t* elementId, const wchar_t* eventName, IHTMLElement* element) {
    // S_FALSE goes back when no entry matches.
    HRESULT hr = S_FALSE;
    ++m_nEventDepth;
    for (const DHtmlEventMapEntry* e = GetDHtmlEventMap(); e && e->pfn; ++e) {
        if (elementId && eventName && std::wcscmp(e->szName, elementId) == 0 && std::wcscmp(e->szEvent, eventName) == 0) {
            hr = e->pfn(this, element);
            break;
        }
    }
    EndEvent();
    return hr;
}

void CDHtmlDialog::EndEvent() {
    // With one report nested in another, the depth goes 2, 1, 0 and only the last step releases.
    if (--m_nEventDepth == 0 && m_bDestroyPending) DestroyBrowser();
}

void CDHtmlDialog::OnSize(UINT nType, int cx, int cy) {
    Default();
    // A minimised window reports size 0 by 0, which would collapse the page.
    if (m_pBrowser && nType != SIZE_MINIMIZED) m_pBrowser->SetRect(RECT{ 0, 0, cx, cy });
}

void CDHtmlDialog::OnDestroy() {
    if (m_nEventDepth > 0) {
        m_bDestroyPending = true;
        // The object stays alive in m_browser, but nulling this pointer stops further calls from
        // the running handler.
        m_pBrowser = nullptr;
    } else {
        DestroyBrowser();
    }
    Default();
}

void CDHtmlDialog::DestroyBrowser() {
    m_bDestroyPending = false;
    m_pBrowser = nullptr;
    if (m_browser) {
        m_browser->Destroy();
        m_browser.reset();
    }
}
