#pragma once
// CDHtmlDialog: a dialog whose client area is a web browser. At initialisation it creates
// the browser over the whole client area and loads the program's HTML resource named at
// construction; derived classes navigate elsewhere, hear of each navigation before it
// starts and of each loaded document, and react to clicks on page elements through a
// DHTML event map. Unlike the familiar class, OnBeforeNavigate can cancel the navigation
// itself, and only "onclick" entries are offered in the event map.
//
// The browser sits behind IHtmlBrowser: the platform's web browser control hosted through
// OLE in-place activation (framework/WebBrowserHost.h), or, in tests, a stand-in given to
// SetBrowserFactory. User-interface thread only; the browser reports on that thread too.
#include "framework/Dialog.h"
#include <ole2.h>
#include <functional>
#include <memory>

struct IHTMLElement;

class IHtmlBrowser {
public:
    // What the browser reports to its owner, on the owner's thread.
    class IEvents {
    public:
        // A navigation of the page (or of one of its frames, pDisp) to url is about to start;
        // setting *cancel stops it before anything is loaded.
        virtual void BrowserBeforeNavigate(IDispatch* pDisp, const wchar_t* url, bool* cancel) = 0;
        // A document (of the page or a frame) has been loaded.
        virtual void BrowserDocumentComplete(IDispatch* pDisp, const wchar_t* url) = 0;
        // An event the owner bound with BindElementEvent fired on that element; the result
        // goes back to the page.
        virtual HRESULT BrowserElementEvent(const wchar_t* elementId, const wchar_t* eventName,
                                            IHTMLElement* element) = 0;

    protected:
        ~IEvents() = default;
    };

    virtual ~IHtmlBrowser() = default;
    // Creates the browser as a child of parent covering rect (parent client coordinates);
    // false when the platform offers no browser, and the owner then shows an empty window.
    virtual bool Create(HWND parent, const RECT& rect, IEvents* events) = 0;
    virtual void Navigate(const wchar_t* url) = 0;
    virtual void SetRect(const RECT& rect) = 0;
    // Binds the event ("onclick") of the current document's element of that id; false when
    // the document has no such element.
    virtual bool BindElementEvent(const wchar_t* elementId, const wchar_t* eventName) = 0;
    // Offers a key message to the page (Tab between its fields, its accelerators); true when
    // the page took it.
    virtual bool TranslateAccelerator(MSG* msg) = 0;
    // Releases the browser; nothing is reported afterwards. Safe to call twice.
    virtual void Destroy() = 0;
};

class CDHtmlDialog;

struct DHtmlEventMapEntry {
    const wchar_t* szName;    // element id
    const wchar_t* szEvent;   // "onclick"
    HRESULT (*pfn)(CDHtmlDialog* self, IHTMLElement* element);
};

class CDHtmlDialog : public CDialog, private IHtmlBrowser::IEvents {
public:
    CDHtmlDialog(UINT nIDTemplate, UINT nHtmlResID, CWnd* pParent = nullptr);
    ~CDHtmlDialog() override;

    void Navigate(const wchar_t* url);
    // Loads the program's HTML resource nRes (resource type RT_HTML) into the browser.
    void LoadFromResource(UINT nRes);
    // The address under which the program's HTML resource nRes is loaded.
    static std::wstring ResourceUrl(UINT nRes);

    // Tests put their stand-in in front of the platform's control; null restores it.
    using BrowserFactory = std::function<std::unique_ptr<IHtmlBrowser>()>;
    static void SetBrowserFactory(BrowserFactory factory);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Every element id and event of the map that the current document is to report.
    virtual const DHtmlEventMapEntry* GetDHtmlEventMap() const;

    UINT m_nHtmlResID;

    DECLARE_MESSAGE_MAP()

protected:
    BOOL OnInitDialog() override;
    // The base does nothing; *pCancel starts false.
    virtual void OnBeforeNavigate(IDispatch* pDisp, LPCWSTR szUrl, bool* pCancel);
    // The base binds the event map's elements of the new top-level document.
    virtual void OnDocumentComplete(IDispatch* pDisp, LPCWSTR szUrl);
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();

    IHtmlBrowser* m_pBrowser = nullptr;   // owned through m_browser; null without a browser

private:
    void BrowserBeforeNavigate(IDispatch* pDisp, const wchar_t* url, bool* cancel) override;
    void BrowserDocumentComplete(IDispatch* pDisp, const wchar_t* url) override;
    HRESULT BrowserElementEvent(const wchar_t* elementId, const wchar_t* eventName, IHTMLElement* element) override;
    void EndEvent();
    void DestroyBrowser();

    std::unique_ptr<IHtmlBrowser> m_browser;
    // Reports may arrive while the dialog ends itself from inside one (a handler closing
    // it); the browser is then released only once that report has returned.
    int m_nEventDepth = 0;
    bool m_bDestroyPending = false;
};

#define DECLARE_DHTML_EVENT_MAP() \
public:                           \
    const DHtmlEventMapEntry* GetDHtmlEventMap() const override;

#define BEGIN_DHTML_EVENT_MAP(theClass)                                \
    const DHtmlEventMapEntry* theClass::GetDHtmlEventMap() const {     \
        typedef theClass ThisClass;                                    \
        static const DHtmlEventMapEntry entries[] = {

// HRESULT memberFxn(IHTMLElement* pElement)
#define DHTML_EVENT_ONCLICK(elemName, memberFxn)                                              \
    { elemName, L"onclick", [](CDHtmlDialog* self, IHTMLElement* element) -> HRESULT {      \
          return static_cast<ThisClass*>(self)->memberFxn(element); } },

#define END_DHTML_EVENT_MAP()       \
        { nullptr, nullptr, nullptr } }; \
        return entries;             \
    }
