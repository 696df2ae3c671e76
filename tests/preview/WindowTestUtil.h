#pragma once
// Real windows for the drawing tests: a plain window class, message pumping, and reading
// back what the screen shows.
#include <windows.h>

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

inline void PumpMessages(DWORD milliseconds) {
    DWORD end = ::GetTickCount() + milliseconds;
    do {
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        ::Sleep(5);
    } while (static_cast<int>(end - ::GetTickCount()) > 0);
}

// The colour the screen shows at (x, y), as R, G, B.
struct Rgb {
    int r, g, b;
};
inline Rgb ScreenPixel(int x, int y) {
    HDC screen = ::GetDC(nullptr);
    COLORREF c = ::GetPixel(screen, x, y);
    ::ReleaseDC(nullptr, screen);
    return Rgb{ GetRValue(c), GetGValue(c), GetBValue(c) };
}

}  // namespace previewtest
