// The real program against the simulated installation, operated with the real mouse on a
// display of its own: a quick preset's replies that come after the operator went Back leave
// the location list as it is.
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

const char kNode[] = "127.0.1.50";

}  // namespace

// A preset saved and then applied in the group view; the operator goes Back before the
// node's replies to it come (the node holds them 2.5 s). When they come, the location list
// stays as it is (no group view of no name over an empty panel, no group buttons) and its
// tile still opens the group.
TEST(PresetBackEndToEnd, PresetReplyAfterBack_LeavesTheLocationList) {
    CGdiplusSession gdiplus;
    CProgramRun run;
    START_PLAYING(run, kNode);
    ASSERT_TRUE(OpensItsGroup(run.sim, run.panel));
    HWND back = ::GetDlgItem(run.main, 1001);
    ASSERT_TRUE(WaitFor([&] {
        HWND wall = FindWall(run.panel);
        return wall && VisibleChildren(wall).size() == 2 && ::IsWindowVisible(back);
    }, 15000)) << "the group view did not show its report";

    // Saved into slot 1 through the slot dialog.
    ClickCentre(::GetDlgItem(run.main, 1037));
    HWND slots = run.program.Find([](HWND w) { return ::GetDlgItem(w, 1030) && ::GetDlgItem(w, 1033) && TextOf(w).empty(); }, 10000);
    ASSERT_TRUE(slots) << "no slot dialog";
    ASSERT_TRUE(ClickUntilGone(slots, ::GetDlgItem(slots, 1030)));
    HWND preset1 = ::GetDlgItem(run.main, 1032);
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowEnabled(preset1) != FALSE; }, 8000)) << "Preset 1 was not saved";

    // Applied, and Back at once while the node holds its replies.
    ASSERT_TRUE(run.sim.Control("set replyDelayMs 2500"));
    const size_t heldBefore = run.sim.CountLines("*scene connect ok");
    ASSERT_TRUE(ClickCentre(preset1));
    ASSERT_TRUE(AnswerNotice(run.program, L"Apply Preset 1 to this group now?", IDOK));
    ASSERT_TRUE(ClickCentre(back));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(back) && VisibleChildren(run.panel).size() == 1; }, 8000))
        << "Back did not return to the location list";
    ASSERT_TRUE(WaitFor([&] { return run.sim.CountLines("*scene connect ok") > heldBefore; }, 10000))
        << "the node did not answer the preset";
    ASSERT_TRUE(run.sim.Control("set replyDelayMs 0"));

    // The replies are in: the location list is still what the operator sees and uses.
    EXPECT_FALSE(::IsWindowVisible(back)) << "a group view's Back over the location list";
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(run.main, 1037))) << "a group view's Preset over the location list";
    EXPECT_EQ(VisibleChildren(run.panel).size(), 1u) << "the location tile is gone";
    EXPECT_TRUE(OpensItsGroup(run.sim, run.panel)) << "the location tile does not open its group";
    if (HasFailure()) {
        DumpNode(run.sim);
        SaveScreenPng(ScreenshotPath(L"views-stay-e2e-failed.png"));
    }
    EXPECT_EQ(run.program.Close(), 0u);
}

