// The real program against the simulated installation, operated with the real mouse on a
// display of its own: a stroke that starts on a display and slides through a live source
// tile switches nothing, a transmitter whose true name carries a second command line makes
// a drag send no line at all, a sideways drag that starts on a location turns the page
// without opening the location, and a big installation (200 groups, 400 transmitters, a
// group of 60 walls) is usable to its last pages: the last location opens its own group,
// and the last source dropped on the last wall switches that wall.
#include <gtest/gtest.h>
#include <windows.h>
#include "tests/support/ClientProgram.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Wait.h"
#include "tests/ui/PrivilegedPort.h"
#include "tests/ui/ViewsScenario.h"
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace clienttest;
using namespace testsupport;

namespace {

// Visible children of a window that lie wholly inside it, in z-order.
std::vector<HWND> InsideChildren(HWND parent) {
    const RECT area = ScreenRect(parent);
    std::vector<HWND> out;
    for (HWND c : VisibleChildren(parent)) {
        RECT r = ScreenRect(c), in;
        if (::IntersectRect(&in, &r, &area) && ::EqualRect(&in, &r)) out.push_back(c);
    }
    return out;
}

// The main window's source list: its visible child at the list's place on 1920x1080.
HWND FindSourceList(HWND main) {
    for (HWND c : VisibleChildren(main)) {
        RECT r = ScreenRect(c);
        if (r.left == 165 && r.right == 1755 && r.top > 745 && r.top < 800) return c;
    }
    return nullptr;
}

// Every log the program wrote in its data folder.
std::string ProgramLogs() {
    std::string all;
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((apptest::DataDir() + L"*.log").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return all;
    do all += apptest::ReadBytes(apptest::DataDir() + fd.cFileName);
    while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    return all;
}

size_t CountStartingWith(simtest::CSimProcess& sim, const std::string& prefix) {
    size_t n = 0;
    for (const std::string& l : Received(sim)) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// Drags with the real mouse from one point to another through a third, in even steps.
bool Stroke(POINT from, POINT through, POINT to) {
    if (!MouseMoveTo(from.x, from.y) || !MouseLeftDown()) return false;
    for (int i = 1; i <= 12; ++i)
        if (!MouseMoveTo(from.x + (through.x - from.x) * i / 12, from.y + (through.y - from.y) * i / 12)) return false;
    for (int i = 1; i <= 12; ++i)
        if (!MouseMoveTo(through.x + (to.x - through.x) * i / 12, through.y + (to.y - through.y) * i / 12)) return false;
    ::Sleep(50);
    return MouseLeftUp();
}

}  // namespace

// The Desk: two single displays, a live camera and a live transmitter whose true name ends
// in CR LF and "config set device sinkpower off", as a broken or hostile node may report it.
// The camera's drop switches display B. The hostile transmitter plays and can be dragged, but
// its drop sends no line (the node would have taken the second one as a command of its own);
// the program's log says why. A stroke pressed on display A, slid through the camera's tile
// after that tile was clicked, and released on display B switches nothing: the next switch
// the node gets is the camera's own drop on display A.
TEST(PanelsEndToEnd, StalePressAndHostileNameSendNothing) {
    const char node[] = "127.0.2.30";
    const std::string hostile = "TX-01\r\nconfig set device sinkpower off";
    viewtest::CInstallation in;
    in.Tx("CAM-1", "Desk Camera", "127.0.2.31", true, "Desk", 1, "#2BB3A6");
    in.Tx(hostile, "Hostile", "127.0.2.32", true, "Desk", 2, "#3B7DD8");
    in.Rx("RX-A", "Desk A", true, "Desk", 1);
    in.Rx("RX-B", "Desk B", true, "Desk", 2);
    ASSERT_TRUE(WriteConfig(node));
    CProgramRun run;
    START_PROGRAM(run, in.Write(node), node);
    ASSERT_TRUE(run.ShowsMain(30000)) << run.program.Windows();
    ASSERT_TRUE(run.ShowsLocations(1)) << "no location list";
    const RECT camTile = SourceTile(0), hostileTile = SourceTile(1);
    ASSERT_TRUE(ClickCentre(VisibleChildren(run.panel)[0]));
    std::vector<HWND> displays;
    ASSERT_TRUE(WaitFor([&] {
        displays = InsideChildren(run.panel);
        return displays.size() == 2 && CountReceived(run.sim, "matrix get\\r\\n") == 1;
    }, 10000)) << "the Desk did not open";
    std::sort(displays.begin(), displays.end(), [](HWND a, HWND b) { return ScreenRect(a).left < ScreenRect(b).left; });
    const POINT a = CentreOf(ScreenRect(displays[0])), b = CentreOf(ScreenRect(displays[1]));

    // The camera dragged onto display B, again until its stream shows frames (a tile without
    // them is not dragged): the first switch.
    auto dragUntil = [&](const RECT& tile, POINT to, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 15; ++attempt) {
            ::Sleep(::GetDoubleClickTime() + 100);
            if (!MouseDrag(CentreOf(tile), to, 20, 25)) return false;
            if (WaitFor(done, 3000)) return true;
        }
        return false;
    };
    ASSERT_TRUE(dragUntil(camTile, b, [&] { return CountReceived(run.sim, "matrix set CAM-1 RX-B\\r\\n") == 1; }))
        << "the camera's drop on display B switched nothing";

    // The hostile transmitter dragged onto display A: refused, and logged.
    ASSERT_TRUE(dragUntil(hostileTile, a, [] { return ProgramLogs().find("Command not sent") != std::string::npos; }))
        << "no log line of a refused command";
    EXPECT_NE(std::string::npos, ProgramLogs().find("matrix set TX-01\\r\\nconfig set device sinkpower off RX-A"));

    // The camera's tile clicked once; later a stroke from display A (its caption band, below
    // the preview that display now holds) through the tile to display B.
    ::Sleep(::GetDoubleClickTime() + 100);
    ASSERT_TRUE(ClickCentre(camTile));
    ::Sleep(::GetDoubleClickTime() + 100);
    const POINT caption = { a.x, ScreenRect(displays[0]).bottom - 12 };
    ASSERT_TRUE(Stroke(caption, CentreOf(camTile), b));

    // The camera dragged onto display A: its switch comes right after the first one, so neither
    // the hostile drop nor the stroke sent anything in between (the program handles the
    // operator's input in order).
    ASSERT_TRUE(dragUntil(camTile, a, [&] { return CountReceived(run.sim, "matrix set CAM-1 RX-A\\r\\n") == 1; }))
        << "no switch for the camera's drop on display A";
    std::vector<std::string> switches;
    for (const std::string& l : Received(run.sim))
        if (l.compare(0, 10, "matrix set") == 0) switches.push_back(l);
    EXPECT_EQ((std::vector<std::string>{ "matrix set CAM-1 RX-B\\r\\n", "matrix set CAM-1 RX-A\\r\\n" }), switches)
        << "the hostile name or the stroke switched a display";
    EXPECT_EQ(0u, CountStartingWith(run.sim, "config set device sinkpower")) << "the name's second line reached the node";
    EXPECT_EQ(run.program.Close(), 0u);
}

// Sixteen locations, two pages, each group with a wall of its own (opening one asks for its
// wall's parameter). A sideways drag of 150 pixels that starts on the second location turns
// to the second page and opens nothing; a click there opens the location clicked.
TEST(PanelsEndToEnd, SidewaysDragFromALocationTurnsThePage) {
    const char node[] = "127.0.2.40";
    viewtest::CInstallation in;
    for (int g = 0; g < 16; ++g) {
        const std::string group = "G" + std::to_string(g), rx = "RX-" + std::to_string(g);
        in.GroupSequence(group, g + 1);
        in.Rx(rx, "", true, group, 1);
        in.Scene("W" + std::to_string(g) + "-One", 1, 1, 1, 1, group, { rx });
    }
    ASSERT_TRUE(WriteConfig(node));
    CProgramRun run;
    START_PROGRAM(run, in.Write(node, false), node);
    ASSERT_TRUE(run.ShowsMain(30000)) << run.program.Windows();
    ASSERT_TRUE(run.ShowsLocations(16)) << "no location list";
    ::Sleep(500);
    const size_t asked = Received(run.sim).size();
    std::vector<HWND> page1 = InsideChildren(run.panel);
    ASSERT_EQ(8u, page1.size());
    const HWND first = FirstLocation(run.panel);
    POINT from = CentreOf(ScreenRect(first));
    from.x += ScreenRect(first).right - ScreenRect(first).left + 25;   // the second location
    ASSERT_TRUE(MouseDrag(from, POINT{ from.x - 150, from.y }, 30, 20));
    EXPECT_TRUE(WaitFor([&] { return CountReceived(run.sim, "matrix get\\r\\n") == 1; }, 5000)) << "the page did not turn";
    std::vector<HWND> page2;
    WaitFor([&] {
        page2 = InsideChildren(run.panel);
        return page2.size() == 8 &&
               std::none_of(page2.begin(), page2.end(), [&](HWND h) { return std::count(page1.begin(), page1.end(), h); });
    }, 5000);
    EXPECT_EQ(8u, page2.size());
    for (HWND h : page2) EXPECT_EQ(page1.end(), std::find(page1.begin(), page1.end(), h)) << "a tile of the first page";
    EXPECT_EQ(asked + 1, Received(run.sim).size());

    // A click on the second page's first location opens G8, and only G8 was ever opened.
    ::Sleep(::GetDoubleClickTime() + 100);
    const HWND g8 = *std::min_element(page2.begin(), page2.end(), [](HWND a, HWND b) {
        const RECT ra = ScreenRect(a), rb = ScreenRect(b);
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    ASSERT_TRUE(ClickCentre(g8));
    EXPECT_TRUE(run.sim.WaitLine("*#1 param get W8 \\r\\n", 15000)) << "the click did not open G8";
    EXPECT_EQ(1u, CountStartingWith(run.sim, "param get")) << "the drag opened a location";
    EXPECT_EQ(run.program.Close(), 0u);
}

// 200 groups (25 pages of locations), 400 transmitters (of which only the last one plays)
// and a group of 60 walls. The operator pages to the last location with TvWallRight and
// clicks it: its own group opens (the node is asked for its 60 walls). Paged to the last
// wall, and the source list paged to its end with VideoListRight, the last transmitter is
// dragged onto the last wall: the node is told that wall's receiver. On every page the
// panel holds the page's tiles inside it.
TEST(PanelsEndToEnd, BigInstallationToItsLastPages) {
    const char node[] = "127.0.2.50";
    viewtest::CInstallation in;
    char name[32];
    for (int g = 0; g < 200; ++g) {
        snprintf(name, sizeof(name), "G%03d", g);
        in.GroupSequence(name, g + 1);
    }
    for (int i = 1; i <= 400; ++i) {
        snprintf(name, sizeof(name), "G%03d", i == 400 ? 199 : (i - 1) % 199);
        const bool last = i == 400;
        in.Tx("TX-" + std::to_string(i), "", last ? "127.0.2.51" : "127.0.2.52", last, name, i, last ? "#D8A03B" : "#808080");
    }
    std::string walls = "param get";
    for (int w = 1; w <= 60; ++w) {
        const std::string rx = "RX-W" + std::to_string(w), wall = "W" + std::to_string(w);
        in.Rx(rx, "", true, "G199", 1);
        in.Scene(wall + "-One", 1, 1, w, 1, "G199", { rx });
        in.Param(wall, "One");
        walls += " " + wall;
    }
    walls += " \\r\\n";
    ASSERT_TRUE(WriteConfig(node));
    CProgramRun run;
    START_PROGRAM(run, in.Write(node), node);
    ASSERT_TRUE(run.ShowsMain(30000)) << run.program.Windows();
    ASSERT_TRUE(run.ShowsLocations(200, 40000)) << "no location list of 200 groups";
    ::Sleep(500);
    const HWND wallRight = ::GetDlgItem(run.main, 1011), listRight = ::GetDlgItem(run.main, 1016);
    ASSERT_TRUE(wallRight && listRight);

    // The location list to its last page, one click of TvWallRight a page.
    ASSERT_EQ(8u, InsideChildren(run.panel).size());
    for (int page = 1; page < 25; ++page) {
        SCOPED_TRACE("location page " + std::to_string(page));
        ASSERT_TRUE(ClickCentre(wallRight));
        ASSERT_TRUE(WaitFor([&] { return CountReceived(run.sim, "matrix get\\r\\n") == static_cast<size_t>(page); }, 5000));
        EXPECT_EQ(8u, InsideChildren(run.panel).size());
    }
    EXPECT_FALSE(::IsWindowVisible(wallRight)) << "nothing lies right of the last page";
    std::vector<HWND> last = InsideChildren(run.panel);
    ASSERT_EQ(8u, last.size());
    const HWND lastTile = *std::max_element(last.begin(), last.end(), [](HWND a, HWND b) {
        const RECT ra = ScreenRect(a), rb = ScreenRect(b);
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    ::Sleep(::GetDoubleClickTime() + 100);
    ASSERT_TRUE(ClickCentre(lastTile));
    ASSERT_TRUE(run.sim.WaitLine("*#1 " + walls, 10000)) << "the last location did not open G199";

    // The group's 60 walls, one a page, to the last. Each wall's layout, reported by the
    // node, is set and its switching asked for first.
    ASSERT_TRUE(WaitFor([&] { return CountStartingWith(run.sim, "param set") == 60; }, 15000)) << "the walls got no layouts";
    // The last layout's switching asked for: the 24 location pages, the group's opening and
    // one a wall.
    const size_t gets = 24 + 1 + 60;
    ASSERT_TRUE(WaitFor([&] { return CountReceived(run.sim, "matrix get\\r\\n") == gets; }, 15000))
        << "the walls' switching was not asked for";
    for (int page = 1; page < 60; ++page) {
        SCOPED_TRACE("wall page " + std::to_string(page));
        ASSERT_TRUE(ClickCentre(wallRight));
        ASSERT_TRUE(WaitFor([&] { return CountReceived(run.sim, "matrix get\\r\\n") == gets + page; }, 5000));
        EXPECT_EQ(2u, InsideChildren(run.panel).size()) << "one wall and its information panel";
    }
    std::vector<HWND> shown = InsideChildren(run.panel);
    ASSERT_EQ(2u, shown.size());
    const HWND wall = ScreenRect(shown[0]).right - ScreenRect(shown[0]).left > ScreenRect(shown[1]).right - ScreenRect(shown[1]).left
                          ? shown[0]
                          : shown[1];

    // The source list to its end: its last tile shows the last transmitter.
    HWND list = FindSourceList(run.main);
    ASSERT_TRUE(list);
    for (int page = 1; ::IsWindowVisible(listRight) && page < 80; ++page) {
        const std::vector<HWND> before = InsideChildren(list);
        ASSERT_TRUE(ClickCentre(listRight));
        ASSERT_TRUE(WaitFor([&] { return InsideChildren(list) != before; }, 5000)) << "source page " << page;
    }
    EXPECT_FALSE(::IsWindowVisible(listRight));
    std::vector<HWND> sources = InsideChildren(list);
    ASSERT_FALSE(sources.empty());
    const HWND lastSource = *std::max_element(sources.begin(), sources.end(),
                                              [](HWND a, HWND b) { return ScreenRect(a).left < ScreenRect(b).left; });
    const RECT lastRect = ScreenRect(lastSource);
    // Dragged onto the last wall, again until its stream shows frames: the node is told the
    // last transmitter and the last wall's receiver, so the tile drawn there was the one
    // dragged and the wall drawn there the one dropped on.
    bool switched = false;
    for (int attempt = 0; attempt < 15 && !switched; ++attempt) {
        ::Sleep(::GetDoubleClickTime() + 100);
        ASSERT_TRUE(MouseDrag(CentreOf(lastRect), CentreOf(ScreenRect(wall)), 20, 25));
        switched = run.sim.WaitLine("*#1 matrix set TX-400 RX-W60 \\r\\n", 3000);
    }
    EXPECT_TRUE(switched) << "the drop did not switch the last wall";
    EXPECT_EQ(1u, CountStartingWith(run.sim, "matrix set"));
    EXPECT_EQ(run.program.Close(), 0u);
}
