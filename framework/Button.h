#pragma once
// CButton: a push-button control of a dialog, bound by DDX_Control or SubclassDlgItem.
// An owner-drawn button (BS_OWNERDRAW) draws itself: the parent's WM_DRAWITEM for it is
// reflected here and becomes DrawItem. User-interface thread only.
#include "framework/Wnd.h"

class CButton : public CWnd {
public:
    UINT GetState() const { return static_cast<UINT>(::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0)); }
    void SetState(BOOL highlight) { ::SendMessageW(m_hWnd, BM_SETSTATE, highlight, 0); }
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { ::SendMessageW(m_hWnd, BM_SETSTYLE, style, redraw); }
    // A button (push button, check box, ...) made by its owner; its style gives the kind.
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* pParent, UINT nID) {
        return CreateEx(0, L"BUTTON", text, style, rect, pParent, nID);
    }
    // Check boxes: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
    int GetCheck() const { return static_cast<int>(::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0)); }
    void SetCheck(int state) { ::SendMessageW(m_hWnd, BM_SETCHECK, state, 0); }

    // Paints an owner-drawn button; the record's context belongs to the caller.
    virtual void DrawItem(DRAWITEMSTRUCT* pDIS) { (void)pDIS; }

protected:
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
