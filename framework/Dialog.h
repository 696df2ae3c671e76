#pragma once
// CDialog: a dialog from a template resource, run modally by our own message loop (every
// message is offered to PreTranslateMessage first) or created as a modeless child that can
// be destroyed and created again. The dialog window is subclassed at WM_INITDIALOG, so its
// messages go through the message map and unhandled ones to the dialog manager.
#include "framework/Wnd.h"
#include <functional>

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate = 0, CWnd* pParent = nullptr) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParent) {}

    virtual INT_PTR DoModal();
    // Modeless: a child (or owned) dialog of pParent.
    BOOL Create(UINT nIDTemplate, CWnd* pParent = nullptr);
    // The same from a template in memory (DLGTEMPLATE or DLGTEMPLATEEX, DWORD-aligned), such
    // as a copy of a resource whose style the caller changed.
    BOOL CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* pParent = nullptr);
    void EndDialog(INT_PTR result);

    virtual BOOL OnInitDialog();
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

    // Tests answer modal dialogs here: a hook that returns true has run the dialog (or
    // decided its result) itself and DoModal returns *result without its own loop.
    using ModalHook = std::function<bool(CDialog* dlg, INT_PTR* result)>;
    static void SetModalHook(ModalHook hook);
    // Called once the modal dialog's window exists, inside DoModal (tests post their
    // answers from here); null when unused.
    using ModalShownHook = std::function<void(CDialog* dlg)>;
    static void SetModalShownHook(ModalShownHook hook);

    bool IsModalRunning() const { return m_bModalRunning; }

    DECLARE_MESSAGE_MAP()

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    static INT_PTR CALLBACK StaticDlgProc(HWND, UINT, WPARAM, LPARAM);
    void OnOKCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }

    bool m_bModalRunning = false;
    bool m_bModalDone = false;
    INT_PTR m_nModalResult = -1;
};
