// The real program against the simulated installation, operated with the real mouse on a
// display of its own: a quick preset saved in a group view through the slot dialog, the
// switching changed by dragging a source onto the wall, the preset applied after its
// question (the node receives the stored line and the view comes back as the preset had
// it), display power on and off after their questions, and the full-screen source view.
// The screen is saved at each view into the screenshot folder.
#include <gtest/gtest.h>
#include <windows.h>
#include "framework/Image.h"
#include "tests/support/ClientProgram.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/support/Wait.h"
#include "tests/ui/ViewsStayKit.h"
#include <string>
#include <vector>

using namespace clienttest;
using namespace testsupport;
using namespace viewsstay;

namespace {

const char kNode[] = "127.0.0.200";
const char kFixtureText[] = "scene connect Wall1-Quad T1 null T2 T1;param set Wall1 Quad;matrix set T3 R9,";

// Fixture Group: the wall Wall1 (2x2) showing T1, nothing, T2 and T1, and the display R9
// showing T3; the three transmitters stream on addresses of this test's own (.201 to .203).
viewtest::CInstallation Installation() {
    return WallAndDesk(kNode, "Fixture Group", 3, { { "Q1", "T1" }, { "Q3", "T2" }, { "Q4", "T1" }, { "R9", "T3" } });
}

// The screen as "preset-e2e-<name>.png" in the screenshot folder, for a person to look at.
void SaveScreen(const wchar_t* name) {
    EXPECT_TRUE(SaveScreenPng(ScreenshotPath((std::wstring(L"preset-e2e-") + name + L".png").c_str()))) << "no screenshot";
}

// The quarter of the wall tile's rectangle that is cell (row, col).
RECT Cell(HWND wall, int row, int col) {
    RECT w = ScreenRect(wall);
    const int cw = (w.right - w.left) / 2, ch = (w.bottom - w.top) / 2;
    return { w.left + col * cw + 6, w.top + row * ch + 6, w.left + (col + 1) * cw - 16, w.top + (row + 1) * ch - 16 };
}

}  // namespace

TEST(PresetEndToEnd, SaveChangeApplyPowerAndFullScreen) {
    CGdiplusSession gdiplus;   // for the screenshots
    ASSERT_TRUE(WriteConfig(kNode));
    CProgramRun run;
    START_PROGRAM(run, Installation().Write(kNode), kNode);
    ASSERT_TRUE(run.ShowsMain());
    ASSERT_TRUE(run.ShowsLocations(1)) << "no location list";
    // The three source tiles play; the operator opens the one location.
    const RECT tile3 = SourceTile(2);
    EXPECT_TRUE(WaitFor([&] { return Shows(tile3, kT3) > 150; }, 15000)) << "the source tiles show no picture";
    ASSERT_TRUE(ClickCentre(VisibleChildren(run.panel)[0]));
    HWND wall = WaitForWall(run.panel, 3, 15000);
    ASSERT_TRUE(wall) << "the group view did not show its report";
    // The cells with a source show it once their previews have drawn; only then does the
    // second cell's emptiness mean anything.
    EXPECT_TRUE(WaitFor([&] {
        return Shows(Cell(wall, 0, 0), kT1) > 100 && Shows(Cell(wall, 1, 0), kT2) > 100 && Shows(Cell(wall, 1, 1), kT1) > 100;
    }, 10000)) << "the wall's cells do not show their sources";
    EXPECT_GT(Shows(Cell(wall, 0, 0), kT1), 100);
    EXPECT_LT(Shows(Cell(wall, 0, 1), kT3), 20) << "the second cell shows nothing yet";
    SaveScreen(L"group-view");

    // Save: the Preset button, then slot 2 of the slot dialog.
    EXPECT_TRUE(WaitFor([&] { return ReportsAnswered(run.sim); }, 5000));
    ASSERT_TRUE(ClickCentre(::GetDlgItem(run.main, 1037)));
    HWND slots = run.program.Find([](HWND w) { return ::GetDlgItem(w, 1031) && ::GetDlgItem(w, 1033) && TextOf(w).empty(); }, 10000);
    ASSERT_TRUE(slots) << "no slot dialog";
    EXPECT_EQ(TextOf(::GetDlgItem(slots, 1031)), L"Preset 2");
    SaveScreen(L"save-preset");
    // The dialog is another program's window, just shown: a click that came before it was
    // on the screen is given again until the dialog takes it and closes.
    ASSERT_TRUE(ClickUntilGone(slots, ::GetDlgItem(slots, 1031))) << "the slot dialog took no click";
    const std::string item = std::string("PresetName=\"preset2Fixture Group\" Value=\"") + kFixtureText + "\"";
    EXPECT_TRUE(WaitFor([&] { return ReadConfig().find(item) != std::string::npos; }, 8000))
        << ReadConfig();
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(run.main, 1033))) << "Preset 2 is usable now";
    ::Sleep(500);
    SaveScreen(L"group-view-saved");

    // The operator puts T3 on the wall's empty cell by dragging its source tile there.
    const RECT target = Cell(wall, 0, 1);
    ASSERT_TRUE(MouseDrag(CentreOf(tile3), CentreOf(target), 20, 30));
    EXPECT_TRUE(WaitFor([&] { return CountReceived(run.sim, "matrix set T3 Q2 \\r\\n") == 1; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return Shows(target, kT3) > 100; }, 5000)) << "the dropped source does not show";

    // Apply Preset 2 after its question: the node gets the stored line, the view is built
    // again and shows the switching of the preset: the second cell empty again.
    const size_t before = Received(run.sim).size();
    EXPECT_TRUE(WaitFor([&] { return ReportsAnswered(run.sim); }, 5000));
    ASSERT_TRUE(ClickCentre(::GetDlgItem(run.main, 1033)));
    ASSERT_TRUE(AnswerNotice(run.program, L"Apply Preset 2 to this group now?", IDOK));
    EXPECT_TRUE(WaitFor([&] { return CountReceived(run.sim, "param get Wall1 \\r\\n") == 2; }, 8000)) << "the view was not rebuilt";
    std::vector<std::string> asked = Received(run.sim);
    ASSERT_GT(asked.size(), before);
    EXPECT_EQ(asked[before], std::string(kFixtureText) + "\\r\\n");
    wall = WaitForWall(run.panel, 3, 10000);
    ASSERT_TRUE(wall) << "the view did not come back";
    // The rebuilt view once its previews have drawn: the preset's sources on their cells,
    // and the second cell empty again.
    EXPECT_TRUE(WaitFor([&] {
        return Shows(Cell(wall, 0, 0), kT1) > 100 && Shows(Cell(wall, 1, 0), kT2) > 100 && Shows(Cell(wall, 1, 1), kT1) > 100 &&
               Shows(Cell(wall, 0, 1), kT3) < 20;
    }, 10000)) << "the rebuilt view does not show the preset's switching";
    EXPECT_GT(Shows(Cell(wall, 0, 0), kT1), 100);
    EXPECT_LT(Shows(Cell(wall, 0, 1), kT3), 20) << "the second cell still shows T3";
    EXPECT_GT(Shows(Cell(wall, 1, 0), kT2), 100);
    EXPECT_GT(Shows(Cell(wall, 1, 1), kT1), 100);

    // Display power, each after its question, for the group view's receivers.
    EXPECT_TRUE(WaitFor([&] { return ReportsAnswered(run.sim); }, 5000));
    ASSERT_TRUE(ClickCentre(::GetDlgItem(run.main, 1035)));
    ASSERT_TRUE(AnswerNotice(run.program, L"Turn on all displays of Fixture Group?", IDOK));
    EXPECT_TRUE(WaitFor([&] { return CountReceived(run.sim, "config set device sinkpower on Q1 Q2 Q3 Q4 R9\\r\\n") == 1; }, 5000));
    ASSERT_TRUE(ClickCentre(::GetDlgItem(run.main, 1036)));
    ASSERT_TRUE(AnswerNotice(run.program, L"Turn off all displays of Fixture Group?", IDOK));
    EXPECT_TRUE(WaitFor([&] { return CountReceived(run.sim, "config set device sinkpower off Q1 Q2 Q3 Q4 R9\\r\\n") == 1; }, 5000));
    EXPECT_TRUE(run.sim.Control("state"));
    EXPECT_TRUE(WaitFor([&] { return run.sim.CountLines("state power Q1 off") == 1; }, 3000));

    // Back to the locations, then the full-screen source view: the sources play large.
    ASSERT_TRUE(ClickCentre(::GetDlgItem(run.main, 1001)));
    EXPECT_TRUE(WaitFor([&] { return VisibleChildren(run.panel).size() == 1; }, 8000));
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(::GetDlgItem(run.main, 1051)) != FALSE; }, 8000)) << "no full-screen button";
    ASSERT_TRUE(ClickCentre(::GetDlgItem(run.main, 1051)));
    EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(run.panel); }, 8000));
    EXPECT_TRUE(WaitFor([&] { return Shows(RECT{ 165, 75, 1755, 949 }, kT2) > 400; }, 15000)) << "no large previews";
    SaveScreen(L"full-screen");
    ASSERT_TRUE(ClickCentre(::GetDlgItem(run.main, 1001)));
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(run.panel) && Shows(tile3, kT3) > 150; }, 15000));
    EXPECT_EQ(run.program.Close(), 0u);
}
