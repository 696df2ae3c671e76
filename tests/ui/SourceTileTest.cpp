// The source tile and its drag float, driven with the real mouse: when a drag starts, what a
// drop on a single display, a wall cell, a location or the ALL button sends to the node,
// dragging a placed preview off, the float losing the focus, copies for the node's
// switching report, and the tile's painting. The tiles show live streams of simulated
// transmitters; the text client is connected to a node double on loopback. Runs on an X
// display of its own.
#include <gtest/gtest.h>
#include "app/Helpers.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "model/JsonDataManager.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/ui/SourceListTestUtil.h"
#include "tools/siminstall/TransmitterPng.h"
#include "ui/LayoutMetrics.h"
#include "ui/SingleScreenPXDlg.h"
#include "ui/TVWallPXDlg.h"
#include "ui/TvWallInfoDlg.h"
#include "ui/VideoDlg.h"
#include "ui/WndStatic.h"
#include "DataOP/Messages.h"
#include <algorithm>
#include <atomic>
#include <type_traits>

using namespace srctest;
using namespace testsupport;

// Written by the download thread and read by the tile on the user-interface thread.
static_assert(std::is_same<decltype(CStreamPlayer::m_bFrameReceived), std::atomic<int>>::value,
              "the frame flag is shared between threads");

namespace {

const char kLive[] = "127.0.41.1";     // CAM-1: frames all the time
const char kSilent[] = "127.0.41.3";   // CAM-3: accepts and never sends
const char kNode[] = "127.0.41.100";
// The lower part of each transmitter's picture has a colour of its own.
const Rgb kCam1Colour = { 0x2B, 0xB3, 0xA6 };

TransmitterConfig Coloured(TransmitterConfig c, const Rgb& colour) {
    c.background = (colour.r << 16) | (colour.g << 8) | colour.b;
    return c;
}

// The installation: receivers of the groups Hall (a 2x2 wall with two layouts and three
// single displays), Lobby (a wall of two), Desk (three single displays) and Gallery (one
// window over a wall of two, a receiver's name beyond ASCII).
const char kDevices[] = R"([
 {"deviceType":"Transmitter","trueName":"CAM-1","aliasName":"Lobby Camera","ip":"127.0.41.1","online":true},
 {"deviceType":"Receiver","trueName":"RX-01","online":true,"group":[{"name":"Hall","sequence":1}]},
 {"deviceType":"Receiver","trueName":"RX-02","online":true,"group":[{"name":"Hall","sequence":1}]},
 {"deviceType":"Receiver","trueName":"RX-03","online":false,"group":[{"name":"Hall","sequence":1}]},
 {"deviceType":"Receiver","trueName":"RX-04","online":true,"group":[{"name":"Hall","sequence":1}]},
 {"deviceType":"Receiver","trueName":"RX-07","online":true,"group":[{"name":"Hall","sequence":1},{"name":"Lobby","sequence":2}]},
 {"deviceType":"Receiver","trueName":"RX-08","online":false,"group":[{"name":"Hall","sequence":1}]},
 {"deviceType":"Receiver","trueName":"RX-10","online":true,"group":[{"name":"Hall","sequence":1}]},
 {"deviceType":"Receiver","trueName":"RX-1","online":true,"group":[{"name":"Lobby","sequence":2}]},
 {"deviceType":"Receiver","trueName":"RX-20","aliasName":"Desk Left","online":true,"group":[{"name":"Desk","sequence":3}]},
 {"deviceType":"Receiver","trueName":"RX-21","online":true,"group":[{"name":"Desk","sequence":3}]},
 {"deviceType":"Receiver","trueName":"RX-22","online":false,"group":[{"name":"Desk","sequence":3}]},
 {"deviceType":"Receiver","trueName":"RX-30","online":true,"group":[{"name":"Gallery","sequence":4}]},
 {"deviceType":"Receiver","trueName":"RX-3Å","online":true,"group":[{"name":"Gallery","sequence":4}]}
])";
const char kScenes[] = R"([
 {"name":"HALL-Quad","n":2,"m":2,"group":[{"name":"Hall"}],
  "rxArray":[[{"devName":"RX-01"},{"devName":"RX-02"}],[{"devName":"RX-03"},{"devName":"RX-04"}]]},
 {"name":"HALL-Duo","n":2,"m":2,"group":[{"name":"Hall"}],
  "rxArray":[[{"devName":"RX-01"},{"devName":"RX-02"}],[{"devName":"RX-03"},{"devName":"RX-04"}]],
  "vwConfigList":[{"name":"top","pos_row":0,"pos_col":0,"row_count":1,"col_count":2}]},
 {"name":"LOBBY-Pair","n":1,"m":2,"group":[{"name":"Lobby"}],
  "rxArray":[[{"devName":"RX-1"},{"devName":"RX-11"}]]},
 {"name":"GALLERY-Wide","n":1,"m":2,"group":[{"name":"Gallery"}],
  "rxArray":[[{"devName":"RX-30"},{"devName":"RX-3Å"}]],
  "vwConfigList":[{"name":"all","pos_row":0,"pos_col":0,"row_count":1,"col_count":2}]}
])";

// The transmitters and the store, once for the program.
class TileEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        CJsonDataManager* store = CJsonDataManager::GetInstance();
        store->ParseDevices(kDevices);
        store->ParseScenes(kScenes);
        std::string error;
        m_txs.reset(new Transmitters);
        if (!m_txs->Start(Coloured(SmallTx(kLive, "CAM-1"), kCam1Colour), &error) ||
            !m_txs->Start(SmallTx(kSilent, "CAM-3", SimMisbehaviour::Silent), &error))
            ADD_FAILURE() << "transmitters: " << error;
    }
    void TearDown() override { m_txs.reset(); }

private:
    std::unique_ptr<Transmitters> m_txs;
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new TileEnvironment);

const CPXSceneInfo* Scene(const char* name) {
    std::vector<CPXSceneInfo*> scenes;
    CJsonDataManager::GetInstance()->GetSceneList(scenes, nullptr);
    for (const CPXSceneInfo* s : scenes)
        if (s->m_strName == name) return s;
    return nullptr;
}

CPXDeviceRX Rx(const char* name) {
    CPXDeviceRX rx;
    CJsonDataManager::GetInstance()->FindRx(name, rx);
    return rx;
}

// The main-window stand-in with the source list (CAM-1 live, CAM-2 offline, CAM-3 online
// without frames) and the node link.
struct TileStage : Stage {
    NodeLink node{ kNode };
    // Each part that fails says so, so that a failed build names its cause.
    bool Build() {
        if (!Create(true)) return false;
        if (!node.Connected()) {
            ADD_FAILURE() << "the text client did not connect to the node double";
            return false;
        }
        list.ResetLayout();
        list.AddSourceTile(Record("CAM-1", "Lobby Camera", kLive));
        list.AddSourceTile(Record("CAM-2", "", "127.0.41.2", 0));
        list.AddSourceTile(Record("CAM-3", "Stage Left", kSilent));
        list.StartTilePreview("CAM-1", StreamUrl(kLive).c_str());
        list.StartTilePreview("CAM-3", StreamUrl(kSilent).c_str());
        if (!PumpUntil([&] { return Tile(0)->m_player.m_bFrameReceived.load() == 1; }, 8000)) {
            ADD_FAILURE() << "CAM-1 sent its tile no frame";
            return false;
        }
        return true;
    }
    ~TileStage() {
        node.ExpectNothingUnread();
        panel.ClearTiles();
        list.StopAllPreviews();
    }
    CWndStatic* cam1() const { return Tile(0); }

    void LocationView() {
        panel.ClearTiles();
        panel.AddLocation(L"Hall");
        panel.AddLocation(L"Lobby");
        panel.m_nMode = 1;
        Settle();
    }
    // The Hall's wall showing `layout`, then its single displays on the next page.
    CTVWallDlg* HallView(const char* layout) {
        panel.ClearTiles();
        panel.AddVideoWall(Scene("HALL-Quad"));
        panel.AddVideoWall(Scene("HALL-Duo"));
        for (const char* rx : { "RX-07", "RX-08", "RX-10" }) {
            CPXDeviceRX r = Rx(rx);
            panel.AddSingleScreen(&r);
        }
        panel.m_nMode = 4;
        panel.m_strGroupName = L"Hall";
        CTVWallDlg* wall = panel.m_tiles.front();
        wall->m_pScene = Scene(layout);
        wall->Invalidate();
        Settle();
        return wall;
    }
    // The Gallery's one wall, its window over both cells.
    CTVWallDlg* GalleryView() {
        panel.ClearTiles();
        panel.AddVideoWall(Scene("GALLERY-Wide"));
        panel.m_nMode = 4;
        panel.m_strGroupName = L"Gallery";
        CTVWallDlg* wall = panel.m_tiles.front();
        wall->m_pScene = Scene("GALLERY-Wide");
        wall->Invalidate();
        Settle();
        return wall;
    }
    void DeskView() {
        panel.ClearTiles();
        for (const char* rx : { "RX-20", "RX-21", "RX-22" }) {
            CPXDeviceRX r = Rx(rx);
            panel.AddSingleScreen(&r);
        }
        panel.m_nMode = 4;
        panel.m_strGroupName = L"Desk";
        Settle();
    }
    // A new view sends nothing; what came before it was all confirmed.
    void Settle() {
        host.UpdateWindow();
        testsupport::PumpMessages();
        node.ExpectNothingUnread();
    }
    CTVWallDlg* DisplayOf(const char* rx) const {
        for (CTVWallDlg* t : panel.m_tiles)
            if (t->m_strRxName == rx) return t;
        return nullptr;
    }
};

// The press goes to a point 20 pixels off the last release, so two never make a double
// click, and returns where the cursor went down; the drag then runs in even steps to `to`.
// Each step returns once its input has arrived (a step that never arrived fails the test).
POINT g_lastRelease = { -100, -100 };
POINT Press(POINT at) {
    if (std::abs(at.x - g_lastRelease.x) < 8 && std::abs(at.y - g_lastRelease.y) < 8) at.x += 20;
    EXPECT_TRUE(testsupport::MouseMoveTo(at.x, at.y)) << "the pointer did not reach the press point";
    EXPECT_TRUE(testsupport::MouseLeftDown()) << "the press did not arrive";
    POINT p;
    ::GetCursorPos(&p);
    return p;
}
void MoveThrough(POINT from, POINT to, int steps = 12) {
    for (int i = 1; i <= steps; ++i) {
        const POINT p = { from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps };
        EXPECT_TRUE(testsupport::MouseMoveTo(p.x, p.y)) << "a move did not arrive";
    }
}
void Release() {
    POINT p;
    ::GetCursorPos(&p);
    g_lastRelease = p;
    EXPECT_TRUE(testsupport::MouseLeftUp()) << "the release did not arrive";
    // What the release posted (the removal of a replaced preview) is handled too.
    testsupport::PumpMessages();
}
void Drag(POINT from, POINT to) {
    MoveThrough(Press(from), to);
    Release();
}

POINT TileCentre(CWnd* w) { return CentreOf(ScreenRect(w->m_hWnd)); }

// The centre of a wall cell, in screen coordinates.
POINT CellCentre(CTVWallDlg* wall, const char* key) {
    RECT r = wall->CellRectFromKey(key);
    wall->ClientToScreen(&r);
    return CentreOf(r);
}

bool Attached(CWndStatic* tile, HWND hwnd) {
    const std::vector<HWND> w = tile->m_player.GetRenderWindows();
    return std::find(w.begin(), w.end(), hwnd) != w.end();
}

}  // namespace

// A press must move more than 10 pixels before the tile is dragged: exactly 10 (6 across,
// 8 down) is not enough, 11 are. The float is the preview's size, centred on the pointer;
// let go away from every display, it is deleted and nothing is sent.
TEST(SourceTile_Drag, StartsPastTenPixelsWithAFloatOnThePointer) {
    TileStage s;
    ASSERT_TRUE(s.Build());
    CWndStatic* tile = s.cam1();
    const POINT c = TileCentre(tile);
    const POINT press = Press(c);
    // Each move has been handled when MouseMoveTo returns: no drag has started yet.
    ASSERT_TRUE(testsupport::MouseMoveTo(press.x + 6, press.y + 8));
    EXPECT_EQ(tile->m_bDragging, 0);
    EXPECT_EQ(tile->m_pFloat, nullptr);
    ASSERT_TRUE(testsupport::MouseMoveTo(press.x + 11, press.y));
    EXPECT_TRUE(PumpUntil([&] { return tile->m_bDragging == 1 && tile->m_pFloat; }, 3000));
    ASSERT_NE(tile->m_pFloat, nullptr);
    EXPECT_EQ(::GetCapture(), tile->m_hWnd);
    const POINT at = { press.x + 200, press.y - 60 };   // over the source list's strip
    ASSERT_TRUE(testsupport::MouseMoveTo(at.x, at.y));
    EXPECT_TRUE(PumpUntil([&] {
        const RECT f = ScreenRect(tile->m_pFloat->m_hWnd);
        return f.left == at.x - 96 && f.top == at.y - 54;
    }, 3000));
    const RECT f = ScreenRect(tile->m_pFloat->m_hWnd);
    EXPECT_EQ(f.left, at.x - 96);
    EXPECT_EQ(f.top, at.y - 54);
    EXPECT_EQ(f.right - f.left, 192);
    EXPECT_EQ(f.bottom - f.top, 108);
    EXPECT_TRUE(tile->m_pFloat->IsWindowVisible());
    EXPECT_TRUE(Attached(tile, tile->m_pFloat->m_hWnd));
    Release();
    EXPECT_EQ(tile->m_pFloat, nullptr);
    EXPECT_EQ(tile->m_bDragging, 0);
    EXPECT_EQ(CVideoDlg::GetLiveCount(), 0);
    EXPECT_EQ(tile->m_player.GetRendererCount(), 1);
    EXPECT_TRUE(s.node.WaitReceived("")) << "a float let go away from every display sends nothing";
}

// Only a tile that shows live frames can be dragged: not an offline one, not one whose
// stream has sent nothing yet.
TEST(SourceTile_Drag, OfflineOrFramelessTilesStay) {
    TileStage s;
    ASSERT_TRUE(s.Build());
    s.DeskView();
    for (size_t index : { 1u, 2u }) {
        CWndStatic* tile = s.Tile(index);
        SCOPED_TRACE(WStringToUtf8(tile->m_szName));
        // The moves have arrived when MoveThrough returns, so nothing that stayed is late.
        const POINT p = Press(TileCentre(tile));
        MoveThrough(p, TileCentre(s.DisplayOf("RX-20")));
        EXPECT_EQ(tile->m_bDragging, 0);
        EXPECT_EQ(tile->m_pFloat, nullptr);
        Release();
    }
    EXPECT_EQ(CVideoDlg::GetLiveCount(), 0);
    EXPECT_TRUE(s.node.WaitReceived(""));
}

// A drop on a single display sends the transmitter's true name and the receiver's, with
// nothing after it, and the preview stays there; dragging that preview off the display
// sends the disconnect and removes it. An offline display takes nothing.
TEST(SourceTile_Drop, SingleDisplaySwitchesAndDragOffDisconnects) {
    TileStage s;
    ASSERT_TRUE(s.Build());
    s.DeskView();
    CWndStatic* tile = s.cam1();
    CTVWallDlg* desk = s.DisplayOf("RX-20");

    Drag(TileCentre(tile), TileCentre(desk));
    EXPECT_TRUE(s.node.WaitReceived("matrix set CAM-1 RX-20\r\n"));
    ASSERT_EQ(desk->m_windows.size(), 1u);
    CVideoDlg* preview = desk->m_windows.front();
    EXPECT_EQ(::GetParent(preview->m_hWnd), desk->m_hWnd);
    EXPECT_TRUE(preview->IsWindowVisible());
    EXPECT_TRUE(Attached(tile, preview->m_hWnd));
    EXPECT_EQ(preview->GetSourceName(), L"CAM-1");
    EXPECT_EQ(tile->m_pFloat, nullptr);

    s.node.ExpectNothingUnread();
    const RECT d = ScreenRect(desk->m_hWnd);
    Drag(CentreOf(ScreenRect(preview->m_hWnd)), POINT{ (d.left + d.right) / 2, d.bottom + 150 });
    EXPECT_TRUE(s.node.WaitReceived("matrix set NULL RX-20\r\n"));
    EXPECT_TRUE(PumpUntil([&] { return desk->m_windows.empty() && CVideoDlg::GetLiveCount() == 0; }, 2000));
    EXPECT_EQ(tile->m_player.GetRendererCount(), 1);

    s.node.ExpectNothingUnread();
    Drag(TileCentre(tile), TileCentre(s.DisplayOf("RX-22")));
    EXPECT_TRUE(s.node.WaitReceived(""));
    EXPECT_EQ(CVideoDlg::GetLiveCount(), 0);
}

// A drop on a wall cell names every receiver under it, each followed by a blank: one for a
// plain cell, two for a window merged over the top row; a cell whose receiver is offline
// refuses the drop. Dragging a placed preview off the wall disconnects its receivers.
TEST(SourceTile_Drop, WallCellSwitchesItsReceivers) {
    const struct {
        const char* layout;
        const char* cell;
        const char* sent;
        size_t placed;
    } cases[] = {
        { "HALL-Quad", "1_1", "matrix set CAM-1 RX-04 \r\n", 1 },
        { "HALL-Duo", "0_0", "matrix set CAM-1 RX-01 RX-02 \r\n", 1 },
        { "HALL-Quad", "1_0", "", 0 },
    };
    TileStage s;
    ASSERT_TRUE(s.Build());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.cell);
        CTVWallDlg* wall = s.HallView(c.layout);
        Drag(TileCentre(s.cam1()), CellCentre(wall, c.cell));
        EXPECT_TRUE(s.node.WaitReceived(c.sent));
        EXPECT_EQ(wall->m_windows.size(), c.placed);
        EXPECT_EQ(CVideoDlg::GetLiveCount(), static_cast<long>(c.placed));
    }

    CTVWallDlg* wall = s.HallView("HALL-Quad");
    Drag(TileCentre(s.cam1()), CellCentre(wall, "1_1"));
    ASSERT_EQ(wall->m_windows.size(), 1u);
    EXPECT_TRUE(s.node.WaitReceived("matrix set CAM-1 RX-04 \r\n"));
    s.node.ExpectNothingUnread();
    const RECT w = ScreenRect(wall->m_hWnd);
    Drag(CentreOf(ScreenRect(wall->m_windows.front()->m_hWnd)), POINT{ w.right - 20, w.bottom + 200 });
    EXPECT_TRUE(s.node.WaitReceived("matrix set NULL RX-04 \r\n"));
    EXPECT_TRUE(PumpUntil([&] { return wall->m_windows.empty() && CVideoDlg::GetLiveCount() == 0; }, 2000));
}

// In the location list a drop places nothing and sends nothing.
TEST(SourceTile_Drop, LocationListTakesNoDrop) {
    TileStage s;
    ASSERT_TRUE(s.Build());
    s.LocationView();
    Drag(TileCentre(s.cam1()), TileCentre(s.panel.m_tiles.front()));
    EXPECT_TRUE(s.node.WaitReceived(""));
    EXPECT_EQ(CVideoDlg::GetLiveCount(), 0);
    EXPECT_TRUE(s.panel.m_tiles.front()->m_windows.empty());
}

// The ALL button: pressed look and bold text while a source is over it, plain again when
// it leaves; a drop on it switches the transmitter to every receiver of the view. In the
// location list: each online free and wall receiver of every location once, names compared
// whole (RX-1 is not part of RX-10). In a group view: every online wall receiver and every
// single display that takes drops, with previews only on the visible page.
TEST(SourceTile_All, FeedbackAndDropInBothViews) {
    TileStage s;
    ASSERT_TRUE(s.Build());
    CWndStatic* tile = s.cam1();
    const POINT all = TileCentre(&s.all);

    CTVWallDlg* wall = s.HallView("HALL-Quad");
    auto highlighted = [&](int on) {
        return PumpUntil([&] { return s.all.m_bHighlight == on && s.all.m_nFontWeight == (on ? 700 : 400); }, 3000);
    };
    const POINT p = Press(TileCentre(tile));
    MoveThrough(p, all);
    EXPECT_TRUE(highlighted(1)) << "over the button";
    MoveThrough(all, POINT{ all.x + 500, all.y - 250 }, 4);
    EXPECT_TRUE(highlighted(0)) << "off the button";
    MoveThrough(POINT{ all.x + 500, all.y - 250 }, all, 4);
    EXPECT_TRUE(highlighted(1)) << "over the button again";
    Release();
    EXPECT_EQ(s.all.m_bHighlight, 0);
    EXPECT_EQ(s.all.m_nFontWeight, 400);
    EXPECT_TRUE(s.node.WaitReceived("matrix set CAM-1 RX-01 RX-02 RX-04 RX-07 RX-10\r\n"));
    EXPECT_EQ(wall->m_windows.size(), 3u);
    for (CTVWallDlg* t : s.panel.m_tiles) {
        if (t != wall) {
            EXPECT_TRUE(t->m_windows.empty());
        }
    }
    EXPECT_EQ(CVideoDlg::GetLiveCount(), 3);
    EXPECT_EQ(tile->m_player.GetRendererCount(), 4);
    for (CVideoDlg* preview : wall->m_windows) EXPECT_TRUE(preview->IsWindowVisible());

    s.LocationView();
    EXPECT_EQ(CVideoDlg::GetLiveCount(), 0);
    Drag(TileCentre(tile), all);
    EXPECT_TRUE(s.node.WaitReceived("matrix set CAM-1 RX-07 RX-10 RX-01 RX-02 RX-04 RX-1\r\n"));
    EXPECT_EQ(CVideoDlg::GetLiveCount(), 0);

    // An empty panel: nothing to switch, nothing sent.
    s.panel.ClearTiles();
    s.node.ExpectNothingUnread();
    Drag(TileCentre(tile), all);
    EXPECT_TRUE(s.node.WaitReceived(""));
}

// What the node hears of a drop names the transmitter and the receivers by their whole
// true names, in UTF-8: a transmitter's name longer than 29 characters, one beyond ASCII,
// and a wall window over two receivers, one of them beyond ASCII, each followed by a blank.
// (A drop that places nothing on a display sends nothing: the tests of drags let go away
// from every display, of an offline display and of a float that lost its drag.)
TEST(SourceTile_Drop, NodeHearsWholeTrueNamesInUtf8) {
    TileStage s;
    ASSERT_TRUE(s.Build());
    const std::string longName = "Lobby-Camera-North-Entrance-Wide-Angle";   // 38 characters
    const std::string frontDesk = "\xE5\x89\x8D\xE5\x8F\xB0-1";
    for (const std::string& name : { longName, frontDesk }) {
        s.list.AddSourceTile(Record(name, "", kLive));
        s.list.StartTilePreview(name.c_str(), StreamUrl(kLive).c_str());
    }
    CWndStatic* longTile = s.Tile(3);
    CWndStatic* frontTile = s.Tile(4);
    ASSERT_TRUE(PumpUntil([&] { return longTile->m_player.m_bFrameReceived.load() && frontTile->m_player.m_bFrameReceived.load(); },
                          8000));
    const struct {
        const char* name;
        CWndStatic* source;
        bool gallery;       // the Gallery's wall, else the Desk's displays
        const char* onto;   // a single display's receiver; on the wall its window
        std::string sent;
    } cases[] = {
        { "a true name of 38 characters", longTile, false, "RX-20", "matrix set " + longName + " RX-20\r\n" },
        { "a transmitter beyond ASCII", frontTile, false, "RX-21", "matrix set " + frontDesk + " RX-21\r\n" },
        { "a receiver beyond ASCII in a wall window", frontTile, true, nullptr,
          "matrix set " + frontDesk + " RX-30 RX-3\xC3\x85 \r\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        POINT target;
        if (c.gallery) {
            target = CellCentre(s.GalleryView(), "0_1");
        } else {
            s.DeskView();
            target = TileCentre(s.DisplayOf(c.onto));
        }
        Drag(TileCentre(c.source), target);
        EXPECT_TRUE(s.node.WaitReceived(c.sent)) << s.node.Received();
        EXPECT_EQ(CVideoDlg::GetLiveCount(), 1) << "the preview stays where it was dropped";
    }
}

// The float loses the focus to no window in the middle of a drag (another program took
// it): the tile finishes the drop where the float is. A note that comes when no drag is
// under way only lets the capture go.
TEST(SourceTile_Switch, FocusLostToNoWindowFinishesTheDrop) {
    TileStage s;
    ASSERT_TRUE(s.Build());
    s.DeskView();
    CWndStatic* tile = s.cam1();
    CTVWallDlg* desk = s.DisplayOf("RX-21");
    const POINT p = Press(TileCentre(tile));
    MoveThrough(p, TileCentre(desk));
    ASSERT_NE(tile->m_pFloat, nullptr);
    ASSERT_EQ(::GetFocus(), tile->m_pFloat->m_hWnd) << "the float shown for the drag has the focus";
    ::SetFocus(nullptr);
    EXPECT_TRUE(s.node.WaitReceived("matrix set CAM-1 RX-21\r\n"));
    EXPECT_EQ(tile->m_pFloat, nullptr);
    EXPECT_EQ(tile->m_bDragging, 0);
    EXPECT_EQ(desk->m_windows.size(), 1u);
    EXPECT_NE(::GetCapture(), tile->m_hWnd);
    Release();
    EXPECT_TRUE(s.node.NothingMore()) << "the release sends nothing more";

    ::SetCapture(tile->m_hWnd);
    tile->SendMessage(WM_TILE_SWITCH, 0, 0);
    EXPECT_NE(::GetCapture(), tile->m_hWnd);
    EXPECT_EQ(CVideoDlg::GetLiveCount(), 1);
    EXPECT_TRUE(s.node.NothingMore()) << "the note without a drag sends nothing";
}

// A float that ends up on no display tile (its drag lost the capture, and the button was let
// go over the float itself) deletes itself; it is never left behind, hidden.
TEST(SourceTile_Float, UnplacedFloatDeletesItself) {
    TileStage s;
    ASSERT_TRUE(s.Build());
    s.DeskView();
    CWndStatic* tile = s.cam1();
    const POINT p = Press(TileCentre(tile));
    MoveThrough(p, POINT{ p.x + 300, p.y - 400 });
    ASSERT_NE(tile->m_pFloat, nullptr);
    const HWND f = tile->m_pFloat->m_hWnd;
    ::ReleaseCapture();   // as when another window takes the mouse
    testsupport::PumpMessages();
    Release();
    EXPECT_FALSE(::IsWindow(f));
    EXPECT_EQ(CVideoDlg::GetLiveCount(), 0);
    EXPECT_EQ(tile->m_pFloat, nullptr);
    EXPECT_EQ(tile->m_bDragging, 0);
    EXPECT_EQ(tile->m_player.GetRendererCount(), 1);
    EXPECT_TRUE(s.node.WaitReceived(""));
}

// The node's switching report puts copies of the preview on every visible cell and single
// display of the receiver, sending nothing; a display on another page gets none, and a drag
// under way keeps its own float.
TEST(SourceTile_Show, CopiesOnTheReceiversDisplays) {
    TileStage s;
    ASSERT_TRUE(s.Build());
    CWndStatic* tile = s.cam1();
    CTVWallDlg* wall = s.HallView("HALL-Quad");
    tile->ShowOnReceiver("RX-04");
    tile->ShowOnReceiver("RX-07");   // a single display on the second page
    ASSERT_EQ(wall->m_windows.size(), 1u);
    CVideoDlg* copy = wall->m_windows.front();
    RECT cell = wall->CellRectFromKey("1_1");
    wall->ClientToScreen(&cell);
    EXPECT_TRUE(::PtInRect(&cell, CentreOf(ScreenRect(copy->m_hWnd))));
    EXPECT_TRUE(Attached(tile, copy->m_hWnd));
    EXPECT_EQ(CVideoDlg::GetLiveCount(), 1);

    s.DeskView();
    const POINT p = Press(TileCentre(tile));
    MoveThrough(p, POINT{ p.x + 40, p.y - 300 });
    CVideoDlg* dragged = tile->m_pFloat;
    ASSERT_NE(dragged, nullptr);
    tile->ShowOnReceiver("RX-20");
    EXPECT_EQ(tile->m_pFloat, dragged);
    EXPECT_EQ(s.DisplayOf("RX-20")->m_windows.size(), 1u);
    MoveThrough(POINT{ p.x + 40, p.y - 300 }, TileCentre(s.DisplayOf("RX-21")));
    Release();
    EXPECT_TRUE(s.node.WaitReceived("matrix set CAM-1 RX-21\r\n"));
    EXPECT_EQ(CVideoDlg::GetLiveCount(), 2);
}

// A report that lays copies while the operator holds a button down leaves the button its
// focus, its pressed state and the click of its release.
TEST(SourceTile_Show, CopiesLeaveAHeldButtonItsClick) {
    TileStage s;
    ASSERT_TRUE(s.Build());
    CWndStatic* tile = s.cam1();
    CTVWallDlg* wall = s.HallView("HALL-Quad");
    const HWND button = s.all.m_hWnd;
    Press(CentreOf(button));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == button; })) << "the press gave the button no focus";
    tile->ShowOnReceiver("RX-04");
    ASSERT_EQ(wall->m_windows.size(), 1u);
    EXPECT_EQ(::GetFocus(), button);
    EXPECT_NE(s.all.SendMessage(BM_GETSTATE) & BST_PUSHED, 0);
    Release();
    EXPECT_TRUE(PumpUntil([&] { return s.host.m_nAllClicks == 1; })) << "the release made no click";
    EXPECT_TRUE(s.node.WaitReceived(""));
}

// A stream that goes quiet clears the frame flag from its download thread, and the tile
// can no longer be dragged until frames come again.
TEST(SourceTile_Drag, QuietStreamStopsDrags) {
    Transmitters quiet;
    std::string error;
    TransmitterConfig c = SmallTx("127.0.41.4", "CAM-4", SimMisbehaviour::Stall);
    c.afterFrames = 20;
    ASSERT_TRUE(quiet.Start(c, &error)) << error;
    TileStage s;
    ASSERT_TRUE(s.Build());
    s.DeskView();
    s.list.AddSourceTile(Record("CAM-4", "", "127.0.41.4"));
    s.list.StartTilePreview("CAM-4", StreamUrl("127.0.41.4").c_str());
    CWndStatic* tile = s.Tile(3);
    ASSERT_TRUE(PumpUntil([&] { return tile->m_player.m_bFrameReceived.load() == 1; }, 5000));
    ASSERT_TRUE(PumpUntil([&] { return tile->m_player.m_bFrameReceived.load() == 0; }, 8000));
    Drag(TileCentre(tile), TileCentre(s.DisplayOf("RX-20")));
    EXPECT_TRUE(s.node.WaitReceived(""));
    EXPECT_EQ(CVideoDlg::GetLiveCount(), 0);
}

namespace {

std::wstring WriteLogo(const wchar_t* name, const std::vector<uint8_t>& png) {
    const std::wstring path = uitest::TempPath(name);
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(h, png.data(), static_cast<DWORD>(png.size()), &written, nullptr);
    ::CloseHandle(h);
    return path;
}

// What the screen shows of a window's client area (client coordinates).
ScreenGrab Shown(CWnd* w) { return ScreenGrab(ClientRectOnScreen(w->m_hWnd)); }

bool IsGrey(const Rgb& c, int value, int tolerance = 2) { return Near(c, Rgb{ value, value, value }, tolerance); }

}  // namespace

// An offline tile shows the node's logo in grey over its skin picture: 80 % of the width,
// centred in the picture area (at 192 by 133: 153 by 44 at (19, 31)); the grey of a pure
// red logo is 0.3 · 255. An online tile shows no logo. Under the picture, the label strip
// in the list's colour carries the display name.
TEST(SourceTile_Paint, OfflineTileShowsTheGreyLogo) {
    std::vector<uint8_t> red(261 * 76 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
    const std::wstring saved = theApp.m_strLogoPath;
    theApp.m_strLogoPath = WriteLogo(L"halvane-tile-logo.png", EncodePng(261, 76, red));
    CWndStatic::ReleaseSharedImages();
    {
        TileStage s;
        ASSERT_TRUE(s.Build());
        CWndStatic* offline = s.Tile(1);
        CWndStatic* online = s.Tile(2);   // no frames yet: only the skin picture
        for (CWndStatic* t : { offline, online }) {
            t->Invalidate();
            t->UpdateWindow();
        }
        const struct {
            int x, y;
            bool grey;
        } points[] = { { 20, 32, true }, { 171, 74, true }, { 96, 53, true }, { 17, 53, false },
                       { 173, 53, false }, { 96, 29, false }, { 96, 77, false } };
        auto ink = [](const ScreenGrab& g) {
            int n = 0;
            for (int x = 0; x < 192; ++x)
                for (int y = 113; y < 133; ++y) n += g.At(x, y).r < 160;
            return n;
        };
        // The screen is read once it shows what is checked (bounded), then checked.
        ScreenGrab offlineShown = Shown(offline), onlineShown = Shown(online);
        PumpUntil([&] {
            offlineShown = Shown(offline);
            onlineShown = Shown(online);
            for (const auto& p : points)
                if (IsGrey(offlineShown.At(p.x, p.y), 76) != p.grey || IsGrey(onlineShown.At(p.x, p.y), 76)) return false;
            return IsGrey(offlineShown.At(2, 130), 210, 2) && ink(onlineShown) > 20;
        }, 3000);
        for (const auto& p : points) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            EXPECT_EQ(IsGrey(offlineShown.At(p.x, p.y), 76), p.grey);
            EXPECT_FALSE(IsGrey(onlineShown.At(p.x, p.y), 76));
        }
        EXPECT_TRUE(IsGrey(offlineShown.At(2, 130), 210, 2)) << "the label strip";
        EXPECT_GT(ink(onlineShown), 20) << "the display name is drawn in the strip";
    }
    theApp.m_strLogoPath = saved;
    CWndStatic::ReleaseSharedImages();
}

// Screenshots for a person to judge (in ScreenshotDir()), each taken once the screen shows
// what it is for: the source list with live tiles, each showing its own transmitter's
// picture, and an offline one; CAM-1's copy on its receiver's wall cell; a drag in progress
// over a wall, the float showing its source; and the drop it ends in, at the node and on
// the cell.
TEST(SourceTile_Paint, Screenshots) {
    const std::wstring saved = theApp.m_strLogoPath;
    theApp.m_strLogoPath = WriteLogo(L"halvane-node-logo.png", MakeLogoPng(261, 76, "HALVANE"));
    CWndStatic::ReleaseSharedImages();
    Transmitters more;
    std::string error;
    const char* labels[] = { "Podium", "Stage", "Foyer", "Atrium" };
    const Rgb colours[] = { { 0x3B, 0x5B, 0xD8 }, { 0xC8, 0x4A, 0x1E }, { 0x4E, 0xA0, 0x2E }, { 0x9A, 0x3F, 0xB0 } };
    for (int i = 0; i < 4; ++i) {
        TransmitterConfig c = Coloured(SmallTx("127.0.41." + std::to_string(10 + i), labels[i]), colours[i]);
        ASSERT_TRUE(more.Start(c, &error)) << error;
    }
    std::vector<Rgb> all = { kCam1Colour };
    all.insert(all.end(), std::begin(colours), std::end(colours));
    auto others = [&](const Rgb& own) {
        std::vector<Rgb> rest;
        for (const Rgb& c : all)
            if (c != own) rest.push_back(c);
        return rest;
    };
    {
        TileStage s;
        ASSERT_TRUE(s.Build());
        for (int i = 0; i < 4; ++i) {
            const std::string name = std::string("CAM-") + std::to_string(5 + i);
            s.list.AddSourceTile(Record(name, labels[i], "127.0.41." + std::to_string(10 + i)));
            s.list.StartTilePreview(name.c_str(), StreamUrl("127.0.41." + std::to_string(10 + i)).c_str());
        }
        s.list.AddSourceTile(Record("Lobby-Camera-North-Entrance-Wide-Angle", "", "127.0.41.2", 0));
        CTVWallDlg* wall = s.HallView("HALL-Quad");
        s.cam1()->ShowOnReceiver("RX-01");
        ASSERT_EQ(wall->m_windows.size(), 1u);

        // The live tiles of the first page: CAM-1 and CAM-5 to CAM-8, each with its own
        // picture; CAM-2 is offline and shows none.
        const struct {
            size_t tile;
            Rgb colour;
        } live[] = { { 0, kCam1Colour }, { 3, colours[0] }, { 4, colours[1] }, { 5, colours[2] }, { 6, colours[3] } };
        RECT cell = wall->CellRectFromKey("0_0");
        ::InflateRect(&cell, -8, -8);
        wall->ClientToScreen(&cell);
        auto listShown = [&](std::string* why) {
            for (const auto& t : live) {
                std::string one;
                if (!ShowsPictureOf(ScreenGrab(ScreenRect(s.Tile(t.tile)->m_hWnd)), t.colour, others(t.colour), &one)) {
                    if (why) *why = "tile " + std::to_string(t.tile) + ": " + one;
                    return false;
                }
            }
            std::string one;
            if (!ShowsPictureOf(ScreenGrab(cell), kCam1Colour, others(kCam1Colour), &one)) {
                if (why) *why = "the copy on RX-01's cell: " + one;
                return false;
            }
            if (!ShowsNoPictureOf(ScreenGrab(ScreenRect(s.Tile(1)->m_hWnd)), all, &one)) {
                if (why) *why = "the offline tile CAM-2: " + one;
                return false;
            }
            return true;
        };
        std::string why;
        EXPECT_TRUE(PumpUntil([&] { return listShown(&why); }, 10000)) << why;
        EXPECT_TRUE(SaveScreenPng(ScreenshotPath(L"source-list.png")));

        // CAM-5 dragged over the bottom right cell: the float shows its picture.
        CWndStatic* podium = s.Tile(3);
        const POINT p = Press(TileCentre(podium));
        MoveThrough(p, CellCentre(wall, "1_1"));
        ASSERT_NE(podium->m_pFloat, nullptr);
        const HWND floatWnd = podium->m_pFloat->m_hWnd;
        EXPECT_TRUE(PumpUntil([&] { return ShowsPictureOf(ScreenGrab(ScreenRect(floatWnd)), colours[0], others(colours[0]), &why); },
                              5000))
            << "the float: " << why;
        EXPECT_TRUE(SaveScreenPng(ScreenshotPath(L"source-drag.png")));
        Release();
        EXPECT_TRUE(s.node.WaitReceived("matrix set CAM-5 RX-04 \r\n"));
        RECT dropped = wall->CellRectFromKey("1_1");
        ::InflateRect(&dropped, -8, -8);
        wall->ClientToScreen(&dropped);
        EXPECT_TRUE(PumpUntil([&] { return ShowsPictureOf(ScreenGrab(dropped), colours[0], others(colours[0]), &why); }, 5000))
            << "the cell the float was dropped on: " << why;
        EXPECT_TRUE(SaveScreenPng(ScreenshotPath(L"source-drop.png")));
    }
    theApp.m_strLogoPath = saved;
    CWndStatic::ReleaseSharedImages();
}
