/*
 * Turns a reflected WM_DRAWITEM into a DrawItem call and leaves other notifications to CWnd.
 */
#include "framework/Button.h"

bool CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    *pResult = TRUE;
    return true;
}
