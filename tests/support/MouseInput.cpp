#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include <algorithm>
#include <vector>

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

bool WaitInputHandled(DWORD timeoutMs) {
    // QS_INPUT covers what SendInput put into this thread's queue and is not yet retrieved.
    return PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0; }, timeoutMs);
}

namespace {

bool PointerAt(int x, int y) {
    POINT p;
    return ::GetCursorPos(&p) && p.x == x && p.y == y;
}

// The windows the pointer was over before the moves since the last settle (see Settle).
thread_local std::vector<HWND> t_leftWindows;

bool MoveAndConfirm(int x, int y) {
    POINT before;
    if (::GetCursorPos(&before))
        if (HWND w = ::WindowFromPoint(before)) t_leftWindows.push_back(w);
    Send(MOUSEEVENTF_MOVE, x, y);
    return PumpUntil([&] { return PointerAt(x, y); }, 2000) && WaitInputHandled();
}

// Sends two messages, one after the other, to the window's thread unless it is this one:
// once the second is answered, the thread has gone back to waiting after the first, and
// handled the X events it had then.
void LetThreadCatchUp(HWND w) {
    DWORD pid = 0;
    if (!w || ::GetWindowThreadProcessId(w, &pid) == ::GetCurrentThreadId()) return;
    for (int i = 0; i < 2; ++i) {
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
    }
}

// Wine: an injected move warps the X pointer inside a pointer grab, and the grab's crossing
// events reach the threads of the desktop (explorer.exe) and of the window the pointer left,
// which did not warp and so pass on the position from before the warp as new mouse input.
// That echo can come hundreds of milliseconds late on a loaded machine and put the pointer
// back where an earlier step left it; a button pressed or released then lands there.
// Before a press or a release the echoes are brought in: a read of the screen makes the X
// server handle this thread's warp and send out the events it caused; each of those threads
// (of this process or another) handles the X events it has when it goes back to waiting
// (LetThreadCatchUp); a move that an echo undid is sent again.
bool Settle(int x, int y) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!PointerAt(x, y) && !MoveAndConfirm(x, y)) continue;
        HDC screen = ::GetDC(nullptr);
        ::GetPixel(screen, x, y);
        ::ReleaseDC(nullptr, screen);
        std::vector<HWND> windows;
        windows.swap(t_leftWindows);
        windows.push_back(::GetDesktopWindow());
        windows.push_back(::WindowFromPoint(POINT{ x, y }));
        std::vector<DWORD> threads;
        for (HWND w : windows) {
            const DWORD thread = w ? ::GetWindowThreadProcessId(w, nullptr) : 0;
            if (!thread || std::find(threads.begin(), threads.end(), thread) != threads.end()) continue;
            threads.push_back(thread);
            LetThreadCatchUp(w);
        }
        if (!WaitInputHandled()) continue;
        if (PointerAt(x, y)) return true;
    }
    return false;
}

}  // namespace

bool MouseMoveTo(int x, int y) { return MoveAndConfirm(x, y) && Settle(x, y); }
bool MouseLeftDown() { Send(MOUSEEVENTF_LEFTDOWN, 0, 0); return WaitInputHandled(); }
bool MouseLeftUp() { Send(MOUSEEVENTF_LEFTUP, 0, 0); return WaitInputHandled(); }

bool MouseDrag(POINT from, POINT to, int steps, DWORD stepMs) {
    bool ok = MouseMoveTo(from.x, from.y) && MouseLeftDown();
    for (int i = 1; i <= steps; ++i) {
        ok = MoveAndConfirm(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps) && ok;
        PumpFor(stepMs);
    }
    ok = Settle(to.x, to.y) && ok;
    return MouseLeftUp() && ok;
}

bool MouseClick(int x, int y) {
    bool ok = MouseMoveTo(x, y);
    ok = MouseLeftDown() && ok;
    // An echo that came after the press would take the release elsewhere.
    ok = Settle(x, y) && ok;
    return MouseLeftUp() && ok;
}

bool ClickCentre(const RECT& r) {
    POINT p = CentreOf(r);
    return MouseClick(p.x, p.y);
}

bool ClickCentre(HWND hwnd) { return ClickCentre(ScreenRect(hwnd)); }

bool MouseWheel(int delta) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    in.mi.mouseData = static_cast<DWORD>(delta);
    ::SendInput(1, &in, sizeof(in));
    return WaitInputHandled();
}

}  // namespace testsupport
