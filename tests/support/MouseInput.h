#pragma once
// Real mouse input for window tests: absolute moves, button presses and the wheel through
// SendInput, so capture, hit-testing and focus are the platform's own (under Wine on Xvfb
// these reach the X server like a person's mouse). Screen coordinates throughout. A test that uses it
// must run on an X display of its own, so that no other window lies under the pointer.
#include <windows.h>
#include "tests/support/Wait.h"

namespace testsupport {

// Moves the pointer to (x, y) on the primary screen.
void MouseMoveTo(int x, int y);
void MouseLeftDown();
void MouseLeftUp();
// Press at `from`, move to `to` in `steps` even steps (each followed by pumping this thread's
// messages for stepMs), release at `to`. The windows under test must belong to this thread.
void MouseDrag(POINT from, POINT to, int steps = 10, DWORD stepMs = 15);
// Move, press and release at (x, y), pumping messages between the events.
void MouseClick(int x, int y);
// A click at the centre of a rectangle (screen coordinates), or of a window's rectangle.
void ClickCentre(const RECT& r);
void ClickCentre(HWND hwnd);
// Turns the wheel by delta (WHEEL_DELTA a notch; negative towards the user) where the
// pointer is.
void MouseWheel(int delta);

}  // namespace testsupport
