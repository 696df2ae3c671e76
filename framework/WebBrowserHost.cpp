/*
 * Hosts the system's web browser control inside a parent window and turns its COM callbacks into
 * IEvents calls. Create connects the control to a reference-counted site object, which answers its
 * questions about window and area and receives its navigation events. BindElementEvent hangs a
 * small handler object on a page element, and that handler reaches the owner through the same
 * site. The site holds the one events pointer, so clearing it there silences navigation and click
 * events together. Create comes first; before it and after Destroy the other calls do nothing or
 * return false.
 */
#include "framework/WebBrowserHost.h"
#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <string>

namespace {

// A BSTR for the scope of a call.
class CScopedBstr {
public:
    // A null text becomes an empty BSTR.
    explicit CScopedBstr(const wchar_t* s) : m_b(::SysAllocString(s ? s : L"")) {}
    ~CScopedBstr() { ::SysFreeString(m_b); }
    CScopedBstr(const CScopedBstr&) = delete;
    CScopedBstr& operator=(const CScopedBstr&) = delete;
    operator BSTR() const { return m_b; }

private:
    BSTR m_b;
};

// Takes the pointer by reference so that the caller's own variable becomes null. Destroy relies on
// this to be callable again after a partial Create or an earlier Destroy.
template <typename T>
void SafeRelease(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// The text of a by-reference or plain string argument of an event.
const wchar_t* TextArg(const VARIANT& v) {
    // The result borrows the event's string, so it is valid only during the event. A URL that
    // arrives as VT_BYREF | VT_VARIANT around a VT_BSTR is unwrapped one level first, then read as
    // a plain string. A null BSTR counts as empty text, as does an argument of another type.
    const VARIANT* p = &v;
    if (p->vt == (VT_BYREF | VT_VARIANT) && p->pvarVal) p = p->pvarVal;
    if (p->vt == VT_BSTR) return p->bstrVal ? p->bstrVal : L"";
    if (p->vt == (VT_BYREF | VT_BSTR) && p->pbstrVal) return *p->pbstrVal ? *p->pbstrVal : L"";
    return L"";
}

// The pointer is borrowed from the event without AddRef: a receiver that keeps it must add its own
// reference. Other argument types give null.
IDispatch* DispatchArg(const VARIANT& v) {
    if (v.vt == VT_DISPATCH) return v.pdispVal;
    if (v.vt == (VT_BYREF | VT_DISPATCH) && v.ppdispVal) return *v.ppdispVal;
    return nullptr;
}

// The OLE side of the host: client site, in-place site and frame of the control, and the
// sink of its navigation events. Reference counted; the host drops its events pointer
// before it lets go, so a late call from the control reaches nobody.
// An event sink called only by dispatch id: it has no type information and no names.
class CIdOnlyDispatch : public IDispatch {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override {
        if (pctinfo) *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (ppTInfo) *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
};

// The four bases each bring their own IUnknown; the single AddRef and Release below override them
// all, so every interface shares one count. That count starts at 1, which is the host's reference.
class CBrowserSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame, public CIdOnlyDispatch {
public:
    CBrowserSite(HWND parent, const RECT& rect, IHtmlBrowser::IEvents* events)
        : m_hParent(parent), m_rect(rect), m_pEvents(events) {}

    // Element handlers read the pointer through Events() at each click, so this cuts them off too,
    // even when the page still holds them.
    void Disconnect() { m_pEvents = nullptr; }
    void SetRect(const RECT& r) { m_rect = r; }
    IHtmlBrowser::IEvents* Events() const { return m_pEvents; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // COM identity requires the same pointer for every IUnknown request, so one base is fixed
        // for it. IOleWindow is also inherited twice and is answered through the in-place site.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite) *ppv = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) *ppv = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame) *ppv = static_cast<IOleInPlaceFrame*>(this);
        else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2) *ppv = static_cast<IDispatch*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_ref)); }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because the member is gone after delete this.
        LONG n = ::InterlockedDecrement(&m_ref);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** ppmk) override {
        if (ppmk) *ppmk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** ppContainer) override {
        if (ppContainer) *ppContainer = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (of the in-place site and of the frame)
    STDMETHODIMP GetWindow(HWND* phwnd) override {
        // This one method serves both the site and the frame: the parent window plays both parts.
        if (!phwnd) return E_POINTER;
        *phwnd = m_hParent;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    // Called by the control while it activates in place. The frame is this same object, handed out
    // with a reference the control must release. A null document window means that it is the same
    // as the frame window, and equal position and clip rectangles leave the whole area visible.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                  LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) override {
        if (ppFrame) {
            *ppFrame = static_cast<IOleInPlaceFrame*>(this);
            AddRef();
        }
        if (ppDoc) *ppDoc = nullptr;
        if (lprcPosRect) *lprcPosRect = m_rect;
        if (lprcClipRect) *lprcClipRect = m_rect;
        if (lpFrameInfo) {
            lpFrameInfo->fMDIApp = FALSE;
            lpFrameInfo->hwndFrame = m_hParent;
            lpFrameInfo->haccel = nullptr;
            lpFrameInfo->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }

    // IOleInPlaceFrame
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE says that the frame did not use the key, so the control goes on with it.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: the control's DWebBrowserEvents2. Arguments come last-first.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (!m_pEvents || !params) return S_OK;
        AddRef();   // a handler may end the host meanwhile
        // The event declares its object, URL, flags, frame name, post data, headers and cancel
        // flag in that order. Stored last-first, the object is rgvarg[6], the URL rgvarg[5] and
        // the cancel flag rgvarg[0].
        if (id == DISPID_BEFORENAVIGATE2 && params->cArgs == 7) {
            bool cancel = false;
            m_pEvents->BrowserBeforeNavigate(DispatchArg(params->rgvarg[6]), TextArg(params->rgvarg[5]), &cancel);
            VARIANT& c = params->rgvarg[0];
            // The flag is written only to cancel; otherwise the control's own value stays. The
            // arguments belong to the caller, so they are still valid if the handler ended the
            // host.
            if (cancel && c.vt == (VT_BYREF | VT_BOOL) && c.pboolVal) *c.pboolVal = VARIANT_TRUE;
        } else if (id == DISPID_DOCUMENTCOMPLETE && params->cArgs == 2 && m_pEvents) {
            // Two arguments, again reversed: the object is rgvarg[1] and the URL rgvarg[0]. Pages
            // with frames raise this once per frame as well, and the object tells which one
            // finished.
            m_pEvents->BrowserDocumentComplete(DispatchArg(params->rgvarg[1]), TextArg(params->rgvarg[0]));
        }
        Release();
        return S_OK;
    }

private:
    // Private, so the object can't live on the stack or be deleted directly; Release is the way
    // out.
    ~CBrowserSite() = default;
    LONG m_ref = 1;
    HWND m_hParent;
    // Kept current by SetRect, because GetWindowContext hands it to the control.
    RECT m_rect;
    IHtmlBrowser::IEvents* m_pEvents;
};

// The function object a page element calls for one of its events.
class CElementHandler final : public CIdOnlyDispatch {
public:
    // The site is counted so that it outlives the host if the page still holds this handler. The
    // strings are copied, so the caller's buffers may go away after binding.
    CElementHandler(CBrowserSite* site, const wchar_t* id, const wchar_t* eventName, IHTMLElement* element)
        : m_pSite(site), m_strId(id), m_strEvent(eventName), m_pElement(element) {
        m_pSite->AddRef();
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDispatch) return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_ref)); }
    STDMETHODIMP_(ULONG) Release() override {
        LONG n = ::InterlockedDecrement(&m_ref);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        // A function object is called through its default member, DISPID_VALUE.
        if (id != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
        // Null once the host has disconnected; the click is then accepted without effect.
        if (IHtmlBrowser::IEvents* events = m_pSite->Events())
            return events->BrowserElementEvent(m_strId.c_str(), m_strEvent.c_str(), m_pElement);
        return S_OK;
    }

private:
    // The element holds its handler, not the other way round: keeping a reference to the
    // element here would make a cycle that keeps both alive.
    ~CElementHandler() { m_pSite->Release(); }
    LONG m_ref = 1;
    CBrowserSite* m_pSite;
    std::wstring m_strId;
    std::wstring m_strEvent;
    IHTMLElement* m_pElement;
};

class CWebBrowserHost : public IHtmlBrowser {
public:
    ~CWebBrowserHost() override { Destroy(); }

    bool Create(HWND parent, const RECT& rect, IEvents* events) override {
        // The new site's first reference belongs to the host and is given up at the end of
        // Destroy.
        m_pSite = new CBrowserSite(parent, rect, events);
        HRESULT hr = ::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                        reinterpret_cast<void**>(&m_pObject));
        // Each failure exit goes through Destroy, which copes with members that are still null.
        if (FAILED(hr) || !m_pObject) {
            Destroy();
            return false;
        }
        IOleClientSite* site = static_cast<IOleClientSite*>(m_pSite);
        // The site must be set before activation, since the control asks it for the window and the
        // rectangles while DoVerb runs.
        if (FAILED(m_pObject->SetClientSite(site))) {
            Destroy();
            return false;
        }
        ::OleSetContainedObject(m_pObject, TRUE);
        RECT r = rect;
        if (FAILED(m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, parent, &r)) ||
            FAILED(m_pObject->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_pWeb)))) {
            Destroy();
            return false;
        }
        IConnectionPointContainer* container = nullptr;
        if (SUCCEEDED(m_pObject->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) {
            // A failed Advise does not fail Create: the pages still show, but without navigation
            // events. The connection point is released and nulled then, so Destroy does not call
            // Unadvise with a cookie that was not issued.
            if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &m_pPoint)) &&
                FAILED(m_pPoint->Advise(static_cast<IDispatch*>(m_pSite), &m_dwCookie)))
                SafeRelease(m_pPoint);
            container->Release();
        }
        return true;
    }

    void Navigate(const wchar_t* url) override {
        if (!m_pWeb) return;
        CScopedBstr bstr(url);
        // VT_EMPTY marks flags, target frame, post data and headers as not given. All four are
        // inputs, so they can share one variant.
        VARIANT empty;
        ::VariantInit(&empty);
        m_pWeb->Navigate(bstr, &empty, &empty, &empty, &empty);
    }

    void SetRect(const RECT& rect) override {
        if (!m_pObject) return;
        // The site learns the new area first, so a later GetWindowContext agrees with what
        // SetObjectRects gives the live control.
        m_pSite->SetRect(rect);
        IOleInPlaceObject* inPlace = nullptr;
        if (SUCCEEDED(m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
            inPlace->SetObjectRects(&rect, &rect);
            inPlace->Release();
        }
    }

    // Needs a loaded document, so the moment to call it is after BrowserDocumentComplete. The
    // handler belongs to the element, hence a newly loaded page must be bound again. Assigning
    // onclick replaces the handler that was there. Returns false for any other event name or an
    // unknown element.
    bool BindElementEvent(const wchar_t* elementId, const wchar_t* eventName) override {
        if (!m_pWeb || !elementId || !eventName || std::wstring(eventName) != L"onclick") return false;
        IDispatch* docDisp = nullptr;
        if (FAILED(m_pWeb->get_Document(&docDisp)) || !docDisp) return false;
        IHTMLDocument3* doc = nullptr;
        IHTMLElement* element = nullptr;
        bool bound = false;
        if (SUCCEEDED(docDisp->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(&doc)))) {
            CScopedBstr id(elementId);
            // The lookup can succeed and still give a null element when the id is unknown, hence
            // both tests.
            if (SUCCEEDED(doc->getElementById(id, &element)) && element) {
                CElementHandler* handler = new CElementHandler(m_pSite, elementId, eventName, element);
                VARIANT v;
                ::VariantInit(&v);
                // The variant only lends the handler for the call. It is not cleared, because
                // VariantClear would release the reference that is released by hand below.
                v.vt = VT_DISPATCH;
                v.pdispVal = handler;
                bound = SUCCEEDED(element->put_onclick(v));
                handler->Release();   // the element keeps its own reference
            }
        }
        SafeRelease(element);
        SafeRelease(doc);
        docDisp->Release();
        return bound;
    }

    bool TranslateAccelerator(MSG* msg) override {
        if (!m_pWeb) return false;
        IOleInPlaceActiveObject* active = nullptr;
        bool taken = false;
        if (SUCCEEDED(m_pWeb->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active)))) {
            // S_FALSE is a success code that means the key was not used, so SUCCEEDED would
            // wrongly swallow it.
            taken = active->TranslateAccelerator(msg) == S_OK;
            active->Release();
        }
        return taken;
    }

    // The order matters: events are silenced first, so calls made by the control while it closes
    // reach nobody. The connection is then ended, the control closed and its site taken away,
    // which drops its reference to the site. The host's own site reference goes last.
    void Destroy() override {
        if (m_pSite) m_pSite->Disconnect();
        if (m_pPoint) {
            m_pPoint->Unadvise(m_dwCookie);
            SafeRelease(m_pPoint);
        }
        SafeRelease(m_pWeb);
        if (m_pObject) {
            m_pObject->Close(OLECLOSE_NOSAVE);
            m_pObject->SetClientSite(nullptr);
            SafeRelease(m_pObject);
        }
        SafeRelease(m_pSite);
    }

private:
    CBrowserSite* m_pSite = nullptr;
    IOleObject* m_pObject = nullptr;
    IWebBrowser2* m_pWeb = nullptr;
    IConnectionPoint* m_pPoint = nullptr;
    // Meaningful only while m_pPoint is set.
    DWORD m_dwCookie = 0;
};

}  // namespace

std::unique_ptr<IHtmlBrowser> CreateWebBrowserHost() { return std::unique_ptr<IHtmlBrowser>(new CWebBrowserHost); }
