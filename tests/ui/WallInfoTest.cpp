// The wall information panel's layout switch as the node sees it: the exact command lines
// of a click and of a node-reported layout, with smart source off and on.
#include <gtest/gtest.h>
#include "DataOP/Messages.h"
#include "app/PexoraApp.h"
#include "tests/ui/WallTestKit.h"
#include "ui/TVWallPXDlg.h"
#include "ui/TvWallInfoDlg.h"
#include "ui/VideoDlg.h"
#include "ui/WndStatic.h"

using namespace walltest;

namespace {

// One wall, HALL, with four layouts of different grids in a group view.
struct HallWall {
    HallWall() {
        day = MakeScene("HALL-Day", 2, 2, { { "0_0", "RX-1" }, { "0_1", "RX-2" }, { "1_0", "RX-3" }, { "1_1", "RX-4" } });
        // One row of three; the largest window covers the first two cells; PC-2 is assigned
        // to the third.
        night = MakeScene("HALL-Night", 1, 3, { { "0_0", "RX-1" }, { "0_1", "RX-2" }, { "0_2", "RX-3" } },
                          { { "0_2", "PC-2" } }, { { 0, 0, 1, 2 } });
        strips = MakeScene("HALL-Strips", 2, 2, { { "0_0", "RX-1" }, { "0_1", "RX-2" }, { "1_0", "RX-3" }, { "1_1", "RX-4" } },
                           {}, { { 0, 0, 2, 1 }, { 0, 1, 2, 1 } });
        quad = MakeScene("HALL-Quad", 2, 2, { { "0_0", "RX-1" }, { "0_1", "RX-2" }, { "1_0", "RX-3" } }, { { "1_1", "PC-9" } });
        for (const CPXSceneInfo* s : { day.get(), night.get(), strips.get(), quad.get() }) f.panel.AddVideoWall(s);
        info = f.panel.m_infoDlgs.at(0);
        tile = static_cast<CTVWallPXDlg*>(f.panel.m_tiles.at(0));
        FileReceivers({ { "RX-1", "", true }, { "RX-2", "", true }, { "RX-3", "", true }, { "RX-4", "", true } });
    }
    ~HallWall() { theApp.m_bSmartSource = 0; }
    int IndexOf(const CPXSceneInfo* s) const {
        for (size_t i = 0; i < info->m_layouts.size(); ++i)
            if (info->m_layouts[i] == s) return static_cast<int>(i);
        return -1;
    }
    void Choose(const CPXSceneInfo* s, int byClick) {
        info->PostMessage(WM_WALL_CELL_CLICKED, static_cast<WPARAM>(IndexOf(s)), byClick);
    }

    PanelFixture f;
    std::unique_ptr<CPXSceneInfo> day, night, strips, quad;
    CTvWallInfoDlg* info = nullptr;
    CTVWallPXDlg* tile = nullptr;
};

TEST(WallInfo, PanelListsTheWallsLayouts) {
    HallWall w;
    EXPECT_EQ(L"HALL", w.info->GetWallName());
    EXPECT_EQ(4u, w.info->m_layouts.size());
    EXPECT_EQ(w.tile, w.info->m_pWallTile);
    EXPECT_TRUE(w.info->m_stripLayouts.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(w.info->m_stripReceivers.GetStyle() & WS_VISIBLE) << "created hidden, never shown";
}

// A click, or a layout the node reports, switches the wall tile; the node hears exactly
// these lines. With smart source the source shown in the old layout's largest window is
// carried into the cells of the new layout's largest window. The largest window is the
// merged one where a layout has one; among equal cells the first counts, so a source in
// any other cell is not carried.
TEST(WallInfo, LayoutSwitchCommands) {
    Node& node = Node::Get();
    node.Begin();
    const struct {
        const char* name;
        const char* from;   // day, night, ...
        const char* to;
        int smart;
        int byClick;
        const char* previewCell;   // the cell of the old layout where CAM-1 shows; null: none
        const char* expected;
    } cases[] = {
        { "click, smart source off", "day", "night", 0, 1, "0_0",
          "scene active HALL-Night\r\nparam set HALL Night\r\nmatrix get\r\n" },
        { "click into a merged window, smart source on", "day", "night", 1, 1, "0_0",
          "scene connect HALL-Night CAM-1 CAM-1 PC-2;\r\nparam set HALL Night\r\nmatrix get\r\n" },
        { "smart source on, nothing in the largest window", "day", "night", 1, 1, nullptr,
          "scene connect HALL-Night null null PC-2;\r\nparam set HALL Night\r\nmatrix get\r\n" },
        { "equal cells: a source in the last one is not carried", "day", "night", 1, 1, "1_1",
          "scene connect HALL-Night null null PC-2;\r\nparam set HALL Night\r\nmatrix get\r\n" },
        { "equal one-column windows take the source everywhere", "day", "strips", 1, 1, "0_0",
          "scene connect HALL-Strips CAM-1 CAM-1 CAM-1 CAM-1;\r\nparam set HALL Strips\r\nmatrix get\r\n" },
        { "no merged windows: every cell with a receiver", "night", "quad", 1, 1, "0_1",
          "scene connect HALL-Quad CAM-1 CAM-1 CAM-1 PC-9;\r\nparam set HALL Quad\r\nmatrix get\r\n" },
        { "a source beside the merged window is not carried", "night", "quad", 1, 1, "0_2",
          "scene connect HALL-Quad null null null PC-9;\r\nparam set HALL Quad\r\nmatrix get\r\n" },
        { "reported by the node, smart source on", "night", "day", 1, 0, "0_0",
          "param set HALL Day\r\nmatrix get\r\n" },
        { "the current layout", "day", "day", 0, 1, "0_0", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        node.ExpectNothingUnread();
        HallWall w;
        auto pick = [&](const char* n) {
            const std::string s = n;
            return s == "day" ? w.day.get() : s == "night" ? w.night.get() : s == "strips" ? w.strips.get() : w.quad.get();
        };
        w.tile->m_pScene = pick(c.from);
        auto source = MakeSource(L"CAM-1", L"Camera 1");
        if (c.previewCell) {
            const RECT cell = w.tile->CellRectFromKey(c.previewCell);
            const POINT centre = { (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2 };
            w.tile->DropWindow(MakePreview(*source, w.f.host), ScreenRectAround(*w.tile, centre));
            ASSERT_EQ(1u, w.tile->m_windows.size());
        }
        theApp.m_bSmartSource = c.smart;
        theApp.m_bCellClickReady = 1;
        w.Choose(pick(c.to), c.byClick);
        EXPECT_EQ(c.expected, node.TakeAfter(c.expected));
        EXPECT_EQ(pick(c.to), w.tile->m_pScene);
        if (std::string(c.expected).empty()) {
            EXPECT_EQ(1, theApp.m_bCellClickReady) << "nothing switched";
            continue;
        }
        EXPECT_EQ(0, theApp.m_bCellClickReady) << "a switch closes the click gate";
        EXPECT_TRUE(w.tile->m_windows.empty()) << "the old layout's previews go";
        EXPECT_TRUE(source->m_player.GetRenderWindows().empty());
        EXPECT_TRUE(::IsRectEmpty(&w.tile->m_rcSelected));
    }
    node.ExpectNothingUnread();
}

// The node's parameter value selects the layout it names, "null" or nothing the first;
// a name of no layout selects nothing.
TEST(WallInfo, SetParamTextSelectsTheNamedLayout) {
    Node& node = Node::Get();
    node.Begin();
    HallWall w;
    theApp.m_bSmartSource = 0;
    const struct {
        const char* name;
        const wchar_t* value;
        std::unique_ptr<CPXSceneInfo> HallWall::*expected;
        int selected;
        const char* sent;
    } cases[] = {
        { "a named layout", L"Night", &HallWall::night, 1, "param set HALL Night\r\nmatrix get\r\n" },
        { "null selects the first", L"null", &HallWall::day, 0, "param set HALL Day\r\nmatrix get\r\n" },
        { "the named one again", L"Quad", &HallWall::quad, 3, "param set HALL Quad\r\nmatrix get\r\n" },
        { "empty selects the first", L"", &HallWall::day, 0, "param set HALL Day\r\nmatrix get\r\n" },
        { "already current", L"Day", &HallWall::day, 0, "" },
        { "no such layout", L"Evening", &HallWall::day, 0, "" },
        { "case matters", L"night", &HallWall::day, 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        node.ExpectNothingUnread();
        w.info->m_stripLayouts.SetParamText(c.value);
        EXPECT_EQ(c.sent, node.TakeAfter(c.sent));
        EXPECT_EQ((w.*(c.expected)).get(), w.tile->m_pScene);
        EXPECT_EQ(c.selected, w.info->m_stripLayouts.m_nSelected);
    }
    node.ExpectNothingUnread();
}

}  // namespace
