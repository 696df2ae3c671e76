/*
 * Ties window objects to system window handles and routes each window's messages to its object.
 * Subclassing enters the object in a locked map and points the window at StaticWndProc, which
 * looks the object up and calls Dispatch. WindowProc then offers the message to the child control
 * it concerns, next to the message map, and last to the procedure the window had before.
 * WM_NCDESTROY takes a separate path that undoes the link. Attach makes the map entry alone, so an
 * attached window keeps its own procedure.
 */
#include "framework/Wnd.h"
#include "framework/WinApp.h"
#include "framework/CriticalSection.h"
#include <atomic>
#include <cassert>
#include <map>

namespace {

// A function-local static is built on first use, so window objects constructed during static
// initialisation don't depend on the order of source files.
CCriticalSection& MapLock() {
    static CCriticalSection cs;
    return cs;
}
std::map<HWND, CWnd*>& HandleMap() {
    static std::map<HWND, CWnd*> m;
    return m;
}

// The message being dispatched on this thread, for Default(); nested sends save and
// restore it on the stack.
struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
thread_local CurrentMessage t_current = { 0, 0, 0 };

std::atomic<MessageBoxHook> g_messageBoxHook{ nullptr };

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
    // Virtual calls made from here reach CWnd's own versions, since the derived part is already
    // destroyed. An attached window is left alive and merely forgotten.
    if (m_hWnd && m_bOwnsWindow && ::IsWindow(m_hWnd)) DestroyWindow();
    else if (m_hWnd) RemoveFromMap();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    // The lock covers the lookup, not the use of the returned object; its owner must keep it
    // alive.
    CScopedLock lock(MapLock());
    auto it = HandleMap().find(hWnd);
    return it == HandleMap().end() ? nullptr : it->second;
}

void CWnd::AddToMap(HWND hWnd) {
    CScopedLock lock(MapLock());
    m_hWnd = hWnd;
    HandleMap()[hWnd] = this;
}

void CWnd::RemoveFromMap() {
    CScopedLock lock(MapLock());
    auto it = HandleMap().find(m_hWnd);
    // The entry is erased only if it still names this object, so a handle since taken over by
    // another object keeps its mapping.
    if (it != HandleMap().end() && it->second == this) HandleMap().erase(it);
    m_hWnd = nullptr;
}

BOOL CWnd::Attach(HWND hWnd) {
    assert(m_hWnd == nullptr);
    if (!hWnd) return FALSE;
    AddToMap(hWnd);
    m_bOwnsWindow = false;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h) RemoveFromMap();
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    assert(m_hWnd == nullptr);
    if (!hWnd || !::IsWindow(hWnd)) return FALSE;
    // The map entry must exist before the procedure is swapped, or StaticWndProc would find no
    // object for the first messages. PreSubclassWindow still runs with the window's old procedure
    // in place.
    AddToMap(hWnd);
    PreSubclassWindow();
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StaticWndProc)));
    m_bOwnsWindow = true;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    assert(pParent && pParent->m_hWnd);
    return SubclassWindow(::GetDlgItem(pParent->m_hWnd, nID));
}

HWND CWnd::UnsubclassWindow() {
    HWND h = m_hWnd;
    if (!h) return nullptr;
    // An attached window has no saved procedure, so there is none to put back.
    if (m_pfnSuper) ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    RemoveFromMap();
    m_bOwnsWindow = false;
    return h;
}

static LPCWSTR RegisterFrameworkClass() {
    static const wchar_t* name = L"HalvaneFwkWnd";
    static bool done = false;
    if (!done) {
        WNDCLASSEXW wc = { sizeof(wc) };
        wc.style = CS_DBLCLKS;
        // The class itself does nothing special: objects get their messages by subclassing, and
        // this becomes the procedure they fall back on.
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = name;
        ::RegisterClassExW(&wc);
        done = true;
    }
    return name;
}

namespace {
thread_local CWnd* t_creating = nullptr;
thread_local HHOOK t_createHook = nullptr;

// Takes over the new window before it sees its first message, so WM_NCCREATE and
// WM_CREATE already reach the object's message map.
LRESULT CALLBACK CreateHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && t_creating) {
        CWnd* w = t_creating;
        // Cleared before subclassing so that windows created from within the new window's handlers
        // are not bound to the same object.
        t_creating = nullptr;
        w->SubclassWindow(reinterpret_cast<HWND>(wParam));
    }
    return ::CallNextHookEx(t_createHook, code, wParam, lParam);
}
}  // namespace

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                    const RECT& r, CWnd* pParent, UINT nID) {
    assert(m_hWnd == nullptr);
    if (!className) className = RegisterFrameworkClass();
    t_creating = this;
    // The hook is limited to this thread and to the one creation call; CreateHookProc binds the
    // object while CreateWindowExW is still running.
    t_createHook = ::SetWindowsHookExW(WH_CBT, CreateHookProc, nullptr, ::GetCurrentThreadId());
    HWND h = ::CreateWindowExW(exStyle, className, windowName, style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, pParent ? pParent->m_hWnd : nullptr,
                               (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)) : nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    ::UnhookWindowsHookEx(t_createHook);
    t_createHook = nullptr;
    t_creating = nullptr;
    // A creation that fails after the hook has run can leave the object mapped to a dead handle.
    if (!h && m_hWnd) RemoveFromMap();
    return h != nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    HWND h = m_hWnd;
    BOOL ok = ::DestroyWindow(h);
    // A subclassed window is unmapped in Dispatch while it is being destroyed. An attached one
    // does not pass through there, so its entry is removed here.
    if (m_hWnd == h && !::IsWindow(h)) RemoveFromMap();
    return ok;
}

void CWnd::GetWindowText(CString& out) const {
    int n = ::GetWindowTextLengthW(m_hWnd);
    CString t;
    // One more than the length, for the terminator: 5 characters need room for 6.
    wchar_t* buf = t.GetBuffer(n + 1);
    ::GetWindowTextW(m_hWnd, buf, n + 1);
    t.ReleaseBuffer();
    out = t;
}

BOOL CWnd::ModifyLong(int index, DWORD remove, DWORD add, UINT flags) {
    assert(m_hWnd);
    DWORD old = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, index));
    // Removal comes first, so a bit in both masks ends up set. With old 6, remove 2 and add 1, the
    // result is 5. An unchanged value returns FALSE without touching the window.
    DWORD now = (old & ~remove) | add;
    if (now == old) return FALSE;
    ::SetWindowLongPtrW(m_hWnd, index, static_cast<LONG_PTR>(now));
    // Flags such as SWP_FRAMECHANGED make the system apply a changed frame style; size, position
    // and order stay as they are.
    if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandlePermanent(::GetDlgItem(m_hWnd, nID)); }
CWnd* CWnd::GetParent() const { return FromHandlePermanent(::GetParent(m_hWnd)); }

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
    return FwkShowMessageBox(m_hWnd, text, caption, type);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control) {
    // Data exchange runs many times, but a control is bound only on the first pass. The binding
    // subclasses it, so the object then owns the window.
    if (control.m_hWnd == nullptr) control.SubclassDlgItem(nIDC, pDX->m_pDlgWnd);
}

// Passes on the message as it arrived, even if a handler has changed its copies of the arguments.
LRESULT CWnd::Default() { return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

bool CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

// Lets a control's object handle the messages its parent receives about it. The result is false
// when no child is named, as with a menu command, whose lParam is 0, or when the child has no
// object here.
bool CWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    HWND child = nullptr;
    switch (message) {
    case WM_COMMAND: child = reinterpret_cast<HWND>(lParam); break;
    case WM_NOTIFY: child = reinterpret_cast<NMHDR*>(lParam)->hwndFrom; break;
    case WM_DRAWITEM: child = wParam ? reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr; break;
    case WM_CTLCOLORBTN: case WM_CTLCOLORSTATIC: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
        child = reinterpret_cast<HWND>(lParam); break;
    default: return false;
    }
    CWnd* w = child ? FromHandlePermanent(child) : nullptr;
    return w && w != this && w->OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (ReflectToChild(message, wParam, lParam, &result)) return result;
    if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, wParam, lParam)) return e->pfn(this, wParam, lParam);
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    CurrentMessage saved = t_current;
    t_current = { message, wParam, lParam };
    LRESULT r;
    if (message == WM_NCDESTROY) {
        // The old procedure sees the message while the handle is still mapped. Only then is the
        // link undone.
        r = DefWindowProc(message, wParam, lParam);
        WNDPROC super = m_pfnSuper;
        HWND h = m_hWnd;
        if (super) ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        m_pfnSuper = nullptr;
        RemoveFromMap();
        t_current = saved;
        // Comes last because an override may delete the object; after it only the local result is
        // used.
        PostNcDestroy();
        return r;
    }
    r = WindowProc(message, wParam, lParam);
    t_current = saved;
    return r;
}

LRESULT CALLBACK CWnd::StaticWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* w = FromHandlePermanent(hWnd);
    if (!w) return ::DefWindowProcW(hWnd, message, wParam, lParam);
    try {
        return w->Dispatch(message, wParam, lParam);
    } catch (...) {
        // No exception may cross into the system's dispatch code.
        return 0;
    }
}

void AfxSetMessageBoxHook(MessageBoxHook hook) { g_messageBoxHook = hook; }

int FwkShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    // The hook is loaded once into a local, so a reset from another thread can't turn it null
    // between test and call.
    if (MessageBoxHook hook = g_messageBoxHook.load()) return hook(owner, text, caption, type);
    return ::MessageBoxW(owner, text, caption, type);
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
    CWnd* main = AfxGetMainWnd();
    HWND owner = main ? main->GetSafeHwnd() : nullptr;
    // A null caption makes the system show its default title.
    return FwkShowMessageBox(owner, text, nullptr, type);
}
