// The real program against the simulated installation: Halvane.exe and SimInstall.exe
// from the build folder, a configuration naming the node's address in this test's own
// Documents folder, and what an operator would see on the screen.
#include <gtest/gtest.h>
#include <windows.h>
#include "framework/Image.h"
#include "tests/support/ClientProgram.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Wait.h"
#include "tests/ui/PrivilegedPort.h"
#include <memory>
#include <string>
#include <vector>

using namespace clienttest;
using namespace testsupport;

namespace {

const char kNodeAddress[] = "127.0.0.81";
const char kNoNodeAddress[] = "127.0.0.82";
const char kDeepNodeAddress[] = "127.0.0.83";
// The sample installation's six transmitters stream on 127.0.0.84 to .89, addresses of
// this program's own (the sample file's own are those of the run command's installation).
const int kFirstTransmitter = 84;

bool IsRed(const Rgb& c) { return c.r > 150 && c.g < 70 && c.b < 70; }
bool IsDarkText(const Rgb& c) { return c.r < 90 && c.g < 90 && c.b < 90; }

const RECT kStatusText = { 400, 20, 1505, 56 };
// The screen is read back from every other pixel in each direction.
const int kStep = 2;
// The pictures of the sample installation's transmitters.
const Rgb kCam1 = { 0x2B, 0xB3, 0xA6 }, kCam2 = { 0x3B, 0x7D, 0xD8 }, kPc1 = { 0xD8, 0xA0, 0x3B }, kPc2 = { 0xC0, 0x50, 0x4D };

}  // namespace

// Connected: the node is asked for the device descriptions with exactly one line, the
// node's logo lands in the data folder and on the LOGO button, and after the node went
// away and came back the program is connected again without anyone's help.
TEST(EndToEnd, ConnectsFetchesLogoAndReconnectsAfterNodeRestart) {
    CGdiplusSession gdiplus;
    ASSERT_TRUE(WriteConfig(kNodeAddress));
    ::DeleteFileW((apptest::DataDir() + L"logo.png").c_str());
    const std::wstring scenario = SampleScenario(kNodeAddress, kFirstTransmitter, false);
    CProgramRun run;
    START_PROGRAM(run, scenario, kNodeAddress);
    ASSERT_TRUE(run.sim.WaitLine("*rx ", 20000)) << "the program never spoke to the node";
    // The simulated node serves its logo only at "/customization/logoforwindows.png" (any
    // other path is 404), so a stored logo is one fetched from there.
    ASSERT_TRUE(WaitFor([&] { return ::GetFileAttributesW((apptest::DataDir() + L"logo.png").c_str()) != INVALID_FILE_ATTRIBUTES; },
                        10000))
        << "no logo stored";
    // What the operator sees once the replies are in: the location view, the node's logo
    // on the LOGO button at (150, -5) and the status line in dark text.
    ASSERT_TRUE(run.ShowsMain());
    EXPECT_TRUE(run.ShowsLocations(4)) << "no location view";
    auto logo = LoadGdiplusBitmap((apptest::DataDir() + L"logo.png").c_str());
    ASSERT_TRUE(logo);
    int cx = static_cast<int>(logo->GetWidth()) / 2, cy = static_cast<int>(logo->GetHeight()) / 2;
    Gdiplus::Color want;
    logo->GetPixel(cx, cy, &want);
    ASSERT_EQ(want.GetA(), 255) << "the simulated node's logo is opaque in its middle";
    const Rgb wanted = { want.GetR(), want.GetG(), want.GetB() };
    EXPECT_TRUE(WaitFor([&] { return Near(ScreenPixel(150 + cx, -5 + cy), wanted, 8); }, 10000))
        << "the logo is not on its button: " << ScreenPixel(150 + cx, -5 + cy);
    const ScreenGrab status(kStatusText);
    EXPECT_GT(status.Count(IsDarkText, kStep), 20);
    EXPECT_EQ(status.Count(IsRed, kStep), 0);

    // The device request first; its reply (with no transmitters streaming here) leads to the
    // scene request, and nothing else is asked before a group is opened (the heartbeat is
    // 10 s away).
    std::vector<std::string> received;
    for (const std::string& l : run.sim.Lines())
        if (l.compare(0, 3, "rx ") == 0) received.push_back(l.substr(l.find('#')));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].substr(received[0].find(' ') + 1), "config get devicejsonstring\\r\\n");
    EXPECT_EQ(received[1].substr(received[1].find(' ') + 1), "config get scenejsonstring\\r\\n");

    // The node goes away and comes back: the program reconnects by itself.
    run.sim.Stop();
    ::Sleep(1500);
    // The old node's port may take a moment to be free again (a node that had to be
    // terminated), so the new one gets a few tries.
    std::unique_ptr<simtest::CSimProcess> again;
    bool restarted = false;
    for (int attempt = 0; attempt < 8 && !restarted; ++attempt) {
        again = std::make_unique<simtest::CSimProcess>();
        restarted = again->Start(scenario, NodeArguments(kNodeAddress));
        if (!restarted) ::Sleep(1000);
    }
    ASSERT_TRUE(restarted);
    EXPECT_TRUE(again->WaitLine("*open ", 15000)) << "no reconnection";
    EXPECT_EQ(run.program.Close(), 0u);
}

// A node (or anything answering on its address) that sends, unasked, descriptions nested
// deeper than the JSON reader allows: the program stays up, keeps its one link (its
// receive thread still sends the keep-alive), and ends normally.
TEST(EndToEnd, DeepRepliesUnaskedKeepProgramAndLink) {
    ASSERT_TRUE(WriteConfig(kDeepNodeAddress));
    const std::wstring scenario = SampleScenario(kDeepNodeAddress, kFirstTransmitter, false);
    CProgramRun run;
    START_PROGRAM(run, scenario, kDeepNodeAddress);
    ASSERT_TRUE(run.sim.WaitLine("*rx ", 20000)) << "the program never spoke to the node";
    // The unasked descriptions follow the node's answer to the program's last request.
    ASSERT_TRUE(run.sim.WaitLine("*scene json string:", 15000)) << "the scene request was not answered";
    const std::string deep(1001, '[');
    ASSERT_TRUE(run.sim.Control("send config get scene json string:\\r\\n" + deep + "\\r\\n\\r\\n"));
    ASSERT_TRUE(run.sim.Control("send config get device json string:\\r\\n" + deep + "\\r\\n\\r\\n"));
    // The keep-alive goes out 10 s after the last data, from the receive thread.
    EXPECT_TRUE(run.sim.WaitLine("*config get version\\r\\n", 15000)) << "the link went quiet";
    EXPECT_TRUE(run.program.Running()) << "the program ended";
    EXPECT_EQ(run.sim.CountLines("open "), 1u) << "the link was not kept";
    EXPECT_EQ(run.sim.CountLines("closed "), 0u);
    EXPECT_EQ(run.program.Close(), 0u);
    ::DeleteFileW(scenario.c_str());
}

// No node: the status line turns red and the warning offers its two ways out; choosing
// the settings leaves the program running, and it ends normally afterwards.
TEST(EndToEnd, NoNodeShowsRedStatusAndWarning) {
    ASSERT_TRUE(WriteConfig(kNoNodeAddress));
    CClientProgram program;
    ASSERT_TRUE(program.Start());
    HWND warning = program.Find(L"Warning", 20000);
    ASSERT_TRUE(warning) << "no warning dialog";
    EXPECT_EQ(TextOf(::GetDlgItem(warning, 1012)), L"Reconnect");
    EXPECT_EQ(TextOf(::GetDlgItem(warning, 1013)), L"Change Settings");
    EXPECT_TRUE(WaitFor([&] { return ScreenGrab(kStatusText).Count(IsRed, kStep) > 20; }, 5000)) << "the failure text is red";

    ::PostMessageW(warning, WM_COMMAND, MAKEWPARAM(1013, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(warning, 1013)));
    HWND settings = program.Find(L"Settings", 10000);   // the caption is the UI_SETTING text
    ASSERT_TRUE(settings) << "the settings dialog did not open";
    ::PostMessageW(settings, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(settings); }, 5000));
    EXPECT_EQ(program.Close(), 0u);
}

// From start to a group view with the sample installation: the source tiles show their
// live pictures and the location list its groups; the operator's click on the first
// location (real mouse input) makes the node receive "config get devicejsonstring",
// "config get scenejsonstring", "param get Hall " and "matrix get" in that order, and the
// node's switching report appears on the wall: each cell shows the picture of the source
// the report names for its receiver.
TEST(EndToEnd, StartToGroupView_AsksInOrderAndShowsReportOnCells) {
    ASSERT_TRUE(WriteConfig(kNodeAddress));
    CProgramRun run;
    START_PROGRAM(run, SampleScenario(kNodeAddress, kFirstTransmitter, true), kNodeAddress);
    ASSERT_TRUE(run.ShowsMain());
    ASSERT_TRUE(run.ShowsLocations(4)) << "no location list";
    EXPECT_EQ(Received(run.sim), (std::vector<std::string>{ "config get devicejsonstring\\r\\n",
                                                        "config get scenejsonstring\\r\\n" }));
    // Live source tiles: the first two show their transmitters' pictures (the lower part of
    // each picture has its own colour), within seconds of the start.
    const RECT tile1 = SourceTile(0), tile2 = SourceTile(1);
    EXPECT_TRUE(WaitFor([] { return SourceTilesShow({ { 0, kCam1 }, { 1, kCam2 } }, kStep, 200); }, 10000))
        << "the source tiles show no live picture";

    // The first location is Control Room (sequence 1): the operator clicks it.
    ASSERT_TRUE(ClickCentre(FirstLocation(run.panel)));

    // The wall tile gets one preview per cell.
    HWND wall = WaitForWall(run.panel, 4, 15000);
    ASSERT_TRUE(wall) << "the switching report did not reach the wall";
    std::vector<std::string> asked = Received(run.sim);
    ASSERT_GE(asked.size(), 4u);
    EXPECT_EQ(asked[0], "config get devicejsonstring\\r\\n");
    EXPECT_EQ(asked[1], "config get scenejsonstring\\r\\n");
    EXPECT_EQ(asked[2], "param get Hall \\r\\n");
    EXPECT_EQ(asked[3], "matrix get\\r\\n");

    // Hall shows its Quad layout: RX-01 CAM-1, RX-02 CAM-2, RX-03 PC-1, RX-04 PC-2.
    RECT w = ScreenRect(wall);
    const int cw = (w.right - w.left) / 2, ch = (w.bottom - w.top) / 2;
    struct Cell {
        int col, row;
        Rgb picture;
        const char* source;
    } cells[] = { { 0, 0, kCam1, "CAM-1" }, { 1, 0, kCam2, "CAM-2" }, { 0, 1, kPc1, "PC-1" }, { 1, 1, kPc2, "PC-2" } };
    auto cellRect = [&](const Cell& c) {
        return RECT{ w.left + c.col * cw + 4, w.top + c.row * ch + 4, w.left + (c.col + 1) * cw - 4, w.top + (c.row + 1) * ch - 4 };
    };
    // How much of the cell shows its own source, and whether no other source shows there.
    auto showsOnlyItsOwn = [&](const Cell& c, int* own) {
        const RECT r = cellRect(c);
        const ScreenGrab cell(r);
        *own = PicturePixels(cell, c.picture, kStep);
        bool alone = *own > (r.right - r.left) * (r.bottom - r.top) / 4 / 10;
        for (const Cell& other : cells)
            if (other.picture != c.picture) alone = alone && PicturePixels(cell, other.picture, kStep) < *own / 4;
        return alone;
    };
    // The previews draw their first frames in their own time.
    WaitFor([&] {
        int own = 0;
        for (const Cell& c : cells)
            if (!showsOnlyItsOwn(c, &own)) return false;
        return true;
    }, 10000);
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.source);
        const RECT r = cellRect(c);
        const ScreenGrab cell(r);
        int own = PicturePixels(cell, c.picture, kStep);
        EXPECT_GT(own, (r.right - r.left) * (r.bottom - r.top) / 4 / 10) << "the cell does not show its source";
        for (const Cell& other : cells) {
            if (other.picture == c.picture) continue;
            EXPECT_LT(PicturePixels(cell, other.picture, kStep), own / 4) << "another source in the cell: " << other.source;
        }
    }

    // The operator drags the second source (CAM-2) onto the top-left cell: the node is told
    // with the cell's receiver and a trailing blank, and the cell shows CAM-2.
    const RECT topLeft = { w.left + 4, w.top + 4, w.left + cw - 4, w.top + ch - 4 };
    ASSERT_TRUE(MouseDrag(CentreOf(tile2), CentreOf(topLeft), 20, 25));
    EXPECT_TRUE(run.sim.WaitLine("*#1 matrix set CAM-2 RX-01 \\r\\n", 5000)) << "no switch for the drop on the wall cell";
    EXPECT_TRUE(WaitFor([&] {
        const ScreenGrab cell(topLeft);
        return PicturePixels(cell, kCam2, kStep) > PicturePixels(cell, kCam1, kStep) * 4;
    }, 5000))
        << "the cell does not show the dropped source";

    // Dragging the panel's free strip above the wall by 200 pixels turns to the next page:
    // the single display RX-05 (Desk Monitor), whose report shows MEDIA-1 on it.
    RECT p = ScreenRect(run.panel);
    POINT grip = { (p.left + p.right) / 2, p.top + (w.top - p.top) / 2 };
    const size_t reportsAsked = CountReceived(run.sim, "matrix get\\r\\n");
    ASSERT_TRUE(MouseDrag(grip, { grip.x - 200, grip.y }, 20, 25));
    // The new page asks for its own report.
    EXPECT_TRUE(WaitFor([&] { return CountReceived(run.sim, "matrix get\\r\\n") > reportsAsked; }, 5000))
        << "the next page did not ask for its switching report";
    // The next page once the wall's page has gone (its information panel, a child of the
    // panel's too, goes with it): the one tile inside the panel is the display's.
    HWND desk = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        desk = nullptr;
        // Until the page has turned (the wall lies left of the panel), the wall's information
        // panel is still on the page, and it has one visible child too.
        if (ScreenRect(wall).right > p.left) return false;
        for (HWND c : VisibleChildren(run.panel)) {
            RECT r = ScreenRect(c);
            if (r.left >= p.left && r.right <= p.right) desk = c;
        }
        return desk && VisibleChildren(desk).size() == 1;
    }, 10000)) << "no single display with its source on the next page";
    if (desk) {
        RECT d = ScreenRect(desk);
        ASSERT_TRUE(MouseDrag(CentreOf(tile1), { (d.left + d.right) / 2, d.top + (d.bottom - d.top) / 3 }, 20, 25));
        EXPECT_TRUE(run.sim.WaitLine("*#1 matrix set CAM-1 RX-05\\r\\n", 5000)) << "no switch for the drop on the display";
    }
    EXPECT_EQ(run.program.Close(), 0u);
}
