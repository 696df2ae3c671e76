// The settings in the real program against the simulated installation, with an operator's
// real mouse and keyboard on a display of this test's own: from the connection warning to
// another node, and switching off a group and a transmitter while connected.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include "framework/Image.h"
#include "tests/support/ClientProgram.h"
#include "tests/support/Keyboard.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/support/Wait.h"
#include "tests/ui/PrivilegedPort.h"
#include "tests/ui/ViewsScenario.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace clienttest;
using namespace testsupport;

namespace {

const char kNoNodeAddress[] = "127.0.0.207";
const char kNodeAddress[] = "127.0.0.208";
// The sample installation's transmitters, on 127.0.0.209 to .214 (they do not stream here).
const int kFirstTransmitter = 209;
const char kPassword[] = "e2e-Secret";
// The installation whose groups and transmitters are switched off, its node and streams
// on addresses of their own.
const char kListsNode[] = "127.0.0.224";
const Rgb kT1 = { 0x2B, 0xB3, 0xA6 }, kT2 = { 0x3B, 0x7D, 0xD8 }, kT3 = { 0xD8, 0xA0, 0x3B };

// Three groups in this order, each with its own one-screen wall (North Hall: NorthWall),
// and one streaming transmitter in each.
viewtest::CInstallation ThreeGroups() {
    viewtest::CInstallation in;
    const struct {
        const char *group, *wall, *rx, *tx, *alias, *ip, *colour;
    } halls[] = { { "North Hall", "NorthWall", "RN", "T1", "Cam North", "127.0.0.225", "#2BB3A6" },
                  { "South Hall", "SouthWall", "RS", "T2", "Cam South", "127.0.0.226", "#3B7DD8" },
                  { "West Hall", "WestWall", "RW", "T3", "Cam West", "127.0.0.227", "#D8A03B" } };
    int sequence = 0;
    for (const auto& h : halls) {
        in.GroupSequence(h.group, ++sequence);
        in.Tx(h.tx, h.alias, h.ip, true, h.group, sequence, h.colour);
        in.Rx(h.rx, "", true, h.group, 1);
        in.Scene(std::string(h.wall) + "-Single", 1, 1, 1, 1, h.group, { h.rx });
        in.Param(h.wall, "Single");
        in.Show(h.rx, h.tx);
    }
    return in;
}

// An ASCII constant as the text to type.
std::wstring Wide(const char* text) { return std::wstring(text, text + strlen(text)); }

// How many pixels of the screen rectangle, every other one in each direction, show the
// transmitter's picture.
int Shows(const RECT& r, const Rgb& picture) { return PicturePixels(ScreenGrab(r), picture, 2); }

// The child dialog of the tab control that holds the control of that id.
HWND PageWith(HWND settings, int id) {
    HWND tab = ::GetDlgItem(settings, 1003);
    for (HWND page = ::GetWindow(tab, GW_CHILD); page; page = ::GetWindow(page, GW_HWNDNEXT))
        if (::GetDlgItem(page, id)) return page;
    return nullptr;
}

// A click on a tab of the settings dialog. The tabs sit at the tab control's top left,
// "Connection" first (about 100 pixels wide), then "Advanced".
void ClickTab(HWND settings, int index) {
    RECT t = ScreenRect(::GetDlgItem(settings, 1003));
    MouseClick(t.left + (index == 0 ? 50 : 150), t.top + 14);
}

int CurrentTab(HWND settings) { return static_cast<int>(::SendMessageW(::GetDlgItem(settings, 1003), TCM_GETCURSEL, 0, 0)); }

// The advanced tab asks for the password: a wrong one is refused with its message and the
// connection tab comes back; the right one opens the page.
void UnlockAdvanced(CClientProgram& program, HWND settings) {
    ClickTab(settings, 1);
    HWND ask = program.Find(L"", 10000, 1048);
    ASSERT_TRUE(ask) << "no password question";
    TypeText(L"wrong");
    PressKey(VK_RETURN);
    HWND box = program.Find(L"Notice", 10000);
    ASSERT_TRUE(box) << "no message for the wrong password";
    EXPECT_EQ(TextOf(::GetDlgItem(box, 0xFFFF)), L"The password is wrong.");
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(box); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return CurrentTab(settings) == 0; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(PageWith(settings, 1005)) != FALSE; }, 5000))
        << "the connection page is back";

    // Not so soon after the first click on the same spot that the two make a double click,
    // which the tab control does not take as a click.
    ::Sleep(::GetDoubleClickTime() + 100);
    ClickTab(settings, 1);
    ask = program.Find(L"", 10000, 1048);
    ASSERT_TRUE(ask) << "no password question the second time";
    TypeText(Wide(kPassword));
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return CurrentTab(settings) == 1; }, 5000));
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(PageWith(settings, 1042)) != FALSE; }, 5000))
        << "the advanced page did not open";
}

}  // namespace

// No node at the configured address: "Change Settings" in the warning (clicked) opens the
// settings. The advanced tab asks for the password: a wrong one is refused with its message
// and the connection tab comes back; the right one opens the page. On the connection page
// the operator types the address of a node that runs and clicks Connect: the settings
// close, the program connects there and the configuration keeps the new address.
TEST(SettingsEndToEnd, FromTheWarningToAnotherNode) {
    ASSERT_TRUE(WriteConfig(kNoNodeAddress, std::string("<Psw>") + kPassword + "</Psw>"));
    CProgramRun run;
    START_PROGRAM(run, SampleScenario(kNodeAddress, kFirstTransmitter, false), kNodeAddress);
    HWND warning = run.program.Find(L"Warning", 30000);
    ASSERT_TRUE(warning) << "no connection warning";
    HWND change = ::GetDlgItem(warning, 1013);
    EXPECT_EQ(TextOf(change), L"Change Settings");
    ASSERT_TRUE(ClickUntilGone(warning, change)) << "the warning took no click";
    HWND settings = run.program.Find(L"Settings", 10000, 1003);
    ASSERT_TRUE(settings) << "the settings did not open";
    HWND tab = ::GetDlgItem(settings, 1003);
    // The configuration named no block for its address, so one was added, with the
    // environment switch on: four tabs.
    EXPECT_EQ(::SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 4);

    UnlockAdvanced(run.program, settings);
    if (HasFatalFailure()) return;

    // Back to the connection page, a new address typed over the old one, Connect.
    ClickTab(settings, 0);
    HWND conn = PageWith(settings, 1005);
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(conn) != FALSE; }, 5000));
    HWND edit = ::GetDlgItem(conn, 1005);
    ClickCentre(edit);
    PressKey(VK_END);
    for (int i = 0; i < 16; ++i) PressKey(VK_BACK);
    ASSERT_TRUE(WaitFor([&] { return TextOf(edit).empty(); }, 5000)) << "left: " << testing::PrintToString(TextOf(edit));
    TypeText(Wide(kNodeAddress));
    ASSERT_TRUE(WaitFor([&] { return TextOf(edit) == L"127.0.0.208"; }, 5000)) << "typed: " << testing::PrintToString(TextOf(edit));
    ClickCentre(::GetDlgItem(conn, 1006));
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(settings); }, 10000)) << "Connect did not close the settings";
    EXPECT_TRUE(run.sim.WaitLine("*config get devicejsonstring", 20000)) << "the program did not connect to the new node";
    EXPECT_NE(ReadConfig().find("<IP>127.0.0.208</IP>"), std::string::npos);
    EXPECT_EQ(run.program.Close(), 0u);
}

namespace {

// The check box of the advanced page with this text.
HWND BoxLabelled(HWND page, const wchar_t* label) {
    for (HWND c = ::GetWindow(page, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(c);
        if (id >= 1500 && id < 1600 && TextOf(c) == label) return c;
    }
    return nullptr;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// One notch of the wheel down; true once the box has moved with the page, false when the
// page did not move (it is at its end, or the turn was not taken).
bool WheelDown(HWND box) {
    const LONG before = ScreenRect(box).top;
    return MouseWheel(-WHEEL_DELTA) && WaitFor([&] { return ScreenRect(box).top != before; }, 3000);
}

// The dark pixels of a check box's glyph, at the left end of the box: the tick's.
int TickInk(HWND box) {
    RECT r = ScreenRect(box);
    r.right = r.left + 16;
    return ScreenGrab(r).Count([](const Rgb& c) { return c.r < 60 && c.g < 60 && c.b < 60; });
}

}  // namespace

// Connected, with the location view shown: the operator clicks Setting, gets through the
// password question (a wrong password first), unticks a group and a transmitter on the
// advanced page and closes the settings (Alt+F4). The source list is rebuilt
// without the transmitter and the location view without the group, and the configuration
// keeps both, each name followed by ",".
TEST(SettingsEndToEnd, SwitchingOffAGroupAndATransmitter) {
    CGdiplusSession gdiplus;
    ASSERT_TRUE(WriteConfig(kListsNode, std::string("<Psw>") + kPassword + "</Psw>"));
    CProgramRun run;
    START_PROGRAM(run, ThreeGroups().Write(kListsNode), kListsNode);
    ASSERT_TRUE(run.ShowsMain());
    ASSERT_TRUE(run.ShowsLocations(3)) << "no location view of the three groups";
    // The source list: the child of the main window under the first tile, one tile each.
    HWND list = nullptr;
    for (HWND c : VisibleChildren(run.main)) {
        const RECT r = ScreenRect(c);
        if (c != run.panel && ::PtInRect(&r, CentreOf(SourceTile(0))) && !VisibleChildren(c).empty()) list = c;
    }
    ASSERT_TRUE(list) << "no source list";
    EXPECT_TRUE(WaitFor([] { return SourceTilesShow({ { 0, kT1 }, { 1, kT2 }, { 2, kT3 } }, 2, 200); }, 15000))
        << "the source tiles do not show their transmitters";
    EXPECT_EQ(VisibleChildren(list).size(), 3u);

    ClickCentre(::GetDlgItem(run.main, 1003));   // Setting
    HWND settings = run.program.Find(L"Settings", 10000, 1003);
    ASSERT_TRUE(settings) << "the settings did not open";
    UnlockAdvanced(run.program, settings);
    if (HasFatalFailure()) return;

    // The group list first, then the transmitters by their aliases; both lie below the
    // page's visible part, which the wheel scrolls.
    HWND page = PageWith(settings, 1042);
    HWND group = BoxLabelled(page, L"North Hall");
    HWND tx = BoxLabelled(page, L"Cam South");
    ASSERT_TRUE(group && tx) << "no check boxes for the group or the transmitter";
    for (const wchar_t* label : { L"South Hall", L"West Hall", L"Cam North", L"Cam West" })
        EXPECT_TRUE(BoxLabelled(page, label)) << "no check box " << testing::PrintToString(std::wstring(label));
    const auto inView = [&] { return Inside(ScreenRect(group), ScreenRect(page)) && Inside(ScreenRect(tx), ScreenRect(page)); };
    const POINT over = CentreOf(page);
    ASSERT_TRUE(MouseMoveTo(over.x, over.y));
    for (int i = 0; i < 20 && !inView() && WheelDown(group); ++i) {
    }
    ASSERT_TRUE(inView()) << "the boxes cannot be scrolled into view";
    for (HWND box : { group, tx }) {
        EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
        ASSERT_TRUE(ClickCentre(box));
        EXPECT_TRUE(WaitFor([&] { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }, 3000))
            << "the click did not untick " << testing::PrintToString(TextOf(box));
    }
    // What the operator sees: the two boxes drawn without their ticks, their neighbours in
    // the same rows with theirs.
    HWND southHall = BoxLabelled(page, L"South Hall"), camNorth = BoxLabelled(page, L"Cam North");
    ASSERT_TRUE(southHall && camNorth);
    EXPECT_TRUE(WaitFor([&] {
        return TickInk(group) + 5 < TickInk(southHall) && TickInk(tx) + 5 < TickInk(camNorth);
    }, 5000)) << "ticks shown: North Hall " << TickInk(group) << ", South Hall " << TickInk(southHall) << ", Cam South "
              << TickInk(tx) << ", Cam North " << TickInk(camNorth);
    EXPECT_TRUE(SaveScreenPng(ScreenshotPath(L"settings-e2e-advanced-lists.png")));
    EXPECT_EQ(ReadConfig().find("North Hall,"), std::string::npos) << "stored before the settings closed";

    ASSERT_EQ(::GetForegroundWindow(), settings);
    // Alt+F4: how an operator closes the active window when its caption is not on the
    // screen (under Xvfb no window manager draws one).
    PressKeyWith(VK_MENU, VK_F4);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(settings); }, 5000)) << "Alt+F4 did not close the settings";

    // The source list without Cam South: Cam West moves up to its place.
    EXPECT_TRUE(WaitFor([&] { return VisibleChildren(list).size() == 2; }, 10000))
        << VisibleChildren(list).size() << " source tiles";
    EXPECT_TRUE(WaitFor([] { return SourceTilesShow({ { 0, kT1 }, { 1, kT3 } }, 2, 200); }, 15000))
        << "the other transmitters are not shown in order";
    const RECT band = { SourceTile(0).left, SourceTile(0).top, SourceTile(2).right, SourceTile(0).bottom };
    EXPECT_LT(Shows(band, kT2), 20) << "Cam South is still shown";
    // The location view without North Hall: its first tile is South Hall's.
    ASSERT_TRUE(WaitFor([&] { return VisibleChildren(run.panel).size() == 2; }, 10000))
        << VisibleChildren(run.panel).size() << " location tiles";
    ClickCentre(FirstLocation(run.panel));
    EXPECT_TRUE(run.sim.WaitLine("*param get SouthWall \\r\\n", 8000)) << "the first location is not South Hall";
    EXPECT_EQ(CountReceived(run.sim, "param get NorthWall \\r\\n"), 0u);

    const std::string config = ReadConfig();
    EXPECT_NE(config.find("<Group>North Hall,</Group>"), std::string::npos) << config;
    EXPECT_NE(config.find("<TX>T2,</TX>"), std::string::npos) << config;
    // All of it over the one link the program made at its start.
    EXPECT_EQ(run.sim.CountLines("open "), 1u);
    EXPECT_EQ(run.sim.CountLines("closed "), 0u);
    if (HasFailure())
        for (const std::string& l : run.sim.Lines())
            if (l.compare(0, 3, "rx ") != 0) std::printf("node: %s\n", l.c_str());
    EXPECT_EQ(run.program.Close(), 0u);
}
