#pragma once
// CEdit: an edit control, bound by DDX_Control or created by its owner; and the text
// exchange of dialog data (DDX_Text) for edits and other controls with a window text.
// User-interface thread only.
#include "framework/Wnd.h"
#include <string>

class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* pParent, UINT nID) {
        return CreateEx(0, L"EDIT", L"", style, rect, pParent, nID);
    }
    // Limits what the operator can type or paste; 0 restores the control's default.
    void SetLimitText(UINT nMax) { ::SendMessageW(m_hWnd, EM_SETLIMITTEXT, nMax, 0); }
    UINT GetLimitText() const { return static_cast<UINT>(::SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
};

// The text of control nIDC <-> value: read into value when saving, written to the control
// otherwise.
inline void DDX_Text(CDataExchange* pDX, int nIDC, std::wstring& value) {
    HWND h = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) {
        int n = ::GetWindowTextLengthW(h);
        std::wstring text(n + 1, L'\0');
        text.resize(::GetWindowTextW(h, &text[0], n + 1));
        value.swap(text);
    } else {
        ::SetWindowTextW(h, value.c_str());
    }
}

// Unlike the familiar routine, a longer text is not refused with a message: the control is
// limited to nChars when it is filled, so typing and pasting stop there, and a longer text
// that a program put in is handed back whole, for the caller's own check to refuse (cutting
// it could turn a wrong value into a valid-looking one).
inline void DDV_MaxChars(CDataExchange* pDX, int nIDC, const std::wstring& value, int nChars) {
    (void)value;
    if (pDX->m_bSaveAndValidate) return;
    if (HWND h = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC)) ::SendMessageW(h, EM_SETLIMITTEXT, nChars, 0);
}
