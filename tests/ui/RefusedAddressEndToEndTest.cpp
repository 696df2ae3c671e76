// The real program against the simulated installation, operated with the real mouse and
// keyboard on a display of its own: a mistyped address refused on the connection page
// leaves the views, the link and the configuration as they were.
#include <gtest/gtest.h>
#include <windows.h>
#include "framework/Image.h"
#include "tests/support/ClientProgram.h"
#include "tests/support/Keyboard.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/support/Wait.h"
#include "tests/ui/ViewsStayKit.h"
#include <string>

using namespace clienttest;
using namespace testsupport;
using namespace viewsstay;

namespace {

const char kNode[] = "127.0.1.60";

}  // namespace

// Connected, with the location list and the playing sources on the screen: on the
// connection page the operator types "1.2.3" and clicks Connect, closes the error box and
// then the settings. The screen is as it was (the location, the pictures, no new link), the
// configuration file is unchanged, and the location still opens its group.
TEST(RefusedAddressEndToEnd, RefusedAddress_LeavesViewsAndConfiguration) {
    CGdiplusSession gdiplus;
    CProgramRun run;
    START_PLAYING(run, kNode);
    const std::string before = ReadConfig();

    ClickCentre(::GetDlgItem(run.main, 1003));   // Setting
    HWND settings = run.program.Find(L"Settings", 10000, 1003);
    ASSERT_TRUE(settings) << "the settings did not open";
    HWND conn = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        HWND tab = ::GetDlgItem(settings, 1003);
        for (HWND page = ::GetWindow(tab, GW_CHILD); page; page = ::GetWindow(page, GW_HWNDNEXT))
            if (::GetDlgItem(page, 1005) && ::IsWindowVisible(page)) conn = page;
        return conn != nullptr;
    }, 5000)) << "no connection page";
    HWND edit = ::GetDlgItem(conn, 1005);
    ClickCentre(edit);
    PressKey(VK_END);
    for (int i = 0; i < 16; ++i) PressKey(VK_BACK);
    ASSERT_TRUE(WaitFor([&] { return TextOf(edit).empty(); }, 5000)) << "left: " << testing::PrintToString(TextOf(edit));
    TypeText(L"1.2.3");
    ASSERT_TRUE(WaitFor([&] { return TextOf(edit) == L"1.2.3"; }, 5000)) << "typed: " << testing::PrintToString(TextOf(edit));
    ClickCentre(::GetDlgItem(conn, 1006));   // Connect

    ASSERT_TRUE(Answer(run.program, L"Error", L"The IP address is not valid. Enter an address such as 192.168.1.10.", IDOK))
        << "no message for the refused address, or it did not close";
    ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == settings; }, 5000));
    PressKeyWith(VK_MENU, VK_F4);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(settings); }, 5000)) << "Alt+F4 did not close the settings";

    EXPECT_EQ(VisibleChildren(run.panel).size(), 1u) << "the location list was emptied";
    EXPECT_TRUE(::IsWindowVisible(run.panel));
    EXPECT_TRUE(WaitFor(SourcesPlay, 5000)) << "the sources stopped playing";
    EXPECT_EQ(ReadConfig(), before) << "the refused address stored something";
    EXPECT_EQ(run.sim.CountLines("open "), 1u) << "the link was made again";
    EXPECT_EQ(run.sim.CountLines("closed "), 0u);
    EXPECT_TRUE(OpensItsGroup(run.sim, run.panel)) << "the location tile does not open its group";
    if (HasFailure()) {
        DumpNode(run.sim);
        SaveScreenPng(ScreenshotPath(L"views-stay-e2e-failed.png"));
    }
    EXPECT_EQ(run.program.Close(), 0u);
}
