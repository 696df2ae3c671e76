/*
 * Builds moves, drags and clicks from single SendInput events, pumping this thread's messages
 * after each so that its windows handle one before the next. MouseWheel alone sends without
 * pumping.
 */
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"

namespace testsupport {
namespace {

void Send(DWORD flags, int x, int y) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    if (flags & MOUSEEVENTF_MOVE) {
        // Absolute coordinates are in 0..65535 over the primary screen; rounding up to the
        // pixel's far side keeps the pointer on the pixel asked for.
        int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
        // At width 1920, x = 1 gives 35, which maps back to pixel 1; rounding down would give 34,
        // which maps back to pixel 0.
        in.mi.dx = static_cast<LONG>((x * 65536LL + w - 1) / w);
        in.mi.dy = static_cast<LONG>((y * 65536LL + h - 1) / h);
        flags |= MOUSEEVENTF_ABSOLUTE;
    }
    in.mi.dwFlags = flags;
    ::SendInput(1, &in, sizeof(in));
}

}  // namespace

void MouseMoveTo(int x, int y) { Send(MOUSEEVENTF_MOVE, x, y); PumpFor(15); }
// Without the move flag the coordinates are ignored: the button acts where the pointer already is.
void MouseLeftDown() { Send(MOUSEEVENTF_LEFTDOWN, 0, 0); PumpFor(15); }
void MouseLeftUp() { Send(MOUSEEVENTF_LEFTUP, 0, 0); PumpFor(15); }

void MouseDrag(POINT from, POINT to, int steps, DWORD stepMs) {
    MouseMoveTo(from.x, from.y);
    MouseLeftDown();
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target: 0 to 10 in 4
        // steps gives 2, 5, 7, 10.
        Send(MOUSEEVENTF_MOVE, from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        PumpFor(stepMs);
    }
    MouseLeftUp();
    PumpFor(50);
}

void MouseClick(int x, int y) {
    MouseMoveTo(x, y);
    MouseLeftDown();
    MouseLeftUp();
    PumpFor(50);
}

void ClickCentre(const RECT& r) {
    POINT p = CentreOf(r);
    MouseClick(p.x, p.y);
}

void ClickCentre(HWND hwnd) { ClickCentre(ScreenRect(hwnd)); }

void MouseWheel(int delta) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    in.mi.mouseData = static_cast<DWORD>(delta);
    ::SendInput(1, &in, sizeof(in));
}

}  // namespace testsupport
