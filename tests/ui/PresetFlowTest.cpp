// Quick presets and display power of the real main window against the simulated
// installation: saving the switching of a group view into a slot chosen with the real
// mouse, what the configuration holds per group and per node address, the overwrite
// question, applying a preset and the one rebuild of the view that follows, and the
// display-power lines of both views with their questions.
#include "tests/ui/ButtonsFlow.h"
#include "app/Helpers.h"
#include "model/JsonDataManager.h"
#include "model/PXSceneInfo.h"
#include "ui/TVWallPXDlg.h"
#include "ui/TvWallInfoDlg.h"
#include "ui/VideoDlg.h"

using namespace buttontest;

namespace {

const char kNode[] = "127.0.0.170";
const wchar_t kFixture[] = L"Fixture Group";
const char kFixtureText[] =
    "scene connect Wall1-Quad T1 null T2 T1;param set Wall1 Quad;scene connect Wall2-Pair null null;param set Wall2 Pair;"
    "matrix set T3 R9,";

// Fixture Group: the wall Wall1 (Quad 2x2 shown, and Left 2x1), showing T1, nothing, T2 and
// T1; the wall Wall2, whose parameter names no layout of it, so it shows its first (Pair); the single
// display R9 showing T3, on the third page. Power Room: the display R1 and a wall of R2 and
// R3 (offline). "100% Süd": one display. Dark Room: one offline display.
viewtest::CInstallation Installation() {
    viewtest::CInstallation in;
    in.GroupSequence("Fixture Group", 1);
    in.GroupSequence("Power Room", 2);
    in.GroupSequence("100% Süd", 3);
    in.Tx("T1", "", "127.0.0.171", true, "Fixture Group", 1, "#2BB3A6");
    in.Tx("T2", "", "127.0.0.172", true, "Fixture Group", 2, "#3B7DD8");
    in.Tx("T3", "", "127.0.0.173", true, "Fixture Group", 3, "#D8A03B");
    for (const char* rx : { "Q1", "Q2", "Q3", "Q5", "Q6" }) in.Rx(rx, "", true, "Fixture Group", 1);
    in.Rx("Q4", "", false, "Fixture Group", 1);
    in.Rx("R9", "Desk", true, "Fixture Group", 5);
    in.Scene("Wall1-Quad", 2, 2, 1, 1, "Fixture Group", { "Q1", "Q2", "Q3", "Q4" });
    in.Scene("Wall1-Left", 2, 1, 1, 2, "Fixture Group", { "Q1", "Q3" });
    in.Scene("Wall2-Pair", 1, 2, 2, 1, "Fixture Group", { "Q5", "Q6" });
    in.Param("Wall1", "Quad");
    in.Param("Wall2", "Missing");
    in.Show("Q1", "T1");
    in.Show("Q3", "T2");
    in.Show("Q4", "T1");
    in.Show("R9", "T3");
    in.Rx("R1", "", true, "Power Room", 0);
    in.Rx("R2", "", true, "Power Room", 1);
    in.Rx("R3", "", false, "Power Room", 1);
    in.Scene("Pw-Pair", 1, 2, 1, 1, "Power Room", { "R2", "R3" });
    in.Rx("R20", "", true, "100% Süd", 1);
    in.GroupSequence("Dark Room", 4);
    in.Rx("R30", "", false, "Dark Room", 1);
    return in;
}

class PresetFlow : public ButtonsFixture {
protected:
    PresetFlow() : ButtonsFixture(kNode) {}
};

// The group view of the fixture is built and its report laid out, with no other report on
// its way (ReportsHandled).
bool WaitForFixtureView(CPexoraDlg& dlg, Node& node) {
    CTVWallDlg* wall = nullptr;
    bool ok = uitest::PumpUntil([&] {
        wall = dlg.m_displayPanel.m_tiles.empty() ? nullptr : dlg.m_displayPanel.m_tiles[0];
        return wall && wall->m_pScene && wall->m_windows.size() == 2 && theApp.m_bCellClickReady == 1 && ReportsHandled(node);
    }, 15000);
    if (!ok)
        ADD_FAILURE() << "tiles " << dlg.m_displayPanel.m_tiles.size() << " layout " << (wall && wall->m_pScene)
                      << " previews " << (wall ? wall->m_windows.size() : 0) << " report " << theApp.m_bCellClickReady;
    return ok;
}

std::string PexoraXml() { return uitest::ReadBinaryFile(theApp.m_strDataDir + L"Pexora.xml"); }

// The layout confirmations of the groups' walls when their view opens: Wall1 takes the
// layout its parameter names; Wall2's names none of its layouts and Power Room's wall has
// no parameter, so each takes its first.
const std::vector<std::string> kFixtureConfirmed = { "param set Wall1 Quad\\r\\n", "param set Wall2 Pair\\r\\n" };
const std::vector<std::string> kPowerRoomConfirmed = { "param set Pw Pair\\r\\n" };

// Opens the group as its location tile's click does and waits until its view has sent all
// it sends on opening: the walls' question and the report asked for after its answer and,
// for each wall, the confirmation of the layout it takes and the report asked for after it
// (no confirmations for a group without walls: a single report), and the reports are
// handled. Its preset buttons and its walls' layouts are set by then.
bool OpenAndSettle(CPexoraDlg& dlg, Node& node, const wchar_t* group, const std::vector<std::string>& confirmations) {
    const size_t asked = node.Count("matrix get\\r\\n");
    std::vector<size_t> confirmed;
    for (const std::string& c : confirmations) confirmed.push_back(node.Count(c));
    OpenGroup(dlg, group);
    const bool settled = uitest::PumpUntil([&] {
        for (size_t i = 0; i < confirmations.size(); ++i)
            if (node.Count(confirmations[i]) <= confirmed[i]) return false;
        return dlg.GetStatusText() == group && node.Count("matrix get\\r\\n") >= asked + 1 + confirmations.size() &&
               ReportsHandled(node);
    }, 8000);
    if (!settled) ADD_FAILURE() << "the view of " << WStringToUtf8(group) << " did not come up";
    return settled;
}

}  // namespace

// The operator opens the group with the real mouse and saves into slot 2 (the slot
// dialog's own button, clicked): the node is asked for a fresh report, and the preset of
// every page (the display R9 is on the third) is stored byte for byte under "preset2" and
// the group's name, in the configuration file too. Only slot 2's button becomes usable. No question: the slot was empty.
TEST_F(PresetFlow, SaveIntoChosenSlot_StoresEveryPageOfTheGroup) {
    Boxes boxes({ IDOK });
    SlotClicker slot(2);
    CMainDlg dlg;
    Run(dlg, Installation(), 4, 60000, [&](Node& node) {
        slot.Arm();
        REQUIRE(testsupport::ClickCentre(*dlg.m_displayPanel.m_tiles[0]));
        REQUIRE(WaitForFixtureView(dlg, node));
        REQUIRE(uitest::PumpUntil([&] { return dlg.m_displayPanel.m_tiles.size() == 3u; }, 5000));
        // A parameter naming no layout of the wall is read as none named: the first layout.
        REQUIRE(dlg.m_displayPanel.m_tiles[1]->m_pScene != nullptr);
        EXPECT_EQ(dlg.m_displayPanel.m_tiles[1]->m_pScene->m_strName, "Wall2-Pair");
        for (CPngButton* b : { &dlg.m_btnPreset1, &dlg.m_btnPreset2, &dlg.m_btnPreset3 }) EXPECT_FALSE(b->IsWindowEnabled());

        const size_t before = node.Received().size();
        REQUIRE(testsupport::ClickCentre(dlg.m_btnPreset));
        const std::wstring key = L"preset2" + std::wstring(kFixture);
        EXPECT_TRUE(uitest::PumpUntil([&] { return !CLocalConfig::GetInstance()->GetPreset(key).empty(); }, 10000));
        EXPECT_TRUE(uitest::PumpUntil([&] { return !SlotClicker::Open(); }, 10000)) << "the slot dialog stays";
        EXPECT_EQ(SlotClicker::Shown(), 1);
        EXPECT_EQ(node.After(before), std::vector<std::string>{ "matrix get\\r\\n" });
        EXPECT_EQ(WStringToUtf8(CLocalConfig::GetInstance()->GetPreset(key)), kFixtureText);
        EXPECT_NE(PexoraXml().find(std::string("<Item PresetName=\"preset2Fixture Group\" Value=\"") + kFixtureText + "\""),
                  std::string::npos)
            << PexoraXml();
        EXPECT_EQ(boxes.Asked(), 0u);
        EXPECT_FALSE(dlg.m_btnPreset1.IsWindowEnabled());
        EXPECT_TRUE(dlg.m_btnPreset2.IsWindowEnabled());
        EXPECT_FALSE(dlg.m_btnPreset3.IsWindowEnabled());
        EXPECT_EQ(dlg.m_bSavePresetPending, 0);
        return true;
    });
}

// Each slot the dialog returns is the one stored (a comparison with IDOK would keep slot 1
// only); its cancel button stores nothing. A taken slot asks first, naming the slot:
// Cancel keeps the old preset (the slot's button is enabled all the same), OK replaces it.
TEST_F(PresetFlow, SlotsAndOverwriteQuestion) {
    CLocalConfig* config = CLocalConfig::GetInstance();
    config->SetPreset(L"preset3" + std::wstring(kFixture), L"matrix set T1 R9,");
    Boxes boxes({ IDCANCEL });
    SlotClicker slot(0);
    CMainDlg dlg;
    Run(dlg, Installation(), 4, 90000, [&](Node& node) {
        slot.Arm();
        OpenGroup(dlg, kFixture);
        REQUIRE(WaitForFixtureView(dlg, node));
        EXPECT_TRUE(dlg.m_btnPreset3.IsWindowEnabled()) << "slot 3 holds a preset of this group";
        // Saves through the slot dialog, the slot clicked; the questions it asked. The
        // question about a taken slot comes in the same handler that showed the dialog, so
        // once the dialog is gone it has been asked or never will be.
        auto save = [&](int chosen) {
            slot.Choose(chosen);
            const int shown = SlotClicker::Shown();
            const size_t asked = boxes.Asked();
            EXPECT_TRUE(testsupport::ClickCentre(dlg.m_btnPreset));
            EXPECT_TRUE(uitest::PumpUntil([&] { return SlotClicker::Shown() > shown; }, 10000)) << "no slot dialog";
            EXPECT_TRUE(uitest::PumpUntil([&] { return !SlotClicker::Open() && dlg.m_bSavePresetPending == 0; }, 10000))
                << "the slot dialog stays";
            return boxes.Asked() - asked;
        };
        // Cancel in the slot dialog: nothing stored, nothing asked.
        EXPECT_EQ(save(0), 0u);
        for (int n = 1; n <= 2; ++n) EXPECT_EQ(config->GetPreset(L"preset" + std::to_wstring(n) + kFixture), L"");
        // Every slot is taken as chosen.
        EXPECT_EQ(save(1), 0u);
        EXPECT_EQ(WStringToUtf8(config->GetPreset(L"preset1" + std::wstring(kFixture))), kFixtureText);
        EXPECT_EQ(save(2), 0u);
        EXPECT_EQ(WStringToUtf8(config->GetPreset(L"preset2" + std::wstring(kFixture))), kFixtureText);
        // Slot 3 is taken: the question names it; Cancel keeps what it held.
        EXPECT_EQ(save(3), 1u);
        EXPECT_EQ(boxes.Last(), L"Preset 3 is taken. Replace it?");
        EXPECT_EQ(boxes.LastCaption(), L"Question");
        EXPECT_EQ(config->GetPreset(L"preset3" + std::wstring(kFixture)), L"matrix set T1 R9,");
        EXPECT_TRUE(dlg.m_btnPreset3.IsWindowEnabled());
        boxes.Answer({ IDOK });
        EXPECT_EQ(save(3), 1u);
        EXPECT_EQ(WStringToUtf8(config->GetPreset(L"preset3" + std::wstring(kFixture))), kFixtureText);
        for (CPngButton* b : { &dlg.m_btnPreset1, &dlg.m_btnPreset2, &dlg.m_btnPreset3 }) EXPECT_TRUE(b->IsWindowEnabled());

        // A report asked for a preset that arrives after the operator left the group
        // belongs to no group: no slot is asked for.
        REQUIRE(testsupport::ClickCentre(dlg.m_btnBack));
        REQUIRE(WaitForLocations(dlg, 4));
        const int shown = SlotClicker::Shown();
        const size_t asked = node.Count("matrix get\\r\\n");
        dlg.m_bSavePresetPending = 1;
        CJDNetClient::GetInstance()->SendMatrixGet();
        // Cleared by the report's handler, which would have shown the dialog meanwhile.
        EXPECT_TRUE(uitest::PumpUntil([&] { return dlg.m_bSavePresetPending == 0; }, 5000)) << "the report was not handled";
        EXPECT_TRUE(uitest::PumpUntil([&] { return node.Count("matrix get\\r\\n") == asked + 1; }, 5000));
        EXPECT_EQ(node.Count("matrix get\\r\\n"), asked + 1);
        EXPECT_EQ(dlg.m_bSavePresetPending, 0);
        EXPECT_EQ(SlotClicker::Shown(), shown);
        return true;
    });
}

// Applying: Preset 1 clicked with the real mouse asks first (Cancel sends nothing); after
// OK the node receives the stored line as it stands, and the first of its set replies
// rebuilds the group view once, on its page and keeping the status line; the view then
// shows what the preset put back.
TEST_F(PresetFlow, ApplyAfterQuestion_SendsStoredLineAndRebuildsOnce) {
    const std::wstring stored = L"scene connect Wall1-Left T3 T3;param set Wall1 Left;matrix set T1 R9,";
    CLocalConfig::GetInstance()->SetPreset(L"preset1" + std::wstring(kFixture), stored);
    Boxes boxes({ IDCANCEL });
    CMainDlg dlg;
    Run(dlg, Installation(), 4, 60000, [&](Node& node) {
        OpenGroup(dlg, kFixture);
        REQUIRE(WaitForFixtureView(dlg, node));
        REQUIRE(uitest::PumpUntil([&] { return dlg.m_btnPreset1.IsWindowEnabled() != FALSE; }, 5000));
        const size_t before = node.Received().size();
        REQUIRE(testsupport::ClickCentre(dlg.m_btnPreset1));
        // The question is asked in the click's own handler.
        EXPECT_TRUE(uitest::PumpUntil([&] { return boxes.Asked() == 1; }, 5000)) << "no question";
        EXPECT_EQ(boxes.Last(), L"Apply Preset 1 now?");
        EXPECT_EQ(node.Received().size(), before) << "Cancel sends nothing";
        EXPECT_EQ(dlg.m_bRefreshAfterPreset, 0);

        boxes.Answer({ IDOK });
        REQUIRE(testsupport::ClickCentre(dlg.m_btnPreset1));
        // Only a rebuild asks for the walls again and picks the layout the node now has.
        EXPECT_TRUE(uitest::PumpUntil([&] {
            CTVWallDlg* wall = dlg.m_displayPanel.m_tiles.empty() ? nullptr : dlg.m_displayPanel.m_tiles[0];
            return node.Count("param get Wall1 Wall2 \\r\\n") == 2 && wall && wall->m_pScene &&
                   wall->m_pScene->m_strName == "Wall1-Left" &&
                   wall->m_windows.size() == 2 && theApp.m_bCellClickReady == 1;
        }, 15000)) << "the view did not come back with the preset";
        // The node answers the preset's three parts before the rebuild's question about the
        // walls, so once the rebuild has gone on to ask for the report, every set reply has
        // been handled: a second rebuild would have asked for the walls before that.
        auto reportAskedAfterRebuild = [&] {
            const std::vector<std::string> t = node.After(before);
            auto rebuild = std::find(t.begin(), t.end(), "param get Wall1 Wall2 \\r\\n");
            return rebuild != t.end() && std::find(rebuild, t.end(), "matrix get\\r\\n") != t.end();
        };
        EXPECT_TRUE(uitest::PumpUntil(reportAskedAfterRebuild, 10000)) << "the rebuilt view did not ask for its report";
        std::vector<std::string> tail = node.After(before);
        REQUIRE(tail.size() >= 3u);
        EXPECT_EQ(tail[0], WStringToUtf8(stored) + "\\r\\n");
        EXPECT_EQ(std::count(tail.begin(), tail.end(), WStringToUtf8(stored) + "\\r\\n"), 1) << "sent after Cancel too";
        EXPECT_EQ(tail[1], "param get Wall1 Wall2 \\r\\n") << "one rebuild, asking for the walls again";
        EXPECT_EQ(std::count(tail.begin(), tail.end(), "param get Wall1 Wall2 \\r\\n"), 1)
            << "the preset's second set reply must not rebuild again";
        EXPECT_EQ(dlg.m_bRefreshAfterPreset, 0);
        EXPECT_EQ(dlg.GetStatusText(), kFixture);
        CTVWallDlg* wall = dlg.m_displayPanel.m_tiles[0];
        for (CVideoDlg* v : wall->m_windows) EXPECT_EQ(v->GetSourceName(), L"T3") << "the preset's source on both cells";
        // R9 lies on the third page; the report the rebuild asked for has it on T1.
        EXPECT_EQ(CJsonDataManager::GetInstance()->GetMatrixSource("R9"), "T1");
        return true;
    });
}

// A slot keeps one preset per group and per node address: the slot of one group leaves
// another group's button disabled, and under another node address the group has nothing
// (applying there sends nothing); back at the first address the preset is there again,
// filed in that address's block of the configuration file only.
TEST_F(PresetFlow, PresetsPerGroupAndNodeAddress) {
    CLocalConfig* config = CLocalConfig::GetInstance();
    config->SetPreset(L"preset1" + std::wstring(kFixture), L"matrix set T2 R9,");
    Boxes boxes({ IDOK });
    CMainDlg dlg;
    Run(dlg, Installation(), 4, 60000, [&](Node& node) {
        REQUIRE(OpenAndSettle(dlg, node, kFixture, kFixtureConfirmed));
        EXPECT_TRUE(dlg.m_btnPreset1.IsWindowEnabled());
        REQUIRE(OpenAndSettle(dlg, node, L"100% Süd", {}));
        EXPECT_FALSE(dlg.m_btnPreset1.IsWindowEnabled()) << "another group's slot";

        config->SetIp(L"127.0.0.179");
        REQUIRE(OpenAndSettle(dlg, node, kFixture, kFixtureConfirmed));
        EXPECT_FALSE(dlg.m_btnPreset1.IsWindowEnabled()) << "another node address";
        const size_t before = node.Received().size();
        dlg.ApplyPreset(1);
        EXPECT_EQ(dlg.m_bRefreshAfterPreset, 0);
        // The link sends in order: what the preset sent would come before the walls'
        // question of the group opened next.
        REQUIRE(OpenAndSettle(dlg, node, kFixture, kFixtureConfirmed));
        const std::vector<std::string> sent = node.After(before);
        EXPECT_EQ(sent.empty() ? std::string() : sent[0], "param get Wall1 Wall2 \\r\\n") << "nothing stored here, nothing sent";

        config->SetIp(Utf8ToWString(kNode));
        REQUIRE(OpenAndSettle(dlg, node, kFixture, kFixtureConfirmed));
        EXPECT_TRUE(dlg.m_btnPreset1.IsWindowEnabled());
        const std::string xml = PexoraXml();
        const size_t ours = xml.find("DevIp=\"127.0.0.170\""), other = xml.find("DevIp=\"127.0.0.179\"");
        const size_t item = xml.find("PresetName=\"preset1Fixture Group\"");
        REQUIRE(ours != std::string::npos && other != std::string::npos && item != std::string::npos);
        EXPECT_TRUE(ours < item && (item < other || other < ours)) << xml;
        EXPECT_EQ(xml.find("PresetName=\"preset1Fixture Group\"", item + 1), std::string::npos) << xml;
        return true;
    });
}

// Display power after its question, clicked with the real mouse. In the location list:
// every online receiver of every location (offline ones left out). In a group view: the
// receivers of what its tiles show now, offline ones kept; the question names the group as it is, "%" and all. Cancel sends nothing.
TEST_F(PresetFlow, DisplayPowerInBothViews) {
    Boxes boxes({ IDOK });
    CMainDlg dlg;
    Run(dlg, Installation(), 4, 90000, [&](Node& node) {
        // The first power line the node receives after the click (empty when none comes
        // within 3 s; one that came later would be the first of the next click's). The view
        // may still be asking for reports meanwhile.
        auto powerLine = [&](size_t after) {
            for (const std::string& l : node.After(after))
                if (l.compare(0, 27, "config set device sinkpower") == 0) return l;
            return std::string();
        };
        auto click = [&](CPngButton& b) {
            const size_t before = node.Received().size();
            EXPECT_TRUE(testsupport::ClickCentre(b));
            uitest::PumpUntil([&] { return !powerLine(before).empty(); }, 3000);
            return powerLine(before);
        };
        // Q1 and Q3 are in both layouts of Wall1 and are named once for each, as each
        // location's layouts are listed in turn (a drop on All names each receiver once;
        // this command lists the layouts).
        EXPECT_EQ(click(dlg.m_btnPowerOn), "config set device sinkpower on R9 Q1 Q2 Q3 Q1 Q3 Q5 Q6 R1 R2 R20\\r\\n");
        EXPECT_EQ(boxes.Last(), L"Turn on all displays?");
        EXPECT_EQ(boxes.LastCaption(), L"Question");
        EXPECT_EQ(click(dlg.m_btnPowerOff), "config set device sinkpower off R9 Q1 Q2 Q3 Q1 Q3 Q5 Q6 R1 R2 R20\\r\\n");
        EXPECT_EQ(boxes.Last(), L"Turn off all displays?");

        REQUIRE(OpenAndSettle(dlg, node, L"Power Room", kPowerRoomConfirmed));
        EXPECT_EQ(click(dlg.m_btnPowerOn), "config set device sinkpower on R1 R2 R3\\r\\n");
        EXPECT_EQ(boxes.Last(), L"Turn on the displays of Power Room?");
        REQUIRE(OpenAndSettle(dlg, node, kFixture, kFixtureConfirmed));
        // Wall2 shows its first layout (its parameter names none of it): Q5 and Q6 too.
        EXPECT_EQ(click(dlg.m_btnPowerOff), "config set device sinkpower off Q1 Q2 Q3 Q4 Q5 Q6 R9\\r\\n");
        EXPECT_EQ(boxes.Last(), L"Turn off the displays of Fixture Group?");

        REQUIRE(OpenAndSettle(dlg, node, L"100% Süd", {}));
        boxes.Answer({ IDCANCEL });
        struct Case {
            const wchar_t* text;
            const wchar_t* asked;
        } cases[] = {
            { L"Turn on the displays of %s?", L"Turn on the displays of 100% Süd?" },
            { L"Turn on %d displays?", L"Turn on %d displays?" },
            { L"Turn on the displays?", L"Turn on the displays?" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(WStringToUtf8(c.text));
            GetLanguageTable()[L"NOTIFY_TURN_ON_GROUP_DSP"] = c.text;
            EXPECT_EQ(click(dlg.m_btnPowerOn), "") << "Cancel sends nothing";
            EXPECT_EQ(boxes.Last(), c.asked);
        }
        FillQuestionTexts();
        boxes.Answer({ IDOK });
        EXPECT_EQ(click(dlg.m_btnPowerOn), "config set device sinkpower on R20\\r\\n");

        // A location list of one location whose displays are all offline: the word alone.
        CLocalConfig::GetInstance()->SetGroup(L"Fixture Group,Power Room,100% Süd,");
        dlg.ReadGroupSelection();
        dlg.ShowLocationView();
        EXPECT_EQ(click(dlg.m_btnPowerOff), "config set device sinkpower off\\r\\n");
        // No location at all: no question and no command.
        CLocalConfig::GetInstance()->SetGroup(L"Fixture Group,Power Room,100% Süd,Dark Room,");
        dlg.ReadGroupSelection();
        dlg.ShowLocationView();
        const size_t asked = boxes.Asked();
        EXPECT_EQ(click(dlg.m_btnPowerOn), "");
        EXPECT_EQ(boxes.Asked(), asked);
        return true;
    });
}
