// The real program against the simulated installation, dragged with the real mouse as an
// operator does it in quick succession: every drop switches at its release, measured where
// it counts, at the node's record of the lines it received.
#include <gtest/gtest.h>
#include <json/json.h>
#include <windows.h>
#include "tests/support/ClientProgram.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Wait.h"
#include "tests/ui/PrivilegedPort.h"
#include <cstdio>
#include <string>
#include <vector>

using namespace clienttest;
using namespace testsupport;

namespace {

// Addresses of this program alone: the node, and the sample's transmitters moved from
// 127.0.0.x to 127.0.4.x.
const char kNodeAddress[] = "127.0.4.1";
const int kStep = 2;
const Rgb kCam1 = { 0x2B, 0xB3, 0xA6 }, kCam2 = { 0x3B, 0x7D, 0xD8 }, kPc1 = { 0xD8, 0xA0, 0x3B };

// The time between a release and the node's record of the switch it makes.
const DWORD kReleaseToNodeMs = 300;
// From one release to the next drag's press.
const DWORD kBetweenDragsMs = 600;

std::string Moved(const std::string& ip) {
    return ip.compare(0, 8, "127.0.0.") == 0 ? "127.0.4." + ip.substr(8) : ip;
}

std::wstring Scenario() {
    const std::wstring file = SampleScenario(kNodeAddress, 2, true);
    Json::Value root;
    Json::Reader().parse(apptest::ReadBytes(file), root);
    for (Json::Value& d : root["devices"])
        if (d.isMember("ip")) d["ip"] = Moved(d["ip"].asString());
    for (Json::Value& t : root["transmitters"]) t["address"] = Moved(t["address"].asString());
    apptest::WriteBytes(file, Json::StyledWriter().write(root));
    return file;
}

// Milliseconds since midnight, local time: the node stamps its record with the same clock.
long NowOfDay() {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    return ((t.wHour * 60L + t.wMinute) * 60L + t.wSecond) * 1000L + t.wMilliseconds;
}

// When the node recorded the first received line that ends with `line` ("rx HH:MM:SS.mmm
// +n #c line"), in milliseconds since midnight; -1 when it has none.
long RecordedAt(simtest::CSimProcess& sim, const std::string& line) {
    for (const std::string& l : sim.Lines()) {
        if (l.compare(0, 3, "rx ") != 0 || l.size() < line.size() ||
            l.compare(l.size() - line.size(), line.size(), line) != 0)
            continue;
        unsigned h, m, s, ms;
        if (sscanf(l.c_str() + 3, "%u:%u:%u.%u", &h, &m, &s, &ms) != 4) return -1;
        return ((h * 60L + m) * 60L + s) * 1000L + ms;
    }
    return -1;
}

// From a to b in milliseconds (negative when b came first), across midnight too.
long Elapsed(long a, long b) {
    const long day = 24L * 3600 * 1000;
    long d = b - a;
    if (d > day / 2) d -= day;
    if (d < -day / 2) d += day;
    return d;
}

// One operator's drag: press on the source tile, a quick move in even steps (the first
// ones still on the tile, which starts the drag), release on the target. The time of the
// release, in milliseconds since midnight.
long Drag(POINT from, POINT to) {
    bool ok = MouseMoveTo(from.x, from.y) && MouseLeftDown();
    const int steps = 20;
    for (int i = 1; i <= steps; ++i)
        ok = MouseMoveTo(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps) && ok;
    ok = MouseLeftUp() && ok;
    EXPECT_TRUE(ok) << "the drag's input did not land";
    return NowOfDay();
}

}  // namespace

// Two drags onto two cells of the wall, the second begun 0.6 s after the first release:
// each reaches the node as its own "matrix set" within 0.3 s of its release, and each cell
// then shows its new source.
TEST(DropLatencyEndToEnd, TwoQuickDrags_EachSwitchesAtItsRelease) {
    ASSERT_TRUE(WriteConfig(kNodeAddress));
    simtest::CSimProcess sim;
    START_NODE(sim, Scenario(), kNodeAddress);
    CClientProgram program;
    ASSERT_TRUE(program.Start());
    HWND main = program.Find(L"Pexora", 20000);
    ASSERT_TRUE(main);
    HWND panel = WaitForLocations(main, 4, 20000);
    ASSERT_TRUE(panel) << "no location list";
    const RECT tile2 = SourceTile(1), tile3 = SourceTile(2);
    // A tile is dragged only once it shows its live picture.
    ASSERT_TRUE(WaitFor([&] {
        return PicturePixels(ScreenGrab(tile2), kCam2, kStep) > 200 && PicturePixels(ScreenGrab(tile3), kPc1, kStep) > 200;
    }, 10000)) << "the source tiles show no live picture";

    ASSERT_TRUE(ClickCentre(FirstLocation(panel)));
    HWND wall = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        wall = FindWall(panel);
        return wall && VisibleChildren(wall).size() == 4;
    }, 15000)) << "the switching report did not reach the wall";
    const RECT w = ScreenRect(wall);
    const int cw = (w.right - w.left) / 2, ch = (w.bottom - w.top) / 2;
    const RECT topLeft = { w.left + 4, w.top + 4, w.left + cw - 4, w.top + ch - 4 };
    const RECT topRight = { w.left + cw + 4, w.top + 4, w.right - 4, w.top + ch - 4 };

    // The report shows CAM-1 on RX-01 and CAM-2 on RX-02, and the operator drags once the
    // cells show those pictures; the drags change both.
    ASSERT_TRUE(WaitFor([&] {
        const ScreenGrab left(topLeft), right(topRight);
        return PicturePixels(left, kCam1, kStep) > PicturePixels(left, kCam2, kStep) * 4 &&
               PicturePixels(right, kCam2, kStep) > PicturePixels(right, kCam1, kStep) * 4;
    }, 10000)) << "the cells do not show the report's sources";
    struct Drop {
        const char* name;
        RECT source, cell;
        Rgb picture, before;
        std::string line;
    } drops[] = {
        { "CAM-2 onto RX-01", tile2, topLeft, kCam2, kCam1, "matrix set CAM-2 RX-01 \\r\\n" },
        { "PC-1 onto RX-02", tile3, topRight, kPc1, kCam2, "matrix set PC-1 RX-02 \\r\\n" },
    };
    long released[2] = { 0, 0 };
    for (int i = 0; i < 2; ++i) {
        if (i > 0) ::Sleep(kBetweenDragsMs);   // the operator's pace, not a wait for a state
        released[i] = Drag(CentreOf(drops[i].source), CentreOf(drops[i].cell));
    }
    for (int i = 0; i < 2; ++i) {
        const Drop& d = drops[i];
        SCOPED_TRACE(d.name);
        ASSERT_TRUE(sim.WaitLine("*" + d.line, 5000)) << "the drop sent no switch";
        const long at = RecordedAt(sim, d.line);
        ASSERT_GE(at, 0);
        EXPECT_LE(Elapsed(released[i], at), static_cast<long>(kReleaseToNodeMs))
            << "the node received the switch " << Elapsed(released[i], at) << " ms after the release";
        EXPECT_EQ(CountReceived(sim, d.line), 1u);
        EXPECT_TRUE(WaitFor([&] {
            const ScreenGrab cell(d.cell);
            return PicturePixels(cell, d.picture, kStep) > PicturePixels(cell, d.before, kStep) * 4;
        }, 5000)) << "the cell does not show the dropped source";
    }
    EXPECT_EQ(program.Close(), 0u);
}
