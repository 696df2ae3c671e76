// The two one-shot flags of the quick presets in the real main window against the simulated
// installation, with the real mouse on the real buttons: a flag is set only when the link
// took its request, and a reply that comes after the view it was asked in is gone (Back,
// another group) or over a link that was lost since rebuilds no view and opens no slot
// dialog. The node holds its replies back where a test needs time to act before they come.
#include "tests/ui/ButtonsFlow.h"
#include "app/Helpers.h"
#include "ui/LocationDlg.h"

using namespace buttontest;

namespace {

const char kNode[] = "127.0.1.10";
const wchar_t kFixture[] = L"Fixture Group";
const wchar_t kOther[] = L"Other Group";

// Fixture Group: the wall Wall1 (2x2), the wall Wall2 (1x2) and the display R9, over more
// than one page; Other Group: the display R5. The transmitters stream nothing.
viewtest::CInstallation Installation() {
    viewtest::CInstallation in;
    in.GroupSequence("Fixture Group", 1);
    in.GroupSequence("Other Group", 2);
    in.Tx("T1", "", "127.0.1.11", false, "Fixture Group", 1);
    in.Tx("T2", "", "127.0.1.12", false, "Fixture Group", 2);
    for (const char* rx : { "Q1", "Q2", "Q3", "Q4", "Q5", "Q6" }) in.Rx(rx, "", true, "Fixture Group", 1);
    in.Rx("R9", "", true, "Fixture Group", 5);
    in.Scene("Wall1-Quad", 2, 2, 1, 1, "Fixture Group", { "Q1", "Q2", "Q3", "Q4" });
    in.Scene("Wall2-Pair", 1, 2, 2, 1, "Fixture Group", { "Q5", "Q6" });
    in.Param("Wall1", "Quad");
    in.Param("Wall2", "Pair");
    in.Show("Q1", "T1");
    in.Show("R9", "T2");
    in.Rx("R5", "", true, "Other Group", 1);
    in.Show("R5", "T1");
    return in;
}

// The main window, counting the node's set replies and switching reports it has handled.
class CCountingMain : public CMainDlg {
public:
    int setReplies = 0;
    int reports = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        const LRESULT r = CMainDlg::WindowProc(message, wParam, lParam);
        if (message == WM_MATRIX_SET_REPLY || message == WM_PARAM_SET_REPLY) ++setReplies;
        if (message == WM_MATRIX_INFO) ++reports;
        return r;
    }
};

class PresetFlags : public ButtonsFixture {
protected:
    PresetFlags() : ButtonsFixture(kNode) {}
};

// Opens the location tile of that place with the real mouse; true once the group's view
// has laid its switching report on.
bool OpenByClick(CPexoraDlg& dlg, size_t tile, const wchar_t* group) {
    if (dlg.m_displayPanel.m_tiles.size() <= tile) return false;
    theApp.m_bCellClickReady = 0;
    testsupport::ClickCentre(*dlg.m_displayPanel.m_tiles[tile]);
    return uitest::PumpUntil([&] {
        return dlg.m_displayPanel.m_nMode == 4 && dlg.m_displayPanel.m_strGroupName == group &&
               theApp.m_bCellClickReady == 1;
    }, 15000);
}

// The location list as it must stay: one location tile per group, none of the group view's
// buttons, no flag waiting.
void ExpectLocationList(CPexoraDlg& dlg, size_t locations) {
    EXPECT_EQ(dlg.m_displayPanel.m_nMode, 1);
    EXPECT_EQ(dlg.m_displayPanel.m_strGroupName, L"");
    EXPECT_EQ(dlg.m_displayPanel.m_tiles.size(), locations);
    for (CTVWallDlg* tile : dlg.m_displayPanel.m_tiles) EXPECT_TRUE(dynamic_cast<CLocationDlg*>(tile) != nullptr);
    for (CPngButton* b : { &dlg.m_btnBack, &dlg.m_btnPreset, &dlg.m_btnPreset1 })
        EXPECT_FALSE(b->IsWindowVisible()) << "a group view's button shows over the location list";
    EXPECT_EQ(dlg.m_bRefreshAfterPreset, 0);
    EXPECT_EQ(dlg.m_bSavePresetPending, 0);
}

bool Sent(Node& node, size_t before, const std::string& line) {
    const std::vector<std::string> tail = node.After(before);
    return std::find(tail.begin(), tail.end(), line) != tail.end();
}

}  // namespace

// A preset applied in a group view waits for the node's first set reply to rebuild that
// view. When the operator has gone Back before that reply came, or the preset drew no set
// reply at all and a later one comes in the location list (as a drop on ALL draws), the
// location list stays: no group view of no name over an empty panel.
TEST_F(PresetFlags, SetReplyAfterBack_LeavesTheLocationList) {
    struct Case {
        const char* name;
        const wchar_t* preset;
        bool holdReply;   // the node holds its reply until the operator is back at the list
    } cases[] = {
        { "Back before the reply", L"matrix set T2 R9,", true },
        { "a preset without a set reply, then a set reply", L"scene active Wall1-Quad", false },
    };
    Boxes boxes({ IDOK });
    CCountingMain dlg;
    Run(dlg, Installation(), 2, 90000, [&](Node& node) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CLocalConfig::GetInstance()->SetPreset(L"preset1" + std::wstring(kFixture), c.preset);
            REQUIRE(OpenByClick(dlg, 0, kFixture));
            REQUIRE(dlg.m_btnPreset1.IsWindowEnabled());
            const size_t before = node.Received().size();
            const int replies = dlg.setReplies;
            if (c.holdReply) REQUIRE(node.sim.Control("set replyDelayMs 1500"));
            testsupport::ClickCentre(dlg.m_btnPreset1);
            const std::string line = WStringToUtf8(c.preset) + "\\r\\n";
            REQUIRE(uitest::PumpUntil([&] { return Sent(node, before, line); }, 5000));
            if (!c.holdReply)
                REQUIRE(uitest::PumpUntil([&] { return node.sim.CountLines("*scene active ok") > 0; }, 5000));

            testsupport::ClickCentre(dlg.m_btnBack);
            REQUIRE(WaitForLocations(dlg, 2));
            if (!c.holdReply) CJDNetClient::GetInstance()->SendMatrixSet("T1 R5");
            REQUIRE(uitest::PumpUntil([&] { return dlg.setReplies > replies; }, 10000));
            if (c.holdReply) REQUIRE(node.sim.Control("set replyDelayMs 0"));
            ExpectLocationList(dlg, 2);
        }
        return true;
    }, Streams::Off);
}

// The Preset button asks for a fresh report to save. When that report comes after the
// operator went on to another group, or after the link was lost and made again (the report
// that then comes is another's: here a page turn's), it is laid onto the view shown and no
// slot dialog opens.
TEST_F(PresetFlags, ReportAfterTheViewOrLinkChanged_OpensNoSlotDialog) {
    Boxes boxes({ IDOK });
    SlotClicker slot(0);
    CCountingMain dlg;
    Run(dlg, Installation(), 2, 120000, [&](Node& node) {
        slot.Arm();
        {
            SCOPED_TRACE("another group");
            REQUIRE(OpenByClick(dlg, 0, kFixture));
            const int reports = dlg.reports;
            REQUIRE(node.sim.Control("set replyDelayMs 1500"));
            testsupport::ClickCentre(dlg.m_btnPreset);
            testsupport::ClickCentre(dlg.m_btnBack);
            REQUIRE(WaitForLocations(dlg, 2));
            theApp.m_bCellClickReady = 0;
            testsupport::ClickCentre(*dlg.m_displayPanel.m_tiles[1]);
            // The report the Preset button asked for comes first, in the other group's view.
            REQUIRE(uitest::PumpUntil([&] { return dlg.reports > reports; }, 10000));
            REQUIRE(node.sim.Control("set replyDelayMs 0"));
            EXPECT_EQ(dlg.m_displayPanel.m_strGroupName, kOther);
            EXPECT_EQ(theApp.m_bCellClickReady, 1) << "the report was not laid onto the view";
            EXPECT_EQ(SlotClicker::Shown(), 0);
            EXPECT_EQ(dlg.m_bSavePresetPending, 0);
            testsupport::ClickCentre(dlg.m_btnBack);
            REQUIRE(WaitForLocations(dlg, 2));
        }
        {
            SCOPED_TRACE("a lost link");
            REQUIRE(OpenByClick(dlg, 0, kFixture));
            REQUIRE(dlg.m_btnTvWallRight.IsWindowVisible());
            const size_t opened = node.sim.CountLines("open ");
            REQUIRE(node.sim.Control("set replyDelayMs 3000"));
            testsupport::ClickCentre(dlg.m_btnPreset);
            REQUIRE(dlg.m_bSavePresetPending == 1);
            REQUIRE(node.sim.Control("close"));
            REQUIRE(uitest::PumpUntil([&] { return dlg.GetConnectStatus() == 0; }, 10000));
            REQUIRE(node.sim.Control("set replyDelayMs 0"));
            REQUIRE(uitest::PumpUntil([&] {
                return node.sim.CountLines("open ") > opened && dlg.GetConnectStatus() == 1;
            }, 20000));
            const int reports = dlg.reports;
            theApp.m_bCellClickReady = 0;
            testsupport::ClickCentre(dlg.m_btnTvWallRight);
            REQUIRE(uitest::PumpUntil([&] { return dlg.reports > reports; }, 10000));
            EXPECT_EQ(theApp.m_bCellClickReady, 1) << "the page's report was not laid onto the view";
            EXPECT_EQ(SlotClicker::Shown(), 0);
            EXPECT_EQ(dlg.m_bSavePresetPending, 0);
        }
        return true;
    }, Streams::Off);
}

// A request the link does not take draws no reply, so no flag may wait for one: a stored
// preset too long for the link's send queue, and the Preset buttons while the node is gone.
TEST_F(PresetFlags, RequestTheLinkRefused_LeavesNoFlagSet) {
    std::wstring huge = L"matrix set ";
    while (huge.size() < 70000) huge += L"T1 R9,";
    CLocalConfig::GetInstance()->SetPreset(L"preset1" + std::wstring(kFixture), huge);
    CLocalConfig::GetInstance()->SetPreset(L"preset2" + std::wstring(kFixture), L"matrix set T2 R9,");
    Boxes boxes({ IDOK });
    SlotClicker slot(0);
    CCountingMain dlg;
    Run(dlg, Installation(), 2, 90000, [&](Node& node) {
        slot.Arm();
        REQUIRE(OpenByClick(dlg, 0, kFixture));
        {
            SCOPED_TRACE("too long for the link");
            const size_t asked = boxes.Asked();
            const size_t before = node.Received().size();
            REQUIRE(testsupport::ClickCentre(dlg.m_btnPreset1));
            REQUIRE(uitest::PumpUntil([&] { return boxes.Asked() > asked; }, 5000));
            EXPECT_EQ(dlg.m_bRefreshAfterPreset, 0);
            testsupport::PumpFor(300);
            EXPECT_EQ(node.After(before), std::vector<std::string>{}) << "the link took it";
        }
        {
            SCOPED_TRACE("no link");
            node.sim.Stop();
            REQUIRE(uitest::PumpUntil([&] { return dlg.GetConnectStatus() == 0; }, 10000));
            REQUIRE(testsupport::ClickCentre(dlg.m_btnPreset));
            REQUIRE(testsupport::WaitInputHandled());
            EXPECT_EQ(dlg.m_bSavePresetPending, 0);
            const size_t asked = boxes.Asked();
            REQUIRE(testsupport::ClickCentre(dlg.m_btnPreset2));
            REQUIRE(uitest::PumpUntil([&] { return boxes.Asked() > asked; }, 5000));
            EXPECT_EQ(dlg.m_bRefreshAfterPreset, 0);
            EXPECT_EQ(SlotClicker::Shown(), 0);
        }
        return true;
    }, Streams::Off);
}
