#pragma once
// Real mouse input for window tests: absolute moves, button presses and the wheel through
// SendInput, so capture, hit-testing and focus are the platform's own (under Wine on Xvfb
// these reach the X server like a person's mouse). Screen coordinates throughout. A test that uses it
// must run on an X display of its own, so that no other window lies under the pointer.
#include <windows.h>
#include "tests/support/Wait.h"

namespace testsupport {

// Every step below returns only once its input has arrived: the pointer stands where it was
// sent and this thread's input queue is empty (so its windows have handled the event), or
// false after a bound of 2 s. A state check after a step still waits for its own state, since
// a handler may post work of its own; but a negative check ("nothing moved") is sound once
// the step has returned true.

// Moves the pointer to (x, y) on the primary screen.
bool MouseMoveTo(int x, int y);
bool MouseLeftDown();
bool MouseLeftUp();
// Press at `from`, move to `to` in `steps` even steps (each confirmed, then pumping this
// thread's messages for stepMs), release at `to`. The windows under test must belong to this
// thread.
bool MouseDrag(POINT from, POINT to, int steps = 10, DWORD stepMs = 15);
// Move, press and release at (x, y), pumping messages between the events.
bool MouseClick(int x, int y);
// Pumps this thread's messages until no input is left in its queue (bounded); false if
// input was still pending at the bound.
bool WaitInputHandled(DWORD timeoutMs = 2000);
// A click at the centre of a rectangle (screen coordinates), or of a window's rectangle.
bool ClickCentre(const RECT& r);
bool ClickCentre(HWND hwnd);
// Turns the wheel by delta (WHEEL_DELTA a notch; negative towards the user) where the
// pointer is.
bool MouseWheel(int delta);

}  // namespace testsupport
