#pragma once
// What the end-to-end tests of a group's wall and desk display share: a small installation
// whose transmitters stream beside the node, the program started on it until its sources
// play, reading its pictures back from the screen, opening the location with the mouse,
// and answering the program's windows. Each test is a program of its own: a second program
// started from the same test process has been seen to read back black from the screen
// under Wine.
#include <gtest/gtest.h>
#include <windows.h>
#include "tests/support/ClientProgram.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/support/Wait.h"
#include "tests/ui/PrivilegedPort.h"
#include "tests/ui/ViewsScenario.h"
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace viewsstay {

using namespace clienttest;
using namespace testsupport;

const Rgb kT1 = { 0x2B, 0xB3, 0xA6 };
const Rgb kT2 = { 0x3B, 0x7D, 0xD8 };
const Rgb kT3 = { 0xD8, 0xA0, 0x3B };

// One group: the wall Wall1 (2x2, cells Q1 to Q4) and the display R9, with the first
// `transmitters` of T1 (Camera One), T2 (Camera Two) and T3 (Desk PC) streaming on the
// addresses after the node's; each receiver shows what `shows` gives it.
inline viewtest::CInstallation WallAndDesk(const std::string& node, const std::string& group, int transmitters,
                                           const std::vector<std::pair<const char*, const char*>>& shows) {
    const struct {
        const char *name, *alias, *colour;
    } sources[] = { { "T1", "Camera One", "#2BB3A6" }, { "T2", "Camera Two", "#3B7DD8" }, { "T3", "Desk PC", "#D8A03B" } };
    const std::string base = node.substr(0, node.rfind('.') + 1);
    const int first = std::stoi(node.substr(node.rfind('.') + 1)) + 1;
    viewtest::CInstallation in;
    for (int i = 0; i < transmitters; ++i)
        in.Tx(sources[i].name, sources[i].alias, base + std::to_string(first + i), true, group, i + 1, sources[i].colour);
    for (const char* rx : { "Q1", "Q2", "Q3", "Q4" }) in.Rx(rx, "", true, group, 1);
    in.Rx("R9", "Desk Screen", true, group, 2);
    in.Scene("Wall1-Quad", 2, 2, 1, 1, group, { "Q1", "Q2", "Q3", "Q4" });
    in.Param("Wall1", "Quad");
    for (const auto& s : shows) in.Show(s.first, s.second);
    return in;
}

// Hall Group: the wall showing T1 and T2, and the display T2.
inline viewtest::CInstallation Installation(const std::string& node) {
    return WallAndDesk(node, "Hall Group", 2, { { "Q1", "T1" }, { "Q4", "T2" }, { "R9", "T2" } });
}

inline int Shows(const RECT& r, const Rgb& picture) { return PicturePixels(ScreenGrab(r), picture, 3); }

// Both source tiles show their transmitters' pictures.
inline bool SourcesPlay() { return SourceTilesShow({ { 0, kT1 }, { 1, kT2 } }, 3, 150); }

// The program started on Hall Group's installation, its node on the address, until the
// location list shows and both sources play (START_PLAYING).
inline void StartPlaying(CProgramRun& run, const std::string& node) {
    ASSERT_TRUE(WriteConfig(node));
    START_PROGRAM(run, Installation(node).Write(node), node);
    ASSERT_TRUE(run.ShowsMain());
    ASSERT_TRUE(run.ShowsLocations(1)) << "no location list";
    ASSERT_TRUE(WaitFor(SourcesPlay, 30000)) << "the source tiles show no picture";
    ::Sleep(300);
}

// The location tile opens its group with a click: the program asks the node for the wall.
inline bool OpensItsGroup(simtest::CSimProcess& sim, HWND panel) {
    const size_t asked = CountReceived(sim, "param get Wall1 \\r\\n");
    HWND location = FirstLocation(panel);
    if (!location || !ClickCentre(location)) return false;
    return WaitFor([&] { return CountReceived(sim, "param get Wall1 \\r\\n") > asked; }, 8000);
}

inline void DumpNode(simtest::CSimProcess& sim) {
    for (const std::string& l : sim.Lines())
        if (l.compare(0, 3, "rx ") == 0 || l.compare(0, 3, "tx ") == 0) std::printf("node: %s\n", l.c_str());
}

}  // namespace viewsstay

// In a test body: StartPlaying; the test ends where that failed or was skipped.
#define START_PLAYING(run, node)                                       \
    ASSERT_NO_FATAL_FAILURE(viewsstay::StartPlaying((run), (node)));   \
    if (::testing::Test::IsSkipped()) return
