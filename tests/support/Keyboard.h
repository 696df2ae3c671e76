#pragma once
// Real keyboard input for window tests through SendInput: it reaches the focused window as
// a person's typing does. A test that uses it must run on an X display of its own.
#include <windows.h>
#include <string>

namespace testsupport {

// Types each character (as Unicode key events, whatever the keyboard layout).
void TypeText(const std::wstring& text);
// Presses and releases the virtual key vk.
void PressKey(WORD vk);
// Presses vk while the modifier (VK_MENU, VK_CONTROL, VK_SHIFT) is held down, as for Alt+F4.
void PressKeyWith(WORD modifier, WORD vk);

}  // namespace testsupport
