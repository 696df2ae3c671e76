// Faults of the source tiles, shown with the real mouse and live streams of simulated
// transmitters: a press that outlived its stroke started drags nobody made, a second tile of
// one true name restarted the first one's player, a name from the node cut the switching
// command into two, and a name that is not valid UTF-8 neither played nor switched. The
// text client is connected to a node double on loopback. Runs on a display of its own.
#include <gtest/gtest.h>
#include "DataOP/Messages.h"
#include "app/Helpers.h"
#include "app/LogFile.h"
#include "model/JsonDataManager.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/ui/SourceListTestUtil.h"
#include "ui/TVWallDlg.h"
#include "ui/VideoDlg.h"
#include "ui/WndStatic.h"
#include <functional>
#include <iterator>

using namespace srctest;
using namespace testsupport;

namespace {

const char kNode[] = "127.0.2.10";
const char kLive1[] = "127.0.2.11";
const char kLive2[] = "127.0.2.12";
const char kNowhere[] = "127.0.2.13";   // nothing listens there
const LONG kNoPoint = 0x7FFFFFFF;

const char kDevices[] = R"([
 {"deviceType":"Receiver","trueName":"RX-20","aliasName":"Desk Left","online":true,"group":[{"name":"Desk","sequence":1}]},
 {"deviceType":"Receiver","trueName":"RX-21","online":true,"group":[{"name":"Desk","sequence":1}]}
])";

class SourceEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        CJsonDataManager::GetInstance()->ParseDevices(kDevices);
        std::string error;
        m_txs.reset(new Transmitters);
        if (!m_txs->Start(SmallTx(kLive1, "CAM-1"), &error) || !m_txs->Start(SmallTx(kLive2, "CAM-2"), &error))
            ADD_FAILURE() << "transmitters: " << error;
    }
    void TearDown() override { m_txs.reset(); }

private:
    std::unique_ptr<Transmitters> m_txs;
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new SourceEnvironment);

// The main-window stand-in with the Desk's two single displays and the node link.
struct DeskStage : Stage {
    NodeLink node{ kNode };
    bool Build() {
        if (!Create(true)) { ADD_FAILURE() << "no stage"; return false; }
        if (!node.Connected()) { ADD_FAILURE() << "no node link"; return false; }
        list.ResetLayout();
        for (const char* rx : { "RX-20", "RX-21" }) {
            CPXDeviceRX r;
            CJsonDataManager::GetInstance()->FindRx(rx, r);
            panel.AddSingleScreen(&r);
        }
        panel.m_nMode = 4;
        panel.m_strGroupName = L"Desk";
        host.UpdateWindow();
        PumpFor(100);
        return true;
    }
    // A live tile of this true name playing the stream at address; true once it shows frames.
    CWndStatic* LiveTile(const std::string& name, const char* address) {
        list.AddSourceTile(Record(name, "", address));
        list.StartTilePreview(name.c_str(), StreamUrl(address).c_str());
        CWndStatic* tile = list.m_tiles.back();
        return PumpUntil([&] { return tile->m_player.m_bFrameReceived.load() == 1; }, 8000) ? tile : nullptr;
    }
    ~DeskStage() {
        panel.ClearTiles();
        list.StopAllPreviews();
    }
    CTVWallDlg* Display(size_t i) const { return panel.m_tiles.at(i); }
};

POINT CentreOfWnd(const CWnd* w) { return CentreOf(ScreenRect(w->m_hWnd)); }

// Moves with the button as it is, in even steps, each confirmed and handled.
bool MoveThrough(POINT from, POINT to, int steps = 12) {
    for (int i = 1; i <= steps; ++i)
        if (!MouseMoveTo(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps)) return false;
    PumpFor(30);
    return true;
}

// The log file of this program, read back by the checks of refused commands.
class ScopedLog {
public:
    ScopedLog() : m_path(uitest::TempPath(L"source-faults.log")) {
        ::DeleteFileW(m_path.c_str());
        CLogFile::GetInstance()->SetPathW(m_path.c_str());
    }
    ~ScopedLog() { CLogFile::GetInstance()->SetPathW(L""); }
    std::string Text() const { return uitest::ReadBinaryFile(m_path); }

private:
    std::wstring m_path;
};

}  // namespace

// A source tile's press lasts for the button's one stroke. Display tiles take no capture on
// a press, so a press made on a display and slid into the live tile with the button held
// reaches the tile as moves with the button down: a press point left over from an earlier
// stroke (a click, a stroke whose release went elsewhere because the tile lost the mouse)
// would start a drag from it, put a float on the pointer and, released over a display,
// switch it. None of these may start anything.
TEST(SourceTilePress, NoDragFromAnEarlierStroke) {
    const struct {
        const char* name;
        std::function<void(DeskStage&, CWndStatic*)> before;
    } cases[] = {
        { "after a click on the tile", [](DeskStage&, CWndStatic* tile) {
              ClickCentre(tile->m_hWnd);
              PumpFor(50);
          } },
        { "after a click on the tile that had lost the mouse meanwhile", [](DeskStage&, CWndStatic* tile) {
              const POINT c = CentreOfWnd(tile);
              MouseMoveTo(c.x, c.y);
              MouseLeftDown();
              ::ReleaseCapture();   // as when another window takes the mouse
              PumpFor(30);
              MouseLeftUp();   // over the tile, which alone sees the release
              PumpFor(50);
          } },
        { "after a stroke whose release went elsewhere, then a move without the button over the tile",
          [](DeskStage& s, CWndStatic* tile) {
              const POINT c = CentreOfWnd(tile);
              MouseMoveTo(c.x, c.y);
              MouseLeftDown();
              ::ReleaseCapture();   // as when another window takes the mouse
              PumpFor(30);
              const POINT away = CentreOfWnd(s.Display(1));   // one jump: the tile sees no move
              MouseMoveTo(away.x, away.y);
              MouseLeftUp();
              PumpFor(50);
              MoveThrough(away, c, 4);
          } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeskStage s;
        ASSERT_TRUE(s.Build());
        CWndStatic* tile = s.LiveTile("CAM-1", kLive1);
        ASSERT_NE(tile, nullptr) << "no frames";
        c.before(s, tile);
        EXPECT_EQ(kNoPoint, tile->m_ptPress.x) << "the press ended with its stroke";
        // What the earlier stroke sent, and a preview it may have left on a display, are its
        // own; only what the next stroke makes counts.
        s.node.WaitReceived(s.node.Received());
        s.node.ExpectNothingUnread();
        const int previewsBefore = CVideoDlg::GetLiveCount();
        // The stroke that was reported: pressed on one display, through the live tile, on to
        // the other display, released there.
        const POINT start = CentreOfWnd(s.Display(0));
        ASSERT_TRUE(MouseMoveTo(start.x, start.y));
        ASSERT_TRUE(MouseLeftDown());
        const POINT through = CentreOfWnd(tile);
        ASSERT_TRUE(MoveThrough(start, through));
        ASSERT_TRUE(MoveThrough(through, POINT{ through.x + 40, through.y - 30 }, 4));
        EXPECT_EQ(nullptr, tile->m_pFloat) << "a float appeared";
        EXPECT_EQ(0, tile->m_bDragging);
        ASSERT_TRUE(MoveThrough(POINT{ through.x + 40, through.y - 30 }, CentreOfWnd(s.Display(1))));
        ASSERT_TRUE(MouseLeftUp());
        PumpFor(100);
        EXPECT_EQ(previewsBefore, CVideoDlg::GetLiveCount()) << "the stroke made a float or a preview";
        EXPECT_TRUE(s.node.WaitReceived("")) << s.node.Received();
    }
}

// A drag that the switch note ends (the float lost the focus to no window) ends its press
// too: the button, still held, brought back over the tile starts no second drag.
TEST(SourceTilePress, SwitchDropEndsThePress) {
    DeskStage s;
    ASSERT_TRUE(s.Build());
    CWndStatic* tile = s.LiveTile("CAM-1", kLive1);
    ASSERT_NE(tile, nullptr) << "no frames";
    s.node.ExpectNothingUnread();
    const POINT c = CentreOfWnd(tile);
    ASSERT_TRUE(MouseMoveTo(c.x, c.y));
    ASSERT_TRUE(MouseLeftDown());
    const POINT desk = CentreOfWnd(s.Display(1));
    ASSERT_TRUE(MoveThrough(c, desk));
    ASSERT_NE(nullptr, tile->m_pFloat);
    ::SetFocus(nullptr);
    EXPECT_TRUE(s.node.WaitReceived("matrix set CAM-1 RX-21\r\n")) << s.node.Received();
    ASSERT_EQ(nullptr, tile->m_pFloat);
    EXPECT_EQ(kNoPoint, tile->m_ptPress.x);
    ASSERT_TRUE(MoveThrough(desk, c));
    ASSERT_TRUE(MoveThrough(c, POINT{ c.x + 40, c.y - 30 }, 4));
    EXPECT_EQ(nullptr, tile->m_pFloat) << "a second drag started";
    EXPECT_EQ(0, tile->m_bDragging);
    ASSERT_TRUE(MouseLeftUp());
    PumpFor(100);
    EXPECT_EQ(1, CVideoDlg::GetLiveCount()) << "only the dropped preview";
    EXPECT_TRUE(s.node.WaitReceived("matrix set CAM-1 RX-21\r\n")) << s.node.Received();
}

// Starting the previews of a true name starts the tiles of that name that are not playing:
// a tile already playing keeps its own stream and its one picture, an offline tile stays
// without preview, and two stopped tiles of one name both start.
TEST(SameNameTiles, OnlyStoppedOnlineTilesStart) {
    DeskStage s;
    ASSERT_TRUE(s.Build());
    CWndStatic* first = s.LiveTile("CAM-1", kLive1);
    ASSERT_NE(first, nullptr) << "no frames";
    CWndStatic* second = s.LiveTile("CAM-1", kLive2);
    ASSERT_NE(second, nullptr) << "no frames";
    s.list.AddSourceTile(Record("CAM-1", "", kNowhere, 0));
    CWndStatic* offline = s.list.m_tiles.back();
    s.list.StartTilePreview("CAM-1", StreamUrl(kNowhere).c_str());
    EXPECT_EQ(StreamUrl(kLive1), first->m_player.GetUrl()) << "the first tile keeps its stream";
    EXPECT_EQ(1, first->m_player.GetRendererCount());
    EXPECT_EQ(StreamUrl(kLive2), second->m_player.GetUrl());
    EXPECT_EQ(1, second->m_player.GetRendererCount());
    EXPECT_FALSE(offline->m_player.AreThreadsRunning()) << "an offline tile has nothing to play";

    s.list.AddSourceTile(Record("CAM-2", "", kLive2));
    s.list.AddSourceTile(Record("CAM-2", "", kLive2));
    s.list.StartTilePreview("CAM-2", StreamUrl(kLive2).c_str());
    for (auto it = std::prev(s.list.m_tiles.end(), 2); it != s.list.m_tiles.end(); ++it) {
        CWndStatic* t = *it;
        EXPECT_TRUE(PumpUntil([&] { return t->m_player.m_bFrameReceived.load() == 1; }, 8000)) << "both tiles play";
    }
}

// The reported attack: a transmitter whose true name carries CR LF and a second command. Its
// tile plays and can be dragged, but the drop sends no line at all, and the log says why.
TEST(CommandNames, NameWithALineBreakSendsNothing) {
    ScopedLog log;
    DeskStage s;
    ASSERT_TRUE(s.Build());
    const std::string name = "TX-01\r\nconfig set device sinkpower off";
    CWndStatic* tile = s.LiveTile(name, kLive1);
    ASSERT_NE(tile, nullptr) << "no frames";
    s.node.ExpectNothingUnread();
    const POINT c = CentreOfWnd(tile);
    ASSERT_TRUE(MouseMoveTo(c.x, c.y));
    ASSERT_TRUE(MouseLeftDown());
    ASSERT_TRUE(MoveThrough(c, CentreOfWnd(s.Display(1))));
    ASSERT_TRUE(MouseLeftUp());
    PumpFor(100);
    EXPECT_TRUE(s.node.WaitReceived("")) << s.node.Received();
    EXPECT_NE(std::string::npos, log.Text().find("Command not sent")) << log.Text();
    EXPECT_NE(std::string::npos, log.Text().find("matrix set TX-01\\r\\nconfig set device sinkpower off RX-21"))
        << log.Text();
}

// A true name that is not valid UTF-8 is the node's bytes: its preview starts by that name,
// and a drop names it to the node byte for byte.
TEST(CommandNames, NameThatIsNotUtf8KeepsItsBytes) {
    DeskStage s;
    ASSERT_TRUE(s.Build());
    const std::string name = "CAM-\xFF\xC3";
    CWndStatic* tile = s.LiveTile(name, kLive1);
    ASSERT_NE(tile, nullptr) << "the preview did not start by the node's name";
    s.node.ExpectNothingUnread();
    const POINT c = CentreOfWnd(tile);
    ASSERT_TRUE(MouseMoveTo(c.x, c.y));
    ASSERT_TRUE(MouseLeftDown());
    ASSERT_TRUE(MoveThrough(c, CentreOfWnd(s.Display(1))));
    ASSERT_TRUE(MouseLeftUp());
    PumpFor(100);
    EXPECT_TRUE(s.node.WaitReceived("matrix set CAM-\xFF\xC3 RX-21\r\n")) << s.node.Received();
}
