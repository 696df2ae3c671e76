// Panels of a big installation, page by page: 200 locations (25 pages), a group of 60 walls
// (60 pages), 400 sources in the row (57 pages) and in the full-screen grid (27 pages). Their
// pages lie side by side far beyond where window coordinates end, about 32,000 pixels; on
// every page the tiles must stand in the panel at the first page's places, and what is drawn
// at a point must be the tile a click there reaches. The last page's last tile is clicked or
// dragged with the real mouse. Runs on a display of its own, with a node double and one live
// transmitter on addresses of its own.
#include <gtest/gtest.h>
#include "app/Helpers.h"
#include "model/JsonDataManager.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/ui/SourceListTestUtil.h"
#include "model/PXSceneInfo.h"
#include "ui/LayoutMetrics.h"
#include "ui/TVWallDlg.h"
#include "ui/TvWallInfoDlg.h"
#include "ui/WndStatic.h"
#include <functional>
#include <algorithm>
#include <iterator>
#include <memory>

using namespace srctest;
using namespace testsupport;

namespace {

const char kNode[] = "127.0.2.20";
const char kLive[] = "127.0.2.21";

class PagesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string error;
        m_txs.reset(new Transmitters);
        if (!m_txs->Start(SmallTx(kLive, "TX-400"), &error)) ADD_FAILURE() << "transmitter: " << error;
    }
    void TearDown() override { m_txs.reset(); }

private:
    std::unique_ptr<Transmitters> m_txs;
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new PagesEnvironment);

RECT InClient(const CWnd& parent, HWND child) {
    RECT r = ScreenRect(child);
    ::MapWindowPoints(nullptr, parent.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A one-cell wall layout showing the receiver rx.
std::unique_ptr<CPXSceneInfo> OneCellScene(const std::string& name, const std::string& rx) {
    std::unique_ptr<CPXSceneInfo> s(new CPXSceneInfo);
    s->m_strName = name;
    s->m_nRows = 1;
    s->m_nCols = 1;
    s->m_mapRxCells["0_0"] = rx;
    return s;
}

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Checks the panel as it shows the view moved `shift` pixels to the left: every tile that
// then lies in the panel, wholly or in part, stands at its laid-out place `place(i)` moved by
// that much, and is the window found at the middle of its part in the panel, so drawn there
// and reached there by a click. Returns how many tiles lie wholly in the panel.
size_t ExpectShown(const CWnd& panel, const std::vector<HWND>& tiles, const std::function<RECT(size_t)>& place,
                   LONG shift) {
    RECT area;
    panel.GetClientRect(&area);
    size_t whole = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        RECT want = place(i);
        ::OffsetRect(&want, -shift, 0);
        RECT part;
        if (!::IntersectRect(&part, &want, &area)) continue;
        SCOPED_TRACE("tile " + std::to_string(i));
        EXPECT_EQ(Text(want), Text(InClient(panel, tiles[i])));
        whole += ::EqualRect(&part, &want) ? 1 : 0;
        POINT c = { (part.left + part.right) / 2, (part.top + part.bottom) / 2 };
        panel.ClientToScreen(&c);
        HWND hit = ::WindowFromPoint(c);
        EXPECT_TRUE(hit == tiles[i] || ::IsChild(tiles[i], hit)) << "another window is found where the tile is drawn";
    }
    return whole;
}

// The laid-out places of n locations (the display panel's rows of four, two rows a page).
std::vector<RECT> LocationPlaces(size_t n, SIZE tile) {
    const LayoutMetrics& m = *GetLayoutMetrics();
    const int a = m.m_nTileSpacing, S = m.m_nRowSpacing;
    std::vector<RECT> out;
    RECT r = { 0, 0, 0, 0 };
    for (size_t i = 0; i < n; ++i) {
        int left, top;
        if (i == 0) {
            left = a;
            top = 2 * a;
        } else if (i % 4 != 0) {
            left = r.right + a;
            top = r.top;
        } else if (i % 8 == 4) {
            top = r.bottom + S / 2;
            left = r.left - 3 * (tile.cx + a);
        } else {
            top = a / 2;
            left = r.right + 2 * a;
        }
        r = RECT{ left, top, left + tile.cx, top + tile.cy };
        out.push_back(r);
    }
    return out;
}

// The laid-out places of n tiles of the source row: 30 pixels apart, 60 after every seventh.
std::vector<RECT> RowPlaces(size_t n, RECT first) {
    std::vector<RECT> out = { first };
    for (size_t i = 1; i < n; ++i) {
        RECT r = out.back();
        ::OffsetRect(&r, (r.right - r.left) + (i % 7 == 0 ? 60 : 30), 0);
        out.push_back(r);
    }
    return out;
}

}  // namespace

// 200 locations, 8 a page: every page in place, and a click on the last page's last tile
// opens its own group. A drag with the real mouse turns back from the last page.
TEST(ManyPages, LocationList) {
    Stage s;
    NodeLink node{ kNode };
    ASSERT_TRUE(s.Create(true));
    ASSERT_TRUE(node.Connected());
    for (int g = 0; g < 200; ++g) {
        wchar_t name[16];
        swprintf(name, 16, L"G%03d", g);
        s.panel.AddLocation(name);
    }
    s.panel.m_nMode = 1;
    PumpFor(100);
    std::vector<HWND> tiles;
    for (CTVWallDlg* t : s.panel.m_tiles) tiles.push_back(t->m_hWnd);
    const RECT r0 = InClient(s.panel, tiles[0]);
    const std::vector<RECT> places = LocationPlaces(tiles.size(), SIZE{ r0.right - r0.left, r0.bottom - r0.top });
    auto place = [&](size_t i) { return places[i]; };
    RECT panelRect;
    s.panel.GetClientRect(&panelRect);
    const LONG W = panelRect.right;
    EXPECT_EQ(8u, ExpectShown(s.panel, tiles, place, 0));
    for (int page = 1; page < 25; ++page) {
        s.panel.PageRight(1);
        ASSERT_EQ(page, s.panel.m_nPage);
        EXPECT_EQ(8u, ExpectShown(s.panel, tiles, place, page * W)) << "page " << page;
        if (HasFailure()) break;
    }
    EXPECT_FALSE(::IsWindowVisible(s.wallRight.m_hWnd)) << "nothing lies right of the last page";
    std::vector<CTVWallDlg*> visible;
    s.panel.GetVisibleTiles(visible);
    ASSERT_EQ(8u, visible.size());
    EXPECT_EQ(s.panel.m_tiles[192], visible.front());

    PumpFor(::GetDoubleClickTime() + 100);
    ASSERT_TRUE(ClickCentre(tiles[199]));
    PumpFor(50);
    EXPECT_EQ(4, s.panel.m_nMode);
    EXPECT_EQ(L"G199", s.panel.m_strGroupName) << "the tile drawn there opened";

    // Back one page by dragging the panel between the tiles.
    s.panel.m_nMode = 1;
    PumpFor(::GetDoubleClickTime() + 100);
    RECT gap = InClient(s.panel, tiles[192]);
    POINT grip = { gap.right + 12, (gap.top + gap.bottom) / 2 };
    s.panel.ClientToScreen(&grip);
    ASSERT_TRUE(MouseDrag(grip, POINT{ grip.x + 200, grip.y }, 20, 15));
    PumpFor(100);
    EXPECT_EQ(23, s.panel.m_nPage);
    EXPECT_EQ(8u, ExpectShown(s.panel, tiles, place, 23 * W));
}

// A group of 60 walls, one a page: on the last page the last wall stands in the panel with
// its information panel, and a source dropped on it with the real mouse switches its own
// receiver.
TEST(ManyPages, GroupOfSixtyWalls) {
    Stage s;
    NodeLink node{ kNode };
    ASSERT_TRUE(s.Create(true));
    ASSERT_TRUE(node.Connected());
    std::string devices = "[";
    std::vector<std::unique_ptr<CPXSceneInfo>> scenes;
    for (int w = 1; w <= 60; ++w) {
        const std::string rx = "RX-W" + std::to_string(w);
        devices += std::string(w > 1 ? "," : "") + "{\"deviceType\":\"Receiver\",\"trueName\":\"" + rx +
                   "\",\"online\":true,\"group\":[{\"name\":\"Walls\",\"sequence\":1}]}";
        scenes.push_back(OneCellScene("W" + std::to_string(w) + "-One", rx));
    }
    devices += "]";
    CJsonDataManager::GetInstance()->ParseDevices(devices.c_str());
    for (auto& scene : scenes) s.panel.AddVideoWall(scene.get());
    for (size_t i = 0; i < s.panel.m_tiles.size(); ++i) s.panel.m_tiles[i]->m_pScene = scenes[i].get();
    s.panel.m_nMode = 4;
    s.panel.m_strGroupName = L"Walls";
    ASSERT_EQ(60u, s.panel.m_tiles.size());
    s.list.ResetLayout();
    s.list.AddSourceTile(Record("TX-400", "", kLive));
    s.list.StartTilePreview("TX-400", StreamUrl(kLive).c_str());
    CWndStatic* source = s.list.m_tiles.back();
    ASSERT_TRUE(PumpUntil([&] { return source->m_player.m_bFrameReceived.load() == 1; }, 8000));

    std::vector<HWND> walls, infos;
    for (CTVWallDlg* t : s.panel.m_tiles) walls.push_back(t->m_hWnd);
    for (CTvWallInfoDlg* i : s.panel.m_infoDlgs) infos.push_back(i->m_hWnd);
    // One wall a page, each page one panel width further: every wall and its information
    // panel stand where the first ones stand when their page is shown.
    const RECT wall0 = InClient(s.panel, walls[0]), info0 = InClient(s.panel, infos[0]);
    RECT panelRect;
    s.panel.GetClientRect(&panelRect);
    const LONG W = panelRect.right;
    auto wallPlace = [&](size_t i) {
        RECT r = wall0;
        ::OffsetRect(&r, static_cast<LONG>(i) * W, 0);
        return r;
    };
    auto infoPlace = [&](size_t i) {
        RECT r = info0;
        ::OffsetRect(&r, static_cast<LONG>(i) * W, 0);
        return r;
    };
    for (int page = 1; page < 60; ++page) {
        s.panel.PageRight(1);
        EXPECT_EQ(1u, ExpectShown(s.panel, walls, wallPlace, page * W)) << "page " << page;
        EXPECT_EQ(1u, ExpectShown(s.panel, infos, infoPlace, page * W)) << "page " << page;
        if (HasFailure()) break;
    }
    std::vector<CTVWallDlg*> visible;
    s.panel.GetVisibleTiles(visible);
    ASSERT_EQ(std::vector<CTVWallDlg*>{ s.panel.m_tiles.back() }, visible);

    // Each page turn asks for the switching report once.
    std::string reports;
    for (int page = 1; page < 60; ++page) reports += "matrix get\r\n";
    EXPECT_TRUE(node.WaitReceived(reports)) << node.Received();
    node.ExpectNothingUnread();
    ASSERT_TRUE(MouseDrag(CentreOf(ScreenRect(source->m_hWnd)), CentreOf(ScreenRect(walls.back())), 20, 25));
    EXPECT_TRUE(node.WaitReceived("matrix set TX-400 RX-W60 \r\n")) << node.Received();
    EXPECT_EQ(1u, s.panel.m_tiles.back()->m_windows.size());
}

// 400 sources in the row, 7 a page, of which only the last plays: on every page the tiles
// stand in the row, and on the last one that tile, dragged with the real mouse onto a
// display, switches it.
TEST(ManyPages, SourceRow) {
    Stage s;
    NodeLink node{ kNode };
    ASSERT_TRUE(s.Create(true));
    ASSERT_TRUE(node.Connected());
    CJsonDataManager::GetInstance()->ParseDevices(
        R"([{"deviceType":"Receiver","trueName":"RX-1","online":true,"group":[{"name":"Desk","sequence":1}]}])");
    CPXDeviceRX rx;
    CJsonDataManager::GetInstance()->FindRx("RX-1", rx);
    s.panel.AddSingleScreen(&rx);
    s.panel.m_nMode = 4;
    s.list.ResetLayout();
    for (int i = 1; i < 400; ++i) s.list.AddSourceTile(Record("TX-" + std::to_string(i), "", "127.0.2.22", 0));
    s.list.AddSourceTile(Record("TX-400", "", kLive));
    s.list.StartTilePreview("TX-400", StreamUrl(kLive).c_str());
    CWndStatic* last = s.list.m_tiles.back();
    ASSERT_TRUE(PumpUntil([&] { return last->m_player.m_bFrameReceived.load() == 1; }, 8000));

    std::vector<HWND> tiles;
    for (CWndStatic* t : s.list.m_tiles) tiles.push_back(t->m_hWnd);
    const std::vector<RECT> places = RowPlaces(tiles.size(), InClient(s.list, tiles[0]));
    auto place = [&](size_t i) { return places[i]; };
    RECT listRect;
    s.list.GetClientRect(&listRect);
    const LONG W = listRect.right;
    // A page turn moves the row by the list's width, a little more than seven tiles and their
    // gaps take, so the row creeps a few pixels a page against its pages; the row's last
    // page is the one that shows its last tile.
    int page = 0;
    while (::IsWindowVisible(s.btnRight.m_hWnd) && page < 100) {
        s.list.PageRight(1);
        ++page;
        EXPECT_LE(6u, ExpectShown(s.list, tiles, place, page * W)) << "page " << page;
        if (HasFailure()) break;
    }
    EXPECT_GE(page, 56);
    RECT shownLast;
    RECT last400 = places.back();
    ::OffsetRect(&last400, -page * W, 0);
    EXPECT_TRUE(::IntersectRect(&shownLast, &listRect, &last400) && ::EqualRect(&shownLast, &last400))
        << "the last page shows the last tile whole";

    PumpFor(200);
    node.ExpectNothingUnread();
    ASSERT_TRUE(MouseDrag(CentreOf(ScreenRect(last->m_hWnd)), CentreOf(ScreenRect(s.panel.m_tiles[0]->m_hWnd)), 20, 25));
    EXPECT_TRUE(node.WaitReceived("matrix set TX-400 RX-1\r\n")) << node.Received();
}

// 400 sources in the full-screen grid (27 pages): every page in place, also after dragging
// the grid back a page with the real mouse.
TEST(ManyPages, FullScreenGrid) {
    Stage s;
    ASSERT_TRUE(s.Create(false, true));
    s.list.ResetLayout();
    for (int i = 1; i <= 400; ++i) s.list.AddFullScreenTile(Record("TX-" + std::to_string(i), "", "127.0.2.22", 0));
    PumpFor(100);
    std::vector<HWND> tiles;
    for (CWndStatic* t : s.list.m_tiles) tiles.push_back(t->m_hWnd);
    // The rows that fit make a page (three of five at this size), each page one list width
    // further: page p's tiles stand where the first page's stand.
    RECT listRect;
    s.list.GetClientRect(&listRect);
    const LONG W = listRect.right;
    std::vector<RECT> first;
    for (HWND t : tiles) {
        RECT r = InClient(s.list, t), in;
        if (!::IntersectRect(&in, &r, &listRect) || !::EqualRect(&in, &r)) break;
        first.push_back(r);
    }
    const size_t perPage = first.size();
    ASSERT_EQ(15u, perPage);
    auto place = [&](size_t i) {
        RECT r = first[i % perPage];
        ::OffsetRect(&r, static_cast<LONG>(i / perPage) * W, 0);
        return r;
    };
    const int pages = static_cast<int>((tiles.size() + perPage - 1) / perPage);
    for (int page = 1; page < pages; ++page) {
        s.list.PageRight(1);
        const size_t onPage = std::min(perPage, tiles.size() - page * perPage);
        EXPECT_EQ(onPage, ExpectShown(s.list, tiles, place, page * W)) << "page " << page;
        if (HasFailure()) break;
    }
    EXPECT_FALSE(::IsWindowVisible(s.btnRight.m_hWnd)) << "nothing lies right of the last page";
    PumpFor(::GetDoubleClickTime() + 100);
    RECT r = InClient(s.list, tiles[(pages - 1) * perPage]);
    POINT grip = { r.right + 20, (r.top + r.bottom) / 2 };   // between two columns
    s.list.ClientToScreen(&grip);
    ASSERT_TRUE(MouseDrag(grip, POINT{ grip.x + 200, grip.y }, 20, 15));
    PumpFor(100);
    EXPECT_EQ(perPage, ExpectShown(s.list, tiles, place, (pages - 2) * W));
}
