// The main window's views against the simulated installation (SimInstall.exe on the node's
// fixed port, with live transmitter streams): what the node is asked in which order, which
// tiles the replies build, and where the switching report puts the previews. Clicks go
// through the real mouse (SendInput), so this program runs on a display of its own.
#include <gtest/gtest.h>
#include "DataOP/JDNetClient.h"
#include "DataOP/Messages.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "framework/Afx.h"
#include "model/JsonDataManager.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/ui/FlowFixture.h"
#include "ui/LocationDlg.h"
#include "ui/PexoraDlg.h"
#include "ui/SingleScreenPXDlg.h"
#include "ui/TVWallPXDlg.h"
#include "ui/TvWallInfoDlg.h"
#include "ui/VideoDlg.h"
#include "ui/WndStatic.h"
#include <functional>
#include <memory>

using namespace flowtest;

namespace {

const char kNode[] = "127.0.0.150";

// The installation of these tests. Control Room: the walls Hall (2x2, layouts Quad and
// Split) and Lobby (1x2), and two single displays, one offline; Annex and Basement share a
// sequence number; Annex has single displays only; Archive has three walls (three pages);
// Hidden is switched off in the configuration, as is CAM-3.
viewtest::CInstallation Installation() {
    viewtest::CInstallation in;
    in.GroupSequence("Hidden", 0);
    in.GroupSequence("Control Room", 1);
    in.GroupSequence("Basement", 2);
    in.GroupSequence("Annex", 2);
    in.GroupSequence("Archive", 3);
    in.Tx("CAM-1", "Entrance Camera", "127.0.0.151", true, "Control Room", 1, "#2BB3A6");
    in.Tx("CAM-2", "", "127.0.0.152", true, "Control Room", 2, "#3B7DD8");
    in.Tx("PC-1", "Operator PC", "127.0.0.153", true, "Control Room", 3, "#D8A03B");
    in.Tx("CAM-3", "Switched Off", "127.0.0.154", true, "Control Room", 4, "#C0504D");
    in.Tx("CAM-4", "Dock Camera", "127.0.0.155", true, "Control Room", 5, "#8064A2");
    in.Tx("SIGNAGE", "Signage Player", "127.0.0.156", false, "Control Room", 6);
    for (const char* rx : { "RX-H1", "RX-H2", "RX-H3", "RX-H4", "RX-L1", "RX-L2" })
        in.Rx(rx, std::string("Wall ") + rx, true, "Control Room", 1);
    in.Rx("RX-D1", "Desk Monitor", true, "Control Room", 3);
    in.Rx("RX-D2", "Spare Monitor", false, "Control Room", 4);
    in.Rx("RX-A1", "Annex Screen", true, "Annex", 1);
    in.Rx("RX-B1", "Basement Screen", true, "Basement", 1);
    in.Rx("RX-X1", "Hidden Screen", true, "Hidden", 1);
    for (const char* rx : { "RX-R1", "RX-R2", "RX-R3" }) in.Rx(rx, "", true, "Archive", 1);
    const std::vector<std::string> hall = { "RX-H1", "RX-H2", "RX-H3", "RX-H4" };
    in.Scene("Hall-Quad", 2, 2, 1, 1, "Control Room", hall);
    in.Scene("Hall-Split", 2, 2, 1, 2, "Control Room", hall, { { 0, 0, 2, 1 }, { 0, 1, 1, 1 }, { 1, 1, 1, 1 } });
    in.Scene("Lobby-Pair", 1, 2, 2, 1, "Control Room", { "RX-L1", "RX-L2" });
    in.Scene("A1-One", 1, 1, 1, 1, "Archive", { "RX-R1" });
    in.Scene("A2-One", 1, 1, 2, 1, "Archive", { "RX-R2" });
    in.Scene("A3-One", 1, 1, 3, 1, "Archive", { "RX-R3" });
    in.Param("Hall", "Split");
    // Lobby has no parameter: the node answers "null" and the first layout is taken.
    in.Show("RX-H1", "CAM-1");
    in.Show("RX-H3", "CAM-1");   // the merged left column shows one source
    in.Show("RX-H2", "CAM-2");
    in.Show("RX-H4", "CAM-4");
    in.Show("RX-L1", "PC-1");
    in.Show("RX-L2", "CAM-3");   // switched off: nothing to show
    in.Show("RX-D1", "PC-1");
    in.Show("RX-D2", "CAM-2");   // offline display: refuses the preview
    in.Show("RX-A1", "CAM-2");
    in.Show("RX-NOWHERE", "CAM-1");
    in.Show("RX-B1", "GHOST");   // no such transmitter
    return in;
}

std::vector<std::wstring> LocationNames(CPexoraDlg& dlg) {
    std::vector<std::wstring> names;
    for (CTVWallDlg* t : dlg.m_displayPanel.m_tiles)
        if (CLocationDlg* l = dynamic_cast<CLocationDlg*>(t)) names.push_back(l->m_strGroupName);
    return names;
}

// The sources of the previews on a tile, each with the centre of its window in the tile's
// client coordinates.
struct Shown {
    std::wstring source;
    POINT centre;
};
std::vector<Shown> PreviewsOn(CTVWallDlg* tile) {
    std::vector<Shown> out;
    for (CVideoDlg* v : tile->m_windows) {
        RECT r;
        v->GetWindowRect(&r);
        tile->ScreenToClient(&r);
        out.push_back({ v->GetSourceName(), testsupport::CentreOf(r) });
    }
    return out;
}

std::wstring SourceAt(CTVWallDlg* tile, int x, int y) {
    for (const Shown& s : PreviewsOn(tile))
        if (std::abs(s.centre.x - x) < 4 && std::abs(s.centre.y - y) < 4) return s.source;
    return L"";
}

CTVWallDlg* VisibleTile(CPexoraDlg& dlg, size_t index = 0) {
    std::vector<CTVWallDlg*> v;
    dlg.m_displayPanel.GetVisibleTiles(v);
    return index < v.size() ? v[index] : nullptr;
}

// A cell of a wall and the source it must show; the cell's centre is given in quarters of
// the wall's client width and height.
struct Cell {
    int x, y;
    const wchar_t* source;
};
void ExpectSources(CTVWallDlg* wall, const std::vector<Cell>& cells) {
    RECT c;
    wall->GetClientRect(&c);
    const int cw = c.right / 2, ch = c.bottom / 2;
    for (const Cell& cell : cells) {
        SCOPED_TRACE(::testing::Message() << "the cell at " << cell.x << "/4, " << cell.y << "/4");
        EXPECT_EQ(SourceAt(wall, cw * cell.x / 2, ch * cell.y / 2), cell.source);
    }
}

// The wall on the group view's first page once its layout is set and the switching report
// has laid its three previews on it (the cell-click gate open); null after 15 s.
CTVWallPXDlg* WallWithReport(CPexoraDlg& dlg) {
    CTVWallPXDlg* wall = nullptr;
    const bool placed = uitest::PumpUntil([&] {
        wall = dynamic_cast<CTVWallPXDlg*>(VisibleTile(dlg));
        return wall && wall->m_pScene && wall->m_windows.size() == 3 && theApp.m_bCellClickReady == 1;
    }, 15000);
    return placed ? wall : nullptr;
}

// Before a check that something did not happen (no more previews, nothing sent, no page
// turned): the client gets this long to do it late, its step having been confirmed first.
void QuietFor(DWORD ms) { uitest::PumpUntil([] { return false; }, ms); }

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// Opens a group and waits for the switching report it asks for first; a failure is
// recorded and false returned, for the script step to end.
bool OpenGroupAndWait(CPexoraDlg& dlg, Node& node, const wchar_t* group) {
    OpenGroup(dlg, group);
    if (!uitest::PumpUntil([&] { return Count(node.Received(), "matrix get\\r\\n") == 1; }, 5000)) {
        ADD_FAILURE() << "the group view asked nothing";
        return false;
    }
    return true;
}

class ViewsFlow : public ::testing::Test {
protected:
    // Starts the node of `in` and runs the main window with the script from its location
    // list of `locations` tiles (kAtOnce: from the start), in the configuration the test
    // made before.
    void Run(const viewtest::CInstallation& in, size_t locations, DWORD timeoutMs,
             const std::function<bool(CMainDlg&, Node&)>& step) {
        CMainDlg dlg;
        RunFlow(dlg, { in, kNode, locations }, timeoutMs, [&](Node& node) { return step(dlg, node); });
    }
};

}  // namespace

// From the start to a group view: the source list leaves out the switched-off transmitter
// only (its text "CAM-3,CAM-4" names CAM-3 alone), the location list shows the groups by
// sequence number and then name, without the switched-off one; a real click on a location
// asks for the wall parameters with a trailing blank and then the switching report, whose
// previews land on the right cells of the layout the parameter named; turning the panel's
// pages brings the next wall and the single displays with their reports.
TEST_F(ViewsFlow, StartToGroupView_RequestsInOrderAndPlacesReport) {
    Configure(kNode, L"CAM-3,CAM-4", L"Hidden,");
    CLocalConfig::GetInstance()->SetPreset(L"preset2Control Room", L"matrix set CAM-1 RX-D1,");
    Run(Installation(), 4, 90000, [&](CMainDlg& dlg, Node& node) {
        const std::vector<std::wstring> groups = { L"Control Room", L"Annex", L"Basement", L"Archive" };
        EXPECT_EQ(LocationNames(dlg), groups);
        std::vector<std::string> asked = node.Received();
        EXPECT_EQ(asked, (std::vector<std::string>{ "config get devicejsonstring\\r\\n", "config get scenejsonstring\\r\\n" }));

        std::vector<std::wstring> sources;
        for (CWndStatic* t : dlg.m_sourceList.m_tiles) sources.push_back(t->m_szName);
        EXPECT_EQ(sources, (std::vector<std::wstring>{ L"CAM-1", L"CAM-2", L"PC-1", L"CAM-4", L"SIGNAGE" }));
        EXPECT_EQ(dlg.m_sourceRecords.size(), 5u);
        if (!dlg.m_sourceRecords.empty()) {
            EXPECT_EQ(dlg.m_sourceRecords.back()->strName, "SIGNAGE");
            EXPECT_EQ(dlg.m_sourceRecords.back()->bOnline, 0);
            EXPECT_EQ(dlg.m_sourceRecords.front()->strAlias, "Entrance Camera");
            EXPECT_EQ(dlg.m_sourceRecords.front()->strIp, "127.0.0.151");
        }
        EXPECT_EQ(theApp.m_vecDisabledTx, std::vector<std::wstring>{ L"CAM-3" });
        EXPECT_TRUE(dlg.m_btnTxFullScreen.IsWindowVisible());
        EXPECT_FALSE(dlg.m_btnBack.IsWindowVisible());
        EXPECT_EQ(dlg.GetStatusText(), uitest::kConnected);

        // The operator clicks the first location.
        REQUIRE(testsupport::ClickCentre(*dlg.m_displayPanel.m_tiles[0]));
        CTVWallPXDlg* hall = WallWithReport(dlg);
        // The wall panels confirm their layouts once they have them.
        auto confirmed = [&] {
            const std::vector<std::string> now = node.Received();
            return Count(now, "param set Hall Split\\r\\n") >= 1 && Count(now, "param set Lobby Pair\\r\\n") >= 1;
        };
        EXPECT_TRUE(uitest::PumpUntil(confirmed, 5000)) << "the walls did not confirm their layouts";
        asked = node.Received();
        REQUIRE(asked.size() >= 4u);
        EXPECT_EQ(asked[2], "param get Hall Lobby \\r\\n");
        EXPECT_EQ(asked[3], "matrix get\\r\\n");
        // The parameter reply picks each wall's layout, which the wall panels confirm.
        EXPECT_EQ(Count(asked, "param set Hall Split\\r\\n"), 1u);
        EXPECT_EQ(Count(asked, "param set Lobby Pair\\r\\n"), 1u);
        EXPECT_EQ(dlg.GetStatusText(), L"Control Room");
        for (CWnd* b : { &dlg.m_btnBack, &dlg.m_btnAll, &dlg.m_btnPreset, &dlg.m_btnPreset1, &dlg.m_btnPowerOn })
            EXPECT_TRUE(b->IsWindowVisible());
        EXPECT_FALSE(dlg.m_btnTxFullScreen.IsWindowVisible());
        EXPECT_FALSE(dlg.m_btnPreset1.IsWindowEnabled()) << "no preset stored in slot 1";
        EXPECT_TRUE(dlg.m_btnPreset2.IsWindowEnabled()) << "slot 2 holds a preset of this group";
        REQUIRE(hall);   // the switching report was laid onto the wall

        // Hall shows its Split layout: the merged left column, two cells on the right.
        EXPECT_EQ(hall->m_pScene->m_strName, "Hall-Split");
        ExpectSources(hall, { { 1, 2, L"CAM-1" }, { 3, 1, L"CAM-2" }, { 3, 3, L"CAM-4" } });

        // Next page (as the TvWallRight button turns it): Lobby; CAM-3 is switched off, so
        // its second cell stays empty.
        dlg.m_displayPanel.PageRight(1);
        CTVWallPXDlg* lobby = nullptr;
        EXPECT_TRUE(uitest::PumpUntil([&] {
            lobby = dynamic_cast<CTVWallPXDlg*>(VisibleTile(dlg));
            return lobby && lobby != hall && lobby->m_windows.size() == 1;
        }, 10000));
        QuietFor(400);
        if (lobby) {
            EXPECT_EQ(lobby->m_windows.size(), 1u);
            EXPECT_EQ(PreviewsOn(lobby).empty() ? L"" : PreviewsOn(lobby)[0].source, L"PC-1");
        }
        // Last page: the single displays; the offline one refuses its preview.
        dlg.m_displayPanel.PageRight(1);
        EXPECT_TRUE(uitest::PumpUntil([&] {
            CTVWallDlg* t = VisibleTile(dlg);
            return t && !t->m_strRxName.empty() && !t->m_windows.empty();
        }, 10000));
        QuietFor(400);
        CTVWallDlg* desk = VisibleTile(dlg, 0);
        CTVWallDlg* spare = VisibleTile(dlg, 1);
        EXPECT_TRUE(desk && desk->m_strRxName == "RX-D1" && PreviewsOn(desk).size() == 1 &&
                    PreviewsOn(desk)[0].source == L"PC-1");
        EXPECT_TRUE(spare && spare->m_strRxName == "RX-D2" && spare->m_windows.empty());
        EXPECT_EQ(Count(node.Received(), "matrix get\\r\\n") >= 4, true);
        // Each wall confirmed its layout once, also now that the pages' requests went out
        // after those confirmations.
        asked = node.Received();
        EXPECT_EQ(Count(asked, "param set Hall Split\\r\\n"), 1u);
        EXPECT_EQ(Count(asked, "param set Lobby Pair\\r\\n"), 1u);
        return true;
    });
}

// A layout picked with the real mouse in a wall's information panel switches the wall and
// tells the node ("scene active", "param set", "matrix get"), whose report fills the new
// layout's cells; a click on the layout already shown sends nothing.
TEST_F(ViewsFlow, LayoutPickedWithMouse_SwitchesWallAndAsksForReport) {
    Configure(kNode, L"Enable ALL", L"Enable All");
    Run(Installation(), 5, 60000, [&](CMainDlg& dlg, Node& node) {
        OpenGroup(dlg, L"Control Room");
        CTVWallPXDlg* hall = WallWithReport(dlg);
        if (!hall) {
            ADD_FAILURE() << "the group view did not show its report";
            return true;
        }
        CTVInfoStatic& strip = hall->m_pInfoDlg->m_stripLayouts;
        REQUIRE(uitest::PumpUntil([&] { return strip.m_rows.size() == 2u; }, 5000));
        const size_t before = node.Received().size();
        // The row of the layout already shown (Split): nothing is sent.
        RECT row = strip.m_rows[1];
        strip.ClientToScreen(&row);
        POINT p = testsupport::CentreOf(row);
        REQUIRE(testsupport::MouseClick(p.x, p.y));
        QuietFor(600);
        EXPECT_EQ(node.Received().size(), before);

        row = strip.m_rows[0];
        strip.ClientToScreen(&row);
        p = testsupport::CentreOf(row);
        REQUIRE(testsupport::MouseClick(p.x, p.y));
        EXPECT_TRUE(uitest::PumpUntil([&] {
            return hall->m_pScene && hall->m_pScene->m_strName == "Hall-Quad" && hall->m_windows.size() == 4;
        }, 10000));
        EXPECT_TRUE(uitest::PumpUntil([&] { return node.Received().size() >= before + 3; }, 5000));
        std::vector<std::string> asked = node.Received();
        std::vector<std::string> tail(asked.begin() + std::min(before, asked.size()), asked.end());
        REQUIRE(tail.size() >= 3u);
        EXPECT_EQ(tail[0], "scene active Hall-Quad\\r\\n");
        EXPECT_EQ(tail[1], "param set Hall Quad\\r\\n");
        EXPECT_EQ(tail[2], "matrix get\\r\\n");
        ExpectSources(hall, { { 1, 1, L"CAM-1" }, { 3, 1, L"CAM-2" }, { 1, 3, L"CAM-1" }, { 3, 3, L"CAM-4" } });
        return true;
    });
}

// A group with single displays only asks for the switching report at once; empty
// selections in the configuration become "Enable ALL" and "Enable All"; a second device
// reply while tiles exist builds and sends nothing.
TEST_F(ViewsFlow, SingleDisplaysOnly_SendsMatrixGet) {
    Configure(kNode, L"", L"");
    Run(Installation(), 5, 60000, [&](CMainDlg& dlg, Node& node) {
        EXPECT_EQ(CLocalConfig::GetInstance()->GetTx(), L"Enable ALL");
        EXPECT_EQ(CLocalConfig::GetInstance()->GetGroup(), L"Enable All");
        EXPECT_TRUE(theApp.m_vecDisabledTx.empty());
        EXPECT_EQ(LocationNames(dlg).front(), L"Hidden");
        EXPECT_EQ(dlg.m_sourceList.m_tiles.size(), 6u);

        std::vector<CWndStatic*> tilesBefore(dlg.m_sourceList.m_tiles.begin(), dlg.m_sourceList.m_tiles.end());
        dlg.m_btnPowerOn.ShowWindow(SW_HIDE);   // a rebuild would show it again
        dlg.PostMessage(WM_DEVICE_JSON_READY, 0, 0);
        QuietFor(700);
        EXPECT_FALSE(dlg.m_btnPowerOn.IsWindowVisible()) << "a repeated device reply changes nothing";
        dlg.m_btnPowerOn.ShowWindow(SW_SHOW);
        EXPECT_EQ(node.Received().size(), 2u) << "a repeated device reply sends nothing";
        EXPECT_EQ(std::vector<CWndStatic*>(dlg.m_sourceList.m_tiles.begin(), dlg.m_sourceList.m_tiles.end()), tilesBefore);

        OpenGroup(dlg, L"Annex");
        EXPECT_TRUE(uitest::PumpUntil([&] {
            CTVWallDlg* t = VisibleTile(dlg);
            return t && t->m_strRxName == "RX-A1" && t->m_windows.size() == 1;
        }, 10000));
        std::vector<std::string> asked = node.Received();
        REQUIRE(asked.size() >= 3u);
        EXPECT_EQ(asked[2], "matrix get\\r\\n");
        EXPECT_EQ(Count(asked, "matrix get\\r\\n"), 1u);
        EXPECT_EQ(dlg.GetStatusText(), L"Annex");
        CTVWallDlg* annex = VisibleTile(dlg);
        if (annex) {
            EXPECT_EQ(PreviewsOn(annex).empty() ? L"" : PreviewsOn(annex)[0].source, L"CAM-2");
        }

        // Basement's report names a transmitter without a tile: nothing is shown.
        OpenGroup(dlg, L"Basement");
        EXPECT_TRUE(uitest::PumpUntil([&] { return Count(node.Received(), "matrix get\\r\\n") == 2; }, 5000));
        QuietFor(500);
        CTVWallDlg* basement = VisibleTile(dlg);
        REQUIRE(basement);
        EXPECT_EQ(basement->m_strRxName, "RX-B1");
        EXPECT_TRUE(basement->m_windows.empty());
        return true;
    });
}

// Reopening a group on its third page (wParam 2) with lParam 1 keeps the status text; the
// page change asks for the report of that page, and the walls' parameters are asked for.
TEST_F(ViewsFlow, SwitchView_ReopensThirdPageAndKeepsStatus) {
    Configure(kNode, L"Enable ALL", L"Hidden,");
    Run(Installation(), 4, 60000, [&](CMainDlg& dlg, Node& node) {
        dlg.SetStatusText(L"kept");
        OpenGroup(dlg, L"Archive", 2, 1);
        EXPECT_TRUE(uitest::PumpUntil([&] { return dlg.m_displayPanel.m_tiles.size() == 3 && dlg.m_displayPanel.m_nPage == 2; },
                                      10000));
        EXPECT_TRUE(uitest::PumpUntil([&] { return Count(node.Received(), "param get A1 A2 A3 \\r\\n") == 1; }, 5000));
        QuietFor(400);
        EXPECT_EQ(dlg.m_displayPanel.m_nPage, 2);
        std::vector<CTVWallDlg*> visible;
        dlg.m_displayPanel.GetVisibleTiles(visible);
        REQUIRE(visible.size() == 1u);
        EXPECT_EQ(visible[0], dlg.m_displayPanel.m_tiles[2]);
        EXPECT_EQ(dlg.GetStatusText(), L"kept");
        return true;
    });
}

// After a preset was applied only the first set reply rebuilds the group view (on its
// page, keeping the status line); further replies are only freed. A switching report
// asked for saving a preset is stored but changes no view.
TEST_F(ViewsFlow, PresetRefresh_OnlyFirstSetReplyRebuilds) {
    Configure(kNode, L"Enable ALL", L"Enable All");
    Run(Installation(), 5, 60000, [&](CMainDlg& dlg, Node& node) {
        if (!OpenGroupAndWait(dlg, node, L"Annex")) return true;
        REQUIRE(uitest::PumpUntil([&] { return ReportsHandled(node); }, 5000));
        dlg.SetStatusText(L"kept");
        dlg.m_bRefreshAfterPreset = 1;
        CJDNetClient::GetInstance()->SendMatrixSet("CAM-1 RX-A1");
        CJDNetClient::GetInstance()->SendParamSet("Hall Quad");
        CJDNetClient::GetInstance()->SendMatrixSet("CAM-2 RX-A1");
        EXPECT_TRUE(uitest::PumpUntil([&] { return Count(node.Received(), "matrix get\\r\\n") == 2; }, 5000));
        QuietFor(800);
        EXPECT_EQ(Count(node.Received(), "matrix get\\r\\n"), 2u) << "one rebuild only";
        EXPECT_EQ(dlg.m_bRefreshAfterPreset, 0);
        EXPECT_EQ(dlg.GetStatusText(), L"kept");

        // A report asked for a preset is stored but not laid onto the views.
        CTVWallDlg* annex = VisibleTile(dlg);
        REQUIRE(annex && annex->m_windows.size() == 1);
        annex->RemoveAllWindows();
        theApp.m_bCellClickReady = 0;
        // The slot question that saving then asks is answered with cancel.
        CDialog::SetModalHook([](CDialog*, INT_PTR* answer) { *answer = IDCANCEL; return true; });
        dlg.m_bSavePresetPending = 1;
        CJDNetClient::GetInstance()->SendMatrixGet();
        EXPECT_TRUE(uitest::PumpUntil([&] { return dlg.m_bSavePresetPending == 0; }, 5000));
        QuietFor(300);
        CDialog::SetModalHook(nullptr);
        EXPECT_TRUE(annex->m_windows.empty());
        EXPECT_EQ(theApp.m_bCellClickReady, 0);
        EXPECT_EQ(CJsonDataManager::GetInstance()->GetMatrixSource("RX-A1"), "CAM-2");
        return true;
    });
}

// The settings dialog's refresh: with a group open and lParam 0 the group is reopened;
// with lParam 1 the location list comes back. Both rebuild the source list.
TEST_F(ViewsFlow, RefreshViews_ReopensGroupOrShowsLocations) {
    Configure(kNode, L"Enable ALL", L"Enable All");
    Run(Installation(), 5, 60000, [&](CMainDlg& dlg, Node& node) {
        if (!OpenGroupAndWait(dlg, node, L"Annex")) return true;
        dlg.StopPreviews();   // as the settings dialog does before it asks for the refresh
        CLocalConfig::GetInstance()->SetTx(L"PC-1,");
        dlg.ReadTxSelection();
        dlg.PostMessage(WM_REFRESH_VIEWS, 0, 0);
        EXPECT_TRUE(uitest::PumpUntil([&] { return Count(node.Received(), "matrix get\\r\\n") == 2; }, 5000));
        EXPECT_EQ(dlg.m_sourceList.m_tiles.size(), 5u);
        EXPECT_EQ(dlg.m_displayPanel.m_nMode, 4);

        dlg.StopPreviews();
        dlg.PostMessage(WM_REFRESH_VIEWS, 0, 1);
        EXPECT_TRUE(WaitForLocations(dlg, 5));
        EXPECT_EQ(dlg.m_sourceList.m_tiles.size(), 5u);
        return true;
    });
}

// An installation without transmitters, groups or scenes: empty views, no full-screen
// button, and nothing asked beyond the two descriptions.
TEST_F(ViewsFlow, EmptyInstallation_LeavesViewsEmpty) {
    Configure(kNode);
    Run(viewtest::CInstallation(), kAtOnce, 30000, [&](CMainDlg& dlg, Node& node) {
        if (!uitest::PumpUntil([&] { return node.Received().size() == 2; }, 15000)) {
            ADD_FAILURE() << "the descriptions were not asked for";
            return true;
        }
        QuietFor(800);
        EXPECT_TRUE(dlg.m_displayPanel.m_tiles.empty());
        EXPECT_TRUE(dlg.m_sourceList.m_tiles.empty());
        EXPECT_FALSE(dlg.m_btnTxFullScreen.IsWindowVisible());
        EXPECT_EQ(dlg.GetStatusText(), uitest::kConnected);
        EXPECT_EQ(node.Received().size(), 2u);
        return true;
    });
}
