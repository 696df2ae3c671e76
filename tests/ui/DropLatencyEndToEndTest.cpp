// The real program against the simulated installation, dragged with the real mouse as an
// operator does it in quick succession: every drop switches at its release, measured where
// it counts, at the node's record of the lines it received.
#include <gtest/gtest.h>
#include <windows.h>
#include "tests/support/ClientProgram.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/support/Wait.h"
#include "tests/ui/PrivilegedPort.h"
#include <string>
#include <vector>

using namespace clienttest;
using namespace testsupport;

namespace {

// Addresses of this program alone: the node, and the sample's transmitters moved from
// 127.0.0.x to 127.0.4.x (.2 to .7, their own numbers).
const char kNodeAddress[] = "127.0.4.1";
const char kSubnet[] = "127.0.4.";
const int kStep = 2;
const Rgb kCam1 = { 0x2B, 0xB3, 0xA6 }, kCam2 = { 0x3B, 0x7D, 0xD8 }, kPc1 = { 0xD8, 0xA0, 0x3B };

// The time between a release and the node's record of the switch it makes.
const DWORD kReleaseToNodeMs = 300;
// From one release to the next drag's press.
const DWORD kBetweenDragsMs = 600;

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
    return simtest::DayMs();
}

}  // namespace

// Two drags onto two cells of the wall, the second begun 0.6 s after the first release:
// each reaches the node as its own "matrix set" within 0.3 s of its release, and each cell
// then shows its new source.
TEST(DropLatencyEndToEnd, TwoQuickDrags_EachSwitchesAtItsRelease) {
    ASSERT_TRUE(WriteConfig(kNodeAddress));
    CProgramRun run;
    START_PROGRAM(run, SampleScenario(kNodeAddress, 2, true, kSubnet), kNodeAddress);
    ASSERT_TRUE(run.ShowsMain());
    ASSERT_TRUE(run.ShowsLocations(4)) << "no location list";
    const RECT tile2 = SourceTile(1), tile3 = SourceTile(2);
    // A tile is dragged only once it shows its live picture.
    ASSERT_TRUE(WaitFor([] { return SourceTilesShow({ { 1, kCam2 }, { 2, kPc1 } }, kStep, 200); }, 10000))
        << "the source tiles show no live picture";

    ASSERT_TRUE(ClickCentre(FirstLocation(run.panel)));
    HWND wall = WaitForWall(run.panel, 4, 15000);
    ASSERT_TRUE(wall) << "the switching report did not reach the wall";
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
        ASSERT_TRUE(run.sim.WaitLine("*" + d.line, 5000)) << "the drop sent no switch";
        const long at = simtest::RecordedAt(run.sim.Lines(), "rx", d.line);
        ASSERT_GE(at, 0);
        const long took = simtest::DayElapsed(released[i], at);
        EXPECT_LE(took, static_cast<long>(kReleaseToNodeMs)) << "the node received the switch " << took << " ms after the release";
        EXPECT_EQ(CountReceived(run.sim, d.line), 1u);
        EXPECT_TRUE(WaitFor([&] {
            const ScreenGrab cell(d.cell);
            return PicturePixels(cell, d.picture, kStep) > PicturePixels(cell, d.before, kStep) * 4;
        }, 5000)) << "the cell does not show the dropped source";
    }
    EXPECT_EQ(run.program.Close(), 0u);
}
