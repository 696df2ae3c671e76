#include "framework/Dialog.h"
#include "framework/WinApp.h"
#include <cassert>

namespace {
CDialog::ModalHook& ModalHookRef() { static CDialog::ModalHook h; return h; }
CDialog::ModalShownHook& ModalShownHookRef() { static CDialog::ModalShownHook h; return h; }
}  // namespace

void CDialog::SetModalHook(ModalHook hook) { ModalHookRef() = std::move(hook); }
void CDialog::SetModalShownHook(ModalShownHook hook) { ModalShownHookRef() = std::move(hook); }

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOKCommand)
    ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

INT_PTR CALLBACK CDialog::StaticDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;   // everything else reaches us subclassed
    CDialog* dlg = reinterpret_cast<CDialog*>(lParam);
    dlg->SubclassWindow(hWnd);
    // An exception must not unwind through the system's frames that called this procedure, so it
    // stops here and the window stays open.
    try {
        dlg->UpdateData(FALSE);
        return dlg->OnInitDialog();
    } catch (...) {
        return TRUE;
    }
}

BOOL CDialog::OnInitDialog() { return TRUE; }

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CWnd::WindowProc(message, wParam, lParam);
}

void CDialog::PostNcDestroy() {
    // A dialog destroyed from outside its loop (its parent went away) ends the loop too.
    m_bModalDone = true;
}

static HWND OwnerFor(CWnd* parent) {
    if (parent && parent->m_hWnd) return parent->m_hWnd;
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

INT_PTR CDialog::DoModal() {
    assert(m_hWnd == nullptr);
    if (ModalHookRef()) {
        INT_PTR r = -1;
        if (ModalHookRef()(this, &r)) return r;
    }
    HWND owner = OwnerFor(m_pParentWnd);
    // An owner of another thread is dropped: owning across threads ties their input queues
    // together, and this loop pumps only its own thread.
    if (owner == nullptr || ::GetWindowThreadProcessId(owner, nullptr) != ::GetCurrentThreadId()) owner = nullptr;
    m_bModalDone = false;
    // Stays -1 when the dialog is destroyed or the loop ends without EndDialog.
    m_nModalResult = -1;
    // Running from here on: a dialog that ends itself while it initialises (EndDialog in
    // OnInitDialog, or in a handler that runs then) is destroyed by the loop below, never
    // from inside its own WM_INITDIALOG.
    m_bModalRunning = true;
    HWND h = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), owner,
                                  &CDialog::StaticDlgProc, reinterpret_cast<LPARAM>(this));
    if (!h) {
        m_bModalRunning = false;
        return -1;
    }
    // Remembered so that a nested dialog does not enable an owner that an outer one had disabled.
    bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
    if (!m_bModalDone && ::IsWindow(h) && !::IsWindowVisible(h)) ::ShowWindow(h, SW_SHOWNORMAL);
    if (!m_bModalDone && ModalShownHookRef()) ModalShownHookRef()(this);
    MSG msg;
    while (!m_bModalDone) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW has consumed WM_QUIT; posting it again with its exit code lets the outer
        // loop end too.
        if (got == 0) { ::PostQuitMessage(static_cast<int>(msg.wParam)); break; }
        if (got < 0) break;
        if (PreTranslateMessage(&msg)) continue;
        if (m_hWnd && ::IsDialogMessageW(m_hWnd, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    m_bModalRunning = false;
    // The owner is enabled before the dialog is destroyed; otherwise Windows could hand activation
    // to some other window.
    if (ownerWasEnabled) {
        ::EnableWindow(owner, TRUE);
        ::SetActiveWindow(owner);
    }
    if (m_hWnd) DestroyWindow();
    return m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParent) {
    assert(m_hWnd == nullptr);
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParent;
    HWND h = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDTemplate),
                                  pParent ? pParent->m_hWnd : nullptr, &CDialog::StaticDlgProc,
                                  reinterpret_cast<LPARAM>(this));
    return h != nullptr;
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* pParent) {
    assert(m_hWnd == nullptr && dialogTemplate);
    m_pParentWnd = pParent;
    HWND h = ::CreateDialogIndirectParamW(AfxGetResourceHandle(), dialogTemplate, pParent ? pParent->m_hWnd : nullptr,
                                          &CDialog::StaticDlgProc, reinterpret_cast<LPARAM>(this));
    return h != nullptr;
}

void CDialog::EndDialog(INT_PTR result) {
    m_nModalResult = result;
    if (m_bModalRunning) {
        m_bModalDone = true;
        if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);   // wake the loop if it waits in GetMessage
    } else if (m_hWnd) {
        DestroyWindow();
    }
}
