#pragma once
// CTabCtrl: a tab control of a dialog, bound by DDX_Control. The pages it shows are windows
// of their own that the owner places in the control's display area. User-interface thread
// only.
#include "framework/Wnd.h"
#include <commctrl.h>
#include <cassert>

class CTabCtrl : public CWnd {
public:
    // Inserts a text-only tab; the new tab's index, or -1.
    int InsertItem(int nItem, LPCWSTR text) {
        assert(m_hWnd);
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(text);
        return static_cast<int>(::SendMessageW(m_hWnd, TCM_INSERTITEMW, nItem, reinterpret_cast<LPARAM>(&item)));
    }
    int GetItemCount() const { return static_cast<int>(::SendMessageW(m_hWnd, TCM_GETITEMCOUNT, 0, 0)); }
    int GetCurSel() const { return static_cast<int>(::SendMessageW(m_hWnd, TCM_GETCURSEL, 0, 0)); }
    // Selects without notifying the parent, as the control does for its own messages.
    int SetCurSel(int nItem) { return static_cast<int>(::SendMessageW(m_hWnd, TCM_SETCURSEL, nItem, 0)); }
    BOOL GetItemRect(int nItem, RECT* r) const {
        return static_cast<BOOL>(::SendMessageW(m_hWnd, TCM_GETITEMRECT, nItem, reinterpret_cast<LPARAM>(r)));
    }
    // The text of tab nItem (empty when there is none).
    CString GetItemText(int nItem) const {
        wchar_t buf[256] = { 0 };
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = buf;
        item.cchTextMax = 255;
        ::SendMessageW(m_hWnd, TCM_GETITEMW, nItem, reinterpret_cast<LPARAM>(&item));
        return CString(buf);
    }
};
