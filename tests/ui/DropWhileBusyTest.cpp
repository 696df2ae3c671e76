// A source tile dragged with the real mouse while the user-interface thread is busy: the
// press has been handled, and the moves and the release are all in the thread's queue
// before it looks at any of them, as when a report or an earlier drop is still being laid
// out while the operator drags on. Such a drag still switches the source, once, and leaves
// its float on the display. Runs on an X display of its own, against a node double and a
// simulated transmitter.
#include <gtest/gtest.h>
#include "app/PexoraApp.h"
#include "model/JsonDataManager.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/ui/SourceListTestUtil.h"
#include "ui/TVWallDlg.h"
#include "ui/VideoDlg.h"
#include "ui/WndStatic.h"

using namespace srctest;
using namespace testsupport;

namespace {

// Addresses of this program alone.
const char kLive[] = "127.0.4.61";
const char kNode[] = "127.0.4.60";

const char kDevices[] = R"([
 {"deviceType":"Transmitter","trueName":"CAM-1","ip":"127.0.4.61","online":true},
 {"deviceType":"Receiver","trueName":"RX-20","online":true,"group":[{"name":"Desk","sequence":1}]},
 {"deviceType":"Receiver","trueName":"RX-21","online":true,"group":[{"name":"Desk","sequence":1}]}
])";

// Input straight into the queue: nothing here pumps this thread's messages, so its windows
// see none of it until the test pumps. A move waits for the pointer's arrival, so that
// each is queued where it was sent.
void Send(DWORD flags, POINT at = POINT{ 0, 0 }) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    if (flags & MOUSEEVENTF_MOVE) {
        const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
        in.mi.dx = static_cast<LONG>((at.x * 65536LL + w - 1) / w);
        in.mi.dy = static_cast<LONG>((at.y * 65536LL + h - 1) / h);
        flags |= MOUSEEVENTF_ABSOLUTE;
    }
    in.mi.dwFlags = flags;
    ::SendInput(1, &in, sizeof(in));
    if (flags & MOUSEEVENTF_MOVE) {
        WaitFor([&] {
            POINT p;
            return ::GetCursorPos(&p) && p.x == at.x && p.y == at.y;
        }, 2000);
    }
}

// The main window's part with one live source (CAM-1) and the Desk's two displays.
struct BusyStage : Stage {
    NodeLink node{ kNode };
    bool Build() {
        if (!Create(true) || !node.Connected()) return false;
        list.ResetLayout();
        list.AddSourceTile(Record("CAM-1", "", kLive));
        list.StartTilePreview("CAM-1", StreamUrl(kLive).c_str());
        for (const char* name : { "RX-20", "RX-21" }) {
            CPXDeviceRX rx;
            if (!CJsonDataManager::GetInstance()->FindRx(name, rx)) return false;
            panel.AddSingleScreen(&rx);
        }
        panel.m_nMode = 4;
        panel.m_strGroupName = L"Desk";
        host.UpdateWindow();
        return PumpUntil([&] { return Tile(0)->m_player.m_bFrameReceived.load() == 1; }, 8000);
    }
    ~BusyStage() {
        panel.ClearTiles();
        list.StopAllPreviews();
    }
    CTVWallDlg* Display(const char* rx) const {
        for (CTVWallDlg* t : panel.m_tiles)
            if (t->m_strRxName == rx) return t;
        return nullptr;
    }
};

}  // namespace

// Two such drags: the first switches CAM-1 onto RX-20, the second onto RX-21. Each leaves one preview on its display, the tile idle with its
// capture let go, and the stand-in of the main window active again (the float had taken
// the activation for the drag).
TEST(SourceTile_Busy, DragQueuedWholeStillSwitches) {
    CJsonDataManager::GetInstance()->ParseDevices(kDevices);
    Transmitters txs;
    std::string error;
    ASSERT_TRUE(txs.Start(SmallTx(kLive, "CAM-1"), &error)) << error;
    BusyStage s;
    ASSERT_TRUE(s.Build());
    CWndStatic* tile = s.Tile(0);
    s.node.ExpectNothingUnread();
    // The presses lie 40 pixels apart, so the second is no double click.
    struct Case {
        const char* rx;
        int pressOffset;
        const char* line;
    } cases[] = { { "RX-20", -20, "matrix set CAM-1 RX-20\r\n" }, { "RX-21", 20, "matrix set CAM-1 RX-21\r\n" } };
    std::string sent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rx);
        CTVWallDlg* display = s.Display(c.rx);
        ASSERT_NE(display, nullptr);
        POINT from = CentreOf(ScreenRect(tile->m_hWnd));
        from.x += c.pressOffset;
        const POINT to = CentreOf(ScreenRect(display->m_hWnd));
        ASSERT_TRUE(MouseMoveTo(from.x, from.y));
        ASSERT_TRUE(MouseLeftDown());
        const int steps = 12;
        for (int i = 1; i <= steps; ++i)
            Send(MOUSEEVENTF_MOVE, POINT{ from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps });
        Send(MOUSEEVENTF_LEFTUP);
        ASSERT_TRUE(WaitInputHandled());
        sent += c.line;
        EXPECT_TRUE(s.node.WaitReceived(sent)) << "the drag was lost";
        EXPECT_EQ(s.node.Received(), sent);
        ASSERT_EQ(display->m_windows.size(), 1u);
        EXPECT_EQ(::GetParent(display->m_windows.front()->m_hWnd), display->m_hWnd);
        EXPECT_TRUE(display->m_windows.front()->IsWindowVisible());
        EXPECT_EQ(tile->m_pFloat, nullptr);
        EXPECT_EQ(tile->m_bDragging, 0);
        EXPECT_NE(::GetCapture(), tile->m_hWnd);
        EXPECT_EQ(::GetActiveWindow(), s.host.m_hWnd);
    }
    EXPECT_TRUE(s.node.NothingMore());
    EXPECT_EQ(CVideoDlg::GetLiveCount(), 2);
}
