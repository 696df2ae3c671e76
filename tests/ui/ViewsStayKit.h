#pragma once
// What the end-to-end tests of views that must stay share: a small installation whose two
// transmitters stream beside the node, reading its pictures back from the screen, opening
// the location with the mouse, and answering the program's windows. Each test is a program
// of its own: a second program started from the same test process has been seen to read
// back black from the screen under Wine.
#include <gtest/gtest.h>
#include <windows.h>
#include "tests/support/ClientProgram.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/support/Wait.h"
#include "tests/ui/ViewsScenario.h"
#include <cstdio>
#include <string>

namespace viewsstay {

using namespace clienttest;
using namespace testsupport;

const Rgb kT1 = { 0x2B, 0xB3, 0xA6 };
const Rgb kT2 = { 0x3B, 0x7D, 0xD8 };

// Hall Group: the wall Wall1 (2x2) showing T1 and T2, and the display R9; the two
// transmitters stream on addresses of their own beside the node's.
inline viewtest::CInstallation Installation(const std::string& node) {
    const std::string base = node.substr(0, node.rfind('.') + 1);
    const int first = std::stoi(node.substr(node.rfind('.') + 1)) + 1;
    viewtest::CInstallation in;
    in.Tx("T1", "Camera One", base + std::to_string(first), true, "Hall Group", 1, "#2BB3A6");
    in.Tx("T2", "Camera Two", base + std::to_string(first + 1), true, "Hall Group", 2, "#3B7DD8");
    for (const char* rx : { "Q1", "Q2", "Q3", "Q4" }) in.Rx(rx, "", true, "Hall Group", 1);
    in.Rx("R9", "Desk Screen", true, "Hall Group", 2);
    in.Scene("Wall1-Quad", 2, 2, 1, 1, "Hall Group", { "Q1", "Q2", "Q3", "Q4" });
    in.Param("Wall1", "Quad");
    in.Show("Q1", "T1");
    in.Show("Q4", "T2");
    in.Show("R9", "T2");
    return in;
}

inline int Shows(const RECT& r, const Rgb& picture) { return PicturePixels(ScreenGrab(r), picture, 3); }

// Both source tiles show their transmitters' pictures.
inline bool SourcesPlay() { return Shows(SourceTile(0), kT1) > 150 && Shows(SourceTile(1), kT2) > 150; }

// The location tile opens its group with a click: the program asks the node for the wall.
inline bool OpensItsGroup(simtest::CSimProcess& sim, HWND panel) {
    const size_t asked = CountReceived(sim, "param get Wall1 \\r\\n");
    HWND location = FirstLocation(panel);
    if (!location || !ClickCentre(location)) return false;
    return WaitFor([&] { return CountReceived(sim, "param get Wall1 \\r\\n") > asked; }, 8000);
}

// Clicks the button of a window the program has just shown until the window goes (a click
// that reaches a window Wine has only just shown may be lost; an operator clicks again).
inline bool ClickUntilGone(HWND window, HWND button) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!ClickCentre(button)) return false;
        if (WaitFor([&] { return !::IsWindow(window) || !::IsWindowVisible(window); }, 4000)) return true;
    }
    return false;
}

// The program's message box of this caption, which must show this text, answered by a
// click on its button; true once it is gone.
inline bool Answer(CClientProgram& program, const wchar_t* caption, const std::wstring& text, int button) {
    HWND box = program.Find(caption, 15000);
    if (!box) return false;
    bool shown = false;
    for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) shown |= TextOf(c) == text;
    HWND b = ::GetDlgItem(box, button);
    return shown && b && ClickUntilGone(box, b);
}

inline void DumpNode(simtest::CSimProcess& sim) {
    for (const std::string& l : sim.Lines())
        if (l.compare(0, 3, "rx ") == 0 || l.compare(0, 3, "tx ") == 0) std::printf("node: %s\n", l.c_str());
}

}  // namespace viewsstay
