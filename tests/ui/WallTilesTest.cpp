// The tiles of the display panel on their own: cells, selection, the receivers under a
// rectangle, drops, moving a dropped preview off, the disconnect command at the node, and
// the removal of previews that a newer drop replaced.
#include <gtest/gtest.h>
#include "DataOP/BXFrame.h"
#include "DataOP/BXNetClient.h"
#include "DataOP/Messages.h"
#include "DataOP/Rx.h"
#include "DataOP/RuntimeStore.h"
#include "app/Helpers.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "tests/ui/WallTestKit.h"
#include "ui/LayoutMetrics.h"
#include "ui/LocationDlg.h"
#include "ui/SingleScreenPXDlg.h"
#include "ui/TVWallPXDlg.h"
#include "ui/VideoDlg.h"
#include "ui/WndStatic.h"

using namespace walltest;

namespace {

bool SameRect(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

std::string Texts(const std::vector<RECT>& rects) {
    std::string s;
    for (const RECT& r : rects) s += Text(r);
    return s;
}

// A wall tile of 600 x 300 client pixels in a hidden main-window stand-in.
struct WallTile {
    explicit WallTile(int hostX = 0) : host(hostX, 0, 1920, 1080, false), tile(&host) {
        UseDesignMetrics();
        tile.Create(IDD_TVWALL, &host);
        tile.MoveWindow(100, 100, 600, 300, TRUE);
        tile.ShowWindow(SW_SHOW);
    }
    ~WallTile() { tile.DestroyWindow(); }
    // A client point of the tile in screen coordinates.
    POINT Screen(int x, int y) const {
        POINT p = { x, y };
        tile.ClientToScreen(&p);
        return p;
    }
    HostWindow host;
    CTVWallPXDlg tile;
};

struct SingleDisplay {
    SingleDisplay() : host(0, 0, 1920, 1080, false), tile(&host) {
        UseDesignMetrics();
        tile.Create(IDD_TVWALL, &host);
        tile.MoveWindow(100, 100, 366, 255, TRUE);
        tile.m_strRxName = "RX-07";
        tile.m_strDisplayName = L"Lobby screen";
        tile.ShowWindow(SW_SHOW);
    }
    ~SingleDisplay() { tile.DestroyWindow(); }
    HostWindow host;
    CSingleScreenPXDlg tile;
};

// The wall's cells: single cells inset by a pixel, merged windows after them in natural
// order, and the hit-test order that puts merged windows first, the later before the
// earlier, then the cells from the last back to the first.
TEST(WallTile, CellRectsPutMergedWindowsFirstLaterBeforeEarlier) {
    struct Case {
        const char* name;
        std::unique_ptr<CPXSceneInfo> scene;
        std::vector<RECT> hitOrder;
    };
    Case cases[3];
    cases[0] = { "2x3 plain", MakeScene("A-plain", 2, 3, {}),
                 { { 401, 151, 599, 299 }, { 201, 151, 399, 299 }, { 1, 151, 199, 299 },
                   { 401, 1, 599, 149 }, { 201, 1, 399, 149 }, { 1, 1, 199, 149 } } };
    cases[1] = { "2x2 top row merged", MakeScene("A-top", 2, 2, {}, {}, { { 0, 0, 1, 2 } }),
                 { { 1, 1, 599, 149 }, { 301, 151, 599, 299 }, { 1, 151, 299, 299 }, { 301, 1, 599, 149 },
                   { 1, 1, 299, 149 } } };
    cases[2] = { "2x3 two windows", MakeScene("A-two", 2, 3, {}, {}, { { 0, 0, 2, 2 }, { 0, 2, 2, 1 } }),
                 { { 401, 1, 599, 299 }, { 1, 1, 399, 299 }, { 401, 151, 599, 299 }, { 201, 151, 399, 299 },
                   { 1, 151, 199, 299 }, { 401, 1, 599, 149 }, { 201, 1, 399, 149 }, { 1, 1, 199, 149 } } };
    WallTile w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.tile.m_pScene = c.scene.get();
        std::vector<RECT> got;
        w.tile.GetCellRects(got);
        EXPECT_EQ(Texts(c.hitOrder), Texts(got));
        std::vector<RECT> natural;
        w.tile.GetCellRectsInOrder(natural);
        EXPECT_EQ(Texts(std::vector<RECT>(c.hitOrder.rbegin(), c.hitOrder.rend())), Texts(natural));
    }
    w.tile.m_pScene = nullptr;
    std::vector<RECT> none;
    w.tile.GetCellRects(none);
    EXPECT_TRUE(none.empty()) << "a wall without a layout has no cells";
}

// A click in the merged top row selects the merged window and collects both receivers
// under it with their aliases; a click in the bottom row selects one cell; a click between
// cells keeps the selection and collects its receivers again.
TEST(WallTile, SelectionAndReceiversOfMergedWindow) {
    FileReceivers({ { "RX-A", "Alpha", true }, { "RX-B", "Beta", true }, { "RX-C", "", true }, { "RX-D", "Delta", true } });
    auto scene = MakeScene("HALL-Top", 2, 2, { { "0_0", "RX-A" }, { "0_1", "RX-B" }, { "1_0", "RX-C" }, { "1_1", "RX-D" } },
                           {}, { { 0, 0, 1, 2 } });
    WallTile w;
    w.tile.m_pScene = scene.get();
    const struct {
        const char* name;
        int x, y;
        RECT selected;
        std::vector<std::wstring> rx, alias;
    } cases[] = {
        { "top row", 150, 75, { 1, 1, 599, 149 }, { L"RX-A", L"RX-B" }, { L"Alpha", L"Beta" } },
        { "bottom right", 450, 225, { 301, 151, 599, 299 }, { L"RX-D" }, { L"Delta" } },
        { "between cells", 300, 225, { 301, 151, 599, 299 }, { L"RX-D" }, { L"Delta" } },
        { "bottom left", 20, 290, { 1, 151, 299, 299 }, { L"RX-C" }, { L"RX-C" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.tile.m_targetRx.clear();
        const POINT p = w.Screen(c.x, c.y);
        w.tile.SelectCellAt(p.x, p.y);
        EXPECT_TRUE(SameRect(c.selected, w.tile.m_rcSelected)) << Text(w.tile.m_rcSelected);
        EXPECT_EQ(c.rx, w.tile.m_targetRx);
        EXPECT_EQ(c.alias, w.tile.m_targetRxAlias);
    }
}

// A tile without cells ignores clicks.
TEST(WallTile, WallWithoutLayoutIgnoresClicks) {
    WallTile w;
    const POINT p = w.Screen(150, 75);
    w.tile.SelectCellAt(p.x, p.y);
    EXPECT_TRUE(::IsRectEmpty(&w.tile.m_rcSelected));
    EXPECT_TRUE(w.tile.m_targetRx.empty());
    EXPECT_EQ(1, w.tile.HitTestCell(RECT{ p.x - 5, p.y - 5, p.x + 5, p.y + 5 })) << "no layout: it accepts drops";
}

// A source may be dropped on a wall only where the cell's receiver is known and online; a
// single display takes it when its own receiver is online.
TEST(WallTile, HitTestCellByReceiverState) {
    FileReceivers({ { "RX-ON", "", true }, { "RX-OFF", "", false } });
    auto scene = MakeScene("HALL-Mix", 2, 2, { { "0_0", "RX-ON" }, { "0_1", "RX-OFF" }, { "1_0", "RX-GONE" } });
    WallTile w;
    w.tile.m_pScene = scene.get();
    const struct {
        const char* name;
        int x, y;
        int expected;
    } cases[] = {
        { "online receiver", 150, 75, 1 },
        { "offline receiver", 450, 75, 0 },
        { "receiver unknown to the store", 150, 225, 0 },
        { "cell without receiver", 450, 225, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, w.tile.HitTestCell(ScreenRectAround(w.tile, POINT{ c.x, c.y })));
    }
    SingleDisplay s;
    for (int accepts : { 0, 1 }) {
        s.tile.m_bAcceptsDrop = accepts;
        EXPECT_EQ(accepts, s.tile.HitTestCell(ScreenRectAround(s.tile, POINT{ 180, 100 })));
    }
}

// Drops on a single display: the preview becomes a child on the cell; a drop whose centre
// is in no cell deletes the preview and lets go of its player; a second drop on the cell
// replaces the first preview, which stops showing at once and goes with its message.
TEST(WallTile, DropsOnSingleDisplay) {
    SingleDisplay s;
    auto source = MakeSource(L"CAM-1", L"Camera 1");
    const RECT cell = { 7, 7, 366 - 7, 255 - 55 };

    CVideoDlg* first = MakePreview(*source, s.host);
    const HWND firstWnd = first->m_hWnd;
    s.tile.DropWindow(first, ScreenRectAround(s.tile, POINT{ 180, 100 }));
    ASSERT_TRUE(::IsWindow(firstWnd));
    EXPECT_EQ(s.tile.m_hWnd, ::GetParent(firstWnd));
    EXPECT_TRUE(first->GetStyle() & WS_CHILD);
    EXPECT_FALSE(first->GetStyle() & WS_POPUP);
    EXPECT_TRUE(first->GetStyle() & WS_VISIBLE);
    RECT placed;
    first->GetWindowRect(&placed);
    s.tile.ScreenToClient(&placed);
    EXPECT_TRUE(SameRect(cell, placed)) << Text(placed);
    EXPECT_EQ(1u, s.tile.m_windows.size());

    CVideoDlg* stray = MakePreview(*source, s.host);
    const HWND strayWnd = stray->m_hWnd;
    s.tile.DropWindow(stray, ScreenRectAround(s.tile, POINT{ 180, 240 }));   // in the label band
    EXPECT_FALSE(::IsWindow(strayWnd));
    EXPECT_FALSE(Attached(*source, strayWnd));
    EXPECT_EQ(1u, s.tile.m_windows.size());

    CVideoDlg* second = MakePreview(*source, s.host);
    s.tile.DropWindow(second, ScreenRectAround(s.tile, POINT{ 100, 60 }));
    EXPECT_EQ(std::list<CVideoDlg*>{ second }, s.tile.m_windows);
    // Replaced: no picture goes into it from now on, and nobody sees it.
    EXPECT_FALSE(Attached(*source, firstWnd));
    EXPECT_FALSE(::GetWindowLongPtrW(firstWnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(uitest::PumpUntil([&] { return !::IsWindow(firstWnd); }, 3000)) << "its WM_REMOVE_WALL_WINDOW removed it";
    EXPECT_TRUE(Attached(*source, second->m_hWnd));
    s.tile.RemoveAllWindows();
    EXPECT_TRUE(s.tile.m_windows.empty());
    EXPECT_TRUE(source->m_player.GetRenderWindows().empty());
}

// The removal message acts only on a preview the tile queued itself: any other pointer
// (one a page change or the panel's clearing may have deleted already) is left alone.
TEST(WallTile, RemovalMessageTouchesOnlyQueuedPreviews) {
    SingleDisplay s;
    auto source = MakeSource(L"CAM-1", L"Camera 1");
    CVideoDlg* shown = MakePreview(*source, s.host);
    s.tile.DropWindow(shown, ScreenRectAround(s.tile, POINT{ 180, 100 }));
    EXPECT_EQ(-1, s.tile.SendMessage(WM_REMOVE_WALL_WINDOW, reinterpret_cast<WPARAM>(shown), 0));
    EXPECT_TRUE(shown->IsWindow());
    EXPECT_EQ(1u, s.tile.m_windows.size());

    // A replaced preview still queued when the page turns and the tile is cleared.
    CVideoDlg* newer = MakePreview(*source, s.host);
    const HWND shownWnd = shown->m_hWnd, newerWnd = newer->m_hWnd;
    s.tile.DropWindow(newer, ScreenRectAround(s.tile, POINT{ 180, 100 }));
    s.tile.RemoveAllWindows();
    EXPECT_FALSE(::IsWindow(newerWnd));
    EXPECT_TRUE(uitest::PumpUntil([&] { return !::IsWindow(shownWnd); }, 3000));
    EXPECT_TRUE(source->m_player.GetRenderWindows().empty());
}

// A tile that goes while a removal is queued takes the preview with it: no window outlives
// its tile, none stays attached to a player.
TEST(WallTile, TileDeletedWithRemovalQueued) {
    HostWindow host(0, 0, 1920, 1080, false);
    auto source = MakeSource(L"CAM-1", L"Camera 1");
    CSingleScreenPXDlg* tile = new CSingleScreenPXDlg(&host);
    tile->Create(IDD_TVWALL, &host);
    tile->MoveWindow(100, 100, 366, 255, TRUE);
    CVideoDlg* a = MakePreview(*source, host);
    CVideoDlg* b = MakePreview(*source, host);
    const HWND aw = a->m_hWnd, bw = b->m_hWnd;
    tile->DropWindow(a, ScreenRectAround(*tile, POINT{ 180, 100 }));
    tile->DropWindow(b, ScreenRectAround(*tile, POINT{ 180, 100 }));
    delete tile;
    EXPECT_FALSE(::IsWindow(aw));
    EXPECT_FALSE(::IsWindow(bw));
    EXPECT_TRUE(source->m_player.GetRenderWindows().empty());
    testsupport::PumpMessages();   // the message of the deleted tile's queue finds nothing
}

// Releasing a dropped preview outside its cell disconnects the receivers and removes it;
// inside its cell it snaps back and nothing is sent. The node receives the exact texts.
TEST(WallTile, PlaceWindowAndDisconnectAtTheNode) {
    Node& node = Node::Get();
    node.Begin();
    FileReceivers({ { "RX-01", "", true }, { "RX-02", "", true }, { "RX-03", "", true }, { "RX-04", "", true } });
    auto source = MakeSource(L"CAM-1", L"Camera 1");
    {
        SingleDisplay s;
        CVideoDlg* p = MakePreview(*source, s.host);
        s.tile.DropWindow(p, ScreenRectAround(s.tile, POINT{ 180, 100 }));
        // Dragged a little inside the cell and released there: back onto the cell.
        p->MoveWindow(RECT{ 27, 17, 379, 210 }, TRUE);
        POINT inside = { 200, 120 };
        s.tile.ClientToScreen(&inside);
        s.tile.PlaceWindow(p, inside.x, inside.y);
        RECT r;
        p->GetWindowRect(&r);
        s.tile.ScreenToClient(&r);
        EXPECT_TRUE(SameRect((RECT{ 7, 7, 359, 200 }), r)) << Text(r);
        s.tile.PlaceWindow(p, 0x7FFFFFFF, 0);
        EXPECT_EQ("", node.Take());
        EXPECT_EQ(1u, s.tile.m_windows.size());

        POINT outside = { 180, 240 };
        s.tile.ClientToScreen(&outside);
        const HWND pw = p->m_hWnd;
        s.tile.PlaceWindow(p, outside.x, outside.y);
        EXPECT_EQ("matrix set NULL RX-07\r\n", node.TakeAfter("matrix set NULL RX-07\r\n"));
        EXPECT_TRUE(s.tile.m_windows.empty());
        EXPECT_FALSE(Attached(*source, pw));
        EXPECT_TRUE(uitest::PumpUntil([&] { return !::IsWindow(pw); }, 3000)) << "its removal message removed it";
    }
    {
        auto scene = MakeScene("HALL-Top", 2, 2, { { "0_0", "RX-01" }, { "0_1", "RX-02" }, { "1_0", "RX-03" }, { "1_1", "RX-04" } },
                               {}, { { 0, 0, 1, 2 } });
        WallTile w;
        w.tile.m_pScene = scene.get();
        CVideoDlg* p = MakePreview(*source, w.host);
        w.tile.DropWindow(p, ScreenRectAround(w.tile, POINT{ 150, 75 }));
        EXPECT_EQ((std::vector<std::wstring>{ L"RX-01", L"RX-02" }), w.tile.m_targetRx) << "the merged window's receivers";
        const POINT out = w.Screen(450, 225);
        w.tile.PlaceWindow(p, out.x, out.y);
        EXPECT_EQ("matrix set NULL RX-01 RX-02 \r\n", node.TakeAfter("matrix set NULL RX-01 RX-02 \r\n"));
        EXPECT_TRUE(w.tile.m_windows.empty());
        w.tile.m_targetRx.clear();
        w.tile.SendDisconnect();
        EXPECT_EQ("matrix set NULL \r\n", node.TakeAfter("matrix set NULL \r\n"));
    }
    EXPECT_TRUE(source->m_player.GetRenderWindows().empty());
    node.ExpectNothingUnread();
}

// A wall whose layouts differ in rows and columns gets the cells of the layout it shows.
TEST(WallTile, CellSizeFollowsTheLayout) {
    auto quad = MakeScene("HALL-Quad", 2, 2, { { "0_0", "RX-01" }, { "0_1", "RX-02" } });
    auto row = MakeScene("HALL-Row", 1, 3, { { "0_0", "RX-01" }, { "0_1", "RX-02" }, { "0_2", "RX-03" } });
    WallTile w;
    const struct {
        const char* name;
        const CPXSceneInfo* scene;
        RECT key01;
        RECT selectedAt250x200;
    } cases[] = {
        { "2x2", quad.get(), { 300, 0, 600, 150 }, { 1, 151, 299, 299 } },
        { "1x3", row.get(), { 200, 0, 400, 300 }, { 201, 1, 399, 299 } },
        { "2x2 again", quad.get(), { 300, 0, 600, 150 }, { 1, 151, 299, 299 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.tile.m_pScene = c.scene;
        EXPECT_TRUE(SameRect(c.key01, w.tile.CellRectFromKey("0_1"))) << Text(w.tile.CellRectFromKey("0_1"));
        const POINT p = w.Screen(250, 200);
        w.tile.SelectCellAt(p.x, p.y);
        EXPECT_TRUE(SameRect(c.selectedAt250x200, w.tile.m_rcSelected)) << Text(w.tile.m_rcSelected);
    }
}

// The drop note packs the screen point into lParam: a tile left of the primary screen
// still gets its cell selected (the coordinates are unpacked signed).
TEST(WallTile, DropNoteWithNegativeScreenPoint) {
    auto quad = MakeScene("HALL-Quad", 2, 2, { { "0_0", "RX-01" } });
    WallTile w(-1000);
    w.tile.m_pScene = quad.get();
    const POINT p = w.Screen(50, 50);
    ASSERT_LT(p.x, 0) << "the tile must lie left of the screen for this case";
    w.tile.SendMessage(WM_TILE_DROPPED, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    EXPECT_TRUE(SameRect((RECT{ 1, 1, 299, 149 }), w.tile.m_rcSelected)) << Text(w.tile.m_rcSelected);
    EXPECT_EQ(std::vector<std::wstring>{ L"RX-01" }, w.tile.m_targetRx);
}

// The receivers of a rectangle are walked in key order, by the cell centres the keys name
// (first and last character).
TEST(WallTile, RefreshCellNamesByKeyOrder) {
    FileReceivers({ { "RX-12", "Twelve", true } });
    auto scene = MakeScene("HALL-Wide", 2, 3, { { "1_2", "RX-12" }, { "0_0", "RX-00" }, { "1_0", "RX-10" } });
    WallTile w;
    w.tile.m_pScene = scene.get();
    w.tile.RefreshCellNames(RECT{ 0, 0, 600, 300 });
    EXPECT_EQ((std::vector<std::wstring>{ L"RX-00", L"RX-10", L"RX-12" }), w.tile.m_targetRx);
    EXPECT_EQ((std::vector<std::wstring>{ L"", L"", L"Twelve" }), w.tile.m_targetRxAlias);
    w.tile.RefreshCellNames(RECT{ 400, 150, 600, 300 });
    EXPECT_EQ(std::vector<std::wstring>{ L"RX-12" }, w.tile.m_targetRx) << "key 1_2 is row 1, column 2";
}

// The receiver overlays and the wall-layout request of the binary path, which nothing in
// the client calls: overlays only for the records of this wall and a known device, their
// areas on the overlay grid, the overlap of a preview, and the request's exact frame.
TEST(WallTile, ReceiverOverlaysAndLayoutRequest) {
    CRuntimeStore* store = CRuntimeStore::GetInstance();
    store->Reset();
    BXDeviceRecord left;
    left.devName = L"DEC-1";
    left.devId = 7;
    left.receiverText = L"Wall left";
    store->AddDevice(left);
    BXDeviceRecord right = left;
    right.devName = L"DEC-2";
    right.devId = 8;
    right.receiverText = L"Wall right";
    store->AddDevice(right);

    auto scene = MakeScene("NORTH-Pair", 1, 2, { { "0_0", "RX-1" } });
    WallTile w;
    w.tile.m_pScene = scene.get();
    w.tile.m_wallNumbers[0] = 3;
    w.tile.m_wallNumbers[1] = 1;
    w.tile.m_wallNumbers[2] = 2;
    wcscpy(w.tile.m_szWallText1, L"North");
    wcscpy(w.tile.m_szWallText2, L"Hall");
    w.tile.m_nOverlayColCount = 4;   // two columns
    w.tile.CreateRxList({
        { 3, L"North", L"Hall", 0, 0, 7, L"DEC-1" },
        { 3, L"North", L"Hall", 0, 1, 8, L"DEC-2" },
        { 4, L"North", L"Hall", 0, 0, 7, L"DEC-1" },    // another wall
        { 3, L"South", L"Hall", 0, 0, 7, L"DEC-1" },    // another first text
        { 3, L"North", L"Hall", 0, 1, 99, L"DEC-9" },   // no such device
    });
    ASSERT_EQ(2u, w.tile.m_rxList.size());
    CRx* rx0 = w.tile.m_rxList.front();
    CRx* rx1 = w.tile.m_rxList.back();
    EXPECT_STREQ("Wall left", rx0->GetName());
    EXPECT_EQ(0.0f, rx0->m_fX);
    EXPECT_EQ(300.0f, rx1->m_fX);
    EXPECT_EQ(300.0f, rx1->m_fWidth);
    EXPECT_EQ(300.0f, rx1->m_fHeight);

    auto source = MakeSource(L"CAM-1", L"Camera 1");
    CVideoDlg* p = MakePreview(*source, w.host);
    w.tile.DropWindow(p, ScreenRectAround(w.tile, POINT{ 150, 150 }));
    p->MoveWindow(RECT{ 200, 50, 400, 250 }, FALSE);
    w.tile.UpdateRxOverlay(rx0, p);
    w.tile.UpdateRxOverlay(rx1, p);
    ASSERT_EQ(1u, rx0->GetOverlays().size());
    EXPECT_EQ(200.0f, rx0->GetOverlays().front()->x);
    EXPECT_EQ(100.0f, rx0->GetOverlays().front()->w);
    EXPECT_EQ("CAM-1", rx0->GetOverlays().front()->sourceName) << "the float's source names the overlay";
    ASSERT_EQ(1u, rx1->GetOverlays().size());
    EXPECT_EQ(300.0f, rx1->GetOverlays().front()->x);
    p->MoveWindow(RECT{ 350, 0, 550, 200 }, FALSE);
    w.tile.UpdateRxOverlay(rx0, p);
    EXPECT_TRUE(rx0->GetOverlays().empty());

    uitest::LoopbackServer binaryNode("127.0.0.114", 4101);
    ASSERT_TRUE(binaryNode.IsListening());
    CBXNetClient* client = CBXNetClient::GetInstance();
    ASSERT_EQ(1, client->Connect("127.0.0.114", 4101));
    w.tile.SendLayout();
    const std::string expected =
        BXBuildWallLayout("North", "Hall", 3, GetLocalIpAddress().c_str(), "3_1_2_600_300;CAM-1_350_0_200_200;");
    EXPECT_TRUE(uitest::PumpUntil([&] { return binaryNode.AcceptCount() && binaryNode.Received(0).size() >= expected.size(); },
                                  3000));
    EXPECT_EQ(expected, binaryNode.AcceptCount() ? binaryNode.Received(0) : std::string());
    client->SetAutoReconnect(0);
    client->Disconnect();

    w.tile.ClearRxList();
    EXPECT_TRUE(w.tile.m_rxList.empty());
}

// A location opens its group wherever it is clicked, its caption included.
TEST(LocationTile, ClickAnywhereOpensTheGroup) {
    PanelFixture f;
    f.panel.AddLocation(L"Hall");
    f.panel.AddLocation(L"Lobby");
    CTVWallDlg* lobby = f.panel.m_tiles[1];
    RECT r;
    lobby->GetWindowRect(&r);
    for (POINT p : { POINT{ r.left + 20, r.top + 20 }, POINT{ (r.left + r.right) / 2, r.bottom - 5 } }) {
        f.panel.m_nMode = 1;
        f.panel.m_strGroupName.clear();
        lobby->SelectCellAt(p.x, p.y);
        EXPECT_EQ(L"Lobby", f.panel.m_strGroupName);
        EXPECT_EQ(4, f.panel.m_nMode);
        MSG m;
        ASSERT_TRUE(::PeekMessageW(&m, f.host.m_hWnd, WM_SWITCH_DISPLAY_VIEW, WM_SWITCH_DISPLAY_VIEW, PM_REMOVE));
        EXPECT_EQ(0u, m.wParam);
        EXPECT_EQ(0, m.lParam);
    }
}

}  // namespace
