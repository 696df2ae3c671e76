#pragma once
// Real windows for the drawing tests: a plain window class and test windows of it.
// Pumping messages and reading the screen back come from the shared test support.
#include <windows.h>
#include "tests/support/Screen.h"
#include "tests/support/Wait.h"

namespace previewtest {

inline const wchar_t* TestWindowClass() {
    static const wchar_t* name = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HalvanePreviewTest";
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
        ::RegisterClassW(&wc);
        return L"HalvanePreviewTest";
    }();
    return name;
}

// A top-level popup (visible when asked) or a child of parent, at x, y with a client area
// of w by h.
inline HWND CreateTestWindow(int x, int y, int w, int h, bool visible, HWND parent = nullptr) {
    DWORD style = parent ? WS_CHILD : WS_POPUP;
    if (visible) style |= WS_VISIBLE;
    return ::CreateWindowExW(parent ? 0 : WS_EX_TOPMOST, TestWindowClass(), L"preview test", style, x, y, w, h,
                             parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace previewtest
