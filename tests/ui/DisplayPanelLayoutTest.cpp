// The display panel at the design size (1920 x 1080: the panel's client area is 1590 x 675,
// a = 25, L = 50, S = 60): where each kind of tile goes, how big it is, the paging buttons,
// paging by PageLeft and PageRight with the "matrix get" a page change sends, and which
// tiles are visible.
#include <gtest/gtest.h>
#include "model/PXDeviceRX.h"
#include "tests/ui/WallTestKit.h"
#include "ui/LocationDlg.h"
#include "ui/SingleScreenPXDlg.h"
#include "ui/TVWallPXDlg.h"
#include "ui/TvWallInfoDlg.h"
#include "ui/VideoDlg.h"
#include "ui/WndStatic.h"

using namespace walltest;

namespace {

std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

CPXDeviceRX Display(const char* name, const char* alias = "", bool online = true) {
    CPXDeviceRX rx;
    rx.m_strName = name;
    rx.m_strAliasName = alias;
    rx.m_nOnline = online ? 1 : 0;
    return rx;
}

TEST(DisplayPanel, DesignPanelSize) {
    PanelFixture f;
    const RECT c = f.PanelClient();
    EXPECT_EQ(1590, c.right - c.left);
    EXPECT_EQ(675, c.bottom - c.top);
}

// Two rows of four locations a page: the fifth starts row 2 under the first, the ninth the
// next page at the top, one client width (less a pixel) right of the first. TvWallRight
// shows with the first tile beyond the panel.
TEST(DisplayPanel, LocationPlacement) {
    PanelFixture f;
    const struct {
        int index;   // 1-based
        RECT rect;
        bool rightShown;
    } cases[] = {
        { 1, { 25, 50, 391, 305 }, false },    { 2, { 416, 50, 782, 305 }, false },
        { 4, { 1198, 50, 1564, 305 }, false }, { 5, { 25, 335, 391, 590 }, false },
        { 8, { 1198, 335, 1564, 590 }, false }, { 9, { 1614, 12, 1980, 267 }, true },
        { 10, { 2005, 12, 2371, 267 }, true },  { 13, { 1614, 297, 1980, 552 }, true },
        { 17, { 3203, 12, 3569, 267 }, true },
    };
    int added = 0;
    for (const auto& c : cases) {
        while (added < c.index) f.panel.AddLocation(L"Group " + std::to_wstring(++added));
        SCOPED_TRACE("location " + std::to_string(c.index));
        EXPECT_EQ(Text(c.rect), Text(f.InPanel(*f.panel.m_tiles[c.index - 1])));
        EXPECT_EQ(c.rightShown, f.RightShown());
        EXPECT_EQ(c.rightShown ? 1 : 0, f.panel.m_bMoreRight);
    }
    EXPECT_EQ(1, f.panel.m_nMode) << "locations leave the view mode alone";
    EXPECT_EQ(f.panel.m_tiles.front(), f.panel.m_pFirstWnd);
    EXPECT_EQ(f.panel.m_tiles.back(), f.panel.m_pLastWnd);
    EXPECT_EQ(L"Group 5", static_cast<CLocationDlg*>(f.panel.m_tiles[4])->m_strGroupName);
}

// Single displays fill rows of four like locations and start a new page where a row does
// not fit; one that follows a wall always starts a page.
TEST(DisplayPanel, SingleDisplayPlacement) {
    PanelFixture f;
    std::vector<CPXDeviceRX> rx;
    for (int i = 1; i <= 9; ++i) rx.push_back(Display(("RX-" + std::to_string(i)).c_str(), i == 2 ? "Stage" : ""));
    rx[3].m_nOnline = 0;
    for (const CPXDeviceRX& r : rx) f.panel.AddSingleScreen(&r);
    const struct {
        int index;
        RECT rect;
    } cases[] = {
        { 1, { 25, 50, 391, 305 } },    { 2, { 416, 50, 782, 305 } },   { 4, { 1198, 50, 1564, 305 } },
        { 5, { 25, 335, 391, 590 } },   { 8, { 1198, 335, 1564, 590 } }, { 9, { 1615, 12, 1981, 267 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("display " + std::to_string(c.index));
        EXPECT_EQ(Text(c.rect), Text(f.InPanel(*f.panel.m_tiles[c.index - 1])));
    }
    EXPECT_EQ("RX-2", f.panel.m_tiles[1]->m_strRxName);
    EXPECT_EQ(L"Stage", f.panel.m_tiles[1]->m_strDisplayName) << "the alias";
    EXPECT_EQ(L"RX-3", f.panel.m_tiles[2]->m_strDisplayName) << "no alias: the true name";
    EXPECT_EQ(0, f.panel.m_tiles[3]->m_bAcceptsDrop) << "offline";
    EXPECT_EQ(1, f.panel.m_tiles[2]->m_bAcceptsDrop);
    EXPECT_TRUE(f.RightShown());

    // After a wall: the next page, whatever room the wall's page has.
    f.panel.ClearTiles();
    auto wall = MakeScene("HALL-Day", 2, 2, {});
    f.panel.AddVideoWall(wall.get());
    f.panel.AddSingleScreen(&rx[0]);
    EXPECT_EQ(Text(RECT{ 1615, 12, 1981, 267 }), Text(f.InPanel(*f.panel.m_tiles[1])));
}

// Wall sizes: the 16:9 size (1111 x 625 here, limited by the height) for a square grid,
// as wide and half as high for 2 x 4, as high and half as wide for 4 x 2; wall and
// information panel centred together on their page.
TEST(DisplayPanel, WallPlacementAndSize) {
    const struct {
        const char* name;
        int rows, cols;
        RECT tile, info;
    } cases[] = {
        { "2x2", 2, 2, { 77, 25, 1188, 650 }, { 1213, 25, 1513, 650 } },
        { "2x4", 2, 4, { 77, 181, 1188, 493 }, { 1213, 25, 1513, 650 } },
        { "4x2", 4, 2, { 355, 25, 910, 650 }, { 935, 25, 1235, 650 } },
        { "1x1", 1, 1, { 77, 25, 1188, 650 }, { 1213, 25, 1513, 650 } },
        { "10x10", 10, 10, { 77, 25, 1188, 650 }, { 1213, 25, 1513, 650 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelFixture f;
        auto scene = MakeScene((std::string("WALL") + c.name + "-Main").c_str(), c.rows, c.cols, {});
        f.panel.AddVideoWall(scene.get());
        ASSERT_EQ(1u, f.panel.m_tiles.size());
        ASSERT_EQ(1u, f.panel.m_infoDlgs.size());
        EXPECT_EQ(Text(c.tile), Text(f.InPanel(*f.panel.m_tiles[0])));
        EXPECT_EQ(Text(c.info), Text(f.InPanel(*f.panel.m_infoDlgs[0])));
        EXPECT_EQ(4, f.panel.m_nMode);
        EXPECT_EQ(f.panel.m_infoDlgs[0], f.panel.m_pLastWnd);
        EXPECT_EQ(f.panel.m_infoDlgs[0], f.panel.m_tiles[0]->m_pInfoDlg);
        EXPECT_EQ(nullptr, f.panel.m_tiles[0]->m_pScene) << "the layout is chosen later";
        EXPECT_FALSE(f.RightShown());
    }
}

// The layouts of one wall share its tile; a scene without '-' is a wall of its own name;
// every further wall starts a page.
TEST(DisplayPanel, LayoutsOfOneWallShareItsTile) {
    PanelFixture f;
    auto day = MakeScene("HALL-Day", 2, 2, {});
    auto night = MakeScene("HALL-Night", 1, 3, {});
    auto lobby = MakeScene("LOBBY", 2, 2, {});
    auto hallway = MakeScene("HALLWAY-A", 2, 2, {});
    for (const CPXSceneInfo* s : { day.get(), night.get(), lobby.get(), hallway.get() }) f.panel.AddVideoWall(s);
    ASSERT_EQ(3u, f.panel.m_tiles.size());
    ASSERT_EQ(3u, f.panel.m_infoDlgs.size());
    EXPECT_EQ(L"HALL", f.panel.m_infoDlgs[0]->GetWallName());
    EXPECT_EQ((std::vector<const CPXSceneInfo*>{ day.get(), night.get() }), f.panel.m_infoDlgs[0]->m_layouts);
    EXPECT_EQ(L"LOBBY", f.panel.m_infoDlgs[1]->GetWallName());
    EXPECT_EQ(L"HALLWAY", f.panel.m_infoDlgs[2]->GetWallName()) << "whole names before the '-', not prefixes";
    EXPECT_EQ(Text(RECT{ 1667, 25, 2778, 650 }), Text(f.InPanel(*f.panel.m_tiles[1])));
    EXPECT_EQ(Text(RECT{ 3257, 25, 4368, 650 }), Text(f.InPanel(*f.panel.m_tiles[2])));
    EXPECT_TRUE(f.RightShown());
    EXPECT_EQ(1, f.panel.m_bMoreRight);
}

// Paging moves every tile by the panel's width, reports the page, turns the buttons, takes
// every dropped preview off and asks the node for the switching of the new page.
TEST(DisplayPanel, PagingByButtons) {
    Node& node = Node::Get();
    node.Begin();
    PanelFixture f;
    std::vector<CPXDeviceRX> rx;
    for (int i = 1; i <= 9; ++i) rx.push_back(Display(("RX-" + std::to_string(i)).c_str()));
    for (const CPXDeviceRX& r : rx) f.panel.AddSingleScreen(&r);
    auto source = MakeSource(L"CAM-1", L"Camera 1");
    CVideoDlg* preview = MakePreview(*source, f.host);
    const HWND previewWnd = preview->m_hWnd;
    f.panel.m_tiles[0]->DropWindow(preview, ScreenRectAround(*f.panel.m_tiles[0], POINT{ 180, 100 }));
    ASSERT_EQ(1u, f.panel.m_tiles[0]->m_windows.size());

    std::vector<CTVWallDlg*> visible;
    f.panel.GetVisibleTiles(visible);
    EXPECT_EQ(std::vector<CTVWallDlg*>(f.panel.m_tiles.begin(), f.panel.m_tiles.begin() + 8), visible);

    f.panel.PageRight(1);
    EXPECT_EQ("matrix get\r\n", node.TakeAfter("matrix get\r\n"));
    EXPECT_EQ(1, f.panel.m_nPage);
    EXPECT_EQ(Text(RECT{ 25, 12, 391, 267 }), Text(f.InPanel(*f.panel.m_tiles[8])));
    EXPECT_EQ(Text(RECT{ 25 - 1590, 50, 391 - 1590, 305 }), Text(f.InPanel(*f.panel.m_tiles[0])));
    EXPECT_TRUE(f.LeftShown());
    EXPECT_FALSE(f.RightShown()) << "nothing lies right of the last page";
    EXPECT_EQ(0, f.panel.m_bMoreRight);
    EXPECT_EQ(1, f.panel.m_bMoreLeft);
    EXPECT_FALSE(::IsWindow(previewWnd)) << "a page change removes the dropped previews";
    EXPECT_TRUE(source->m_player.GetRenderWindows().empty());
    visible.clear();
    f.panel.GetVisibleTiles(visible);
    EXPECT_EQ(std::vector<CTVWallDlg*>{ f.panel.m_tiles[8] }, visible);

    f.panel.PageRight(1);   // no page there: nothing moves, nothing is asked
    EXPECT_EQ("", node.Take());
    EXPECT_EQ(1, f.panel.m_nPage);

    f.panel.PageLeft(1);
    EXPECT_EQ("matrix get\r\n", node.TakeAfter("matrix get\r\n"));
    EXPECT_EQ(0, f.panel.m_nPage);
    EXPECT_EQ(Text(RECT{ 25, 50, 391, 305 }), Text(f.InPanel(*f.panel.m_tiles[0])));
    EXPECT_FALSE(f.LeftShown());
    EXPECT_TRUE(f.RightShown());

    // A page count beyond the pages there are is not clamped: the view moves that many
    // widths and shows no tile. That is what the panel is designed to do, and this pins it.
    f.panel.PageRight(3);
    EXPECT_EQ("matrix get\r\n", node.TakeAfter("matrix get\r\n"));
    EXPECT_EQ(3, f.panel.m_nPage);
    EXPECT_EQ(Text(RECT{ 25 - 3 * 1590, 50, 391 - 3 * 1590, 305 }), Text(f.InPanel(*f.panel.m_tiles[0])));
    visible.clear();
    f.panel.GetVisibleTiles(visible);
    EXPECT_TRUE(visible.empty());
    node.ExpectNothingUnread();
}

// Without tiles, paging only hides the button and asks nothing.
TEST(DisplayPanel, PagingWithoutTiles) {
    Node& node = Node::Get();
    node.Begin();
    PanelFixture f;
    f.left.ShowWindow(SW_SHOW);
    f.right.ShowWindow(SW_SHOW);
    f.panel.PageLeft(1);
    EXPECT_FALSE(f.LeftShown());
    EXPECT_TRUE(f.RightShown());
    f.panel.PageRight(1);
    EXPECT_FALSE(f.RightShown());
    EXPECT_EQ(0, f.panel.m_nPage);
    EXPECT_EQ("", node.Take());
}

// Clearing deletes every window of the view and resets the layout state, so the next view
// starts at the first place again.
TEST(DisplayPanel, ClearTilesResets) {
    PanelFixture f;
    auto wall = MakeScene("HALL-Day", 2, 2, {});
    for (int i = 0; i < 9; ++i) f.panel.AddLocation(L"G" + std::to_wstring(i));
    f.panel.AddVideoWall(wall.get());
    f.panel.PageRight(1);
    std::vector<HWND> windows;
    for (CTVWallDlg* t : f.panel.m_tiles) windows.push_back(t->m_hWnd);
    for (CTvWallInfoDlg* i : f.panel.m_infoDlgs) windows.push_back(i->m_hWnd);
    f.panel.ClearTiles();
    for (HWND h : windows) EXPECT_FALSE(::IsWindow(h));
    EXPECT_TRUE(f.panel.m_tiles.empty());
    EXPECT_TRUE(f.panel.m_infoDlgs.empty());
    EXPECT_EQ(nullptr, f.panel.m_pFirstWnd);
    EXPECT_EQ(nullptr, f.panel.m_pLastWnd);
    EXPECT_EQ(0, f.panel.m_nPage);
    EXPECT_EQ(0, f.panel.m_bMoreLeft);
    EXPECT_EQ(0, f.panel.m_bMoreRight);
    f.panel.AddLocation(L"Again");
    EXPECT_EQ(Text(RECT{ 25, 50, 391, 305 }), Text(f.InPanel(*f.panel.m_tiles[0])));
}

}  // namespace
