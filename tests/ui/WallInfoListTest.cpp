// The layout list of a wall information panel under the real mouse: clicks through the
// 5-second gate (the tick count comes from a seam, so nothing sleeps), scrolling by drag,
// and no scroll from a press made outside the list.
#include <gtest/gtest.h>
#include "app/PexoraApp.h"
#include "tests/support/MouseInput.h"
#include "tests/ui/WallTestKit.h"
#include "ui/TVInfoStatic.h"
#include "ui/TVWallPXDlg.h"
#include "ui/TvWallInfoDlg.h"

using namespace walltest;
using namespace testsupport;

namespace {

DWORD g_now = 0;

DWORD FakeTicks() { return g_now; }

// A visible group view with one wall of `layouts` layouts named HALL-L00, HALL-L01, ...
struct ListFixture {
    explicit ListFixture(int layouts) : f(true) {
        for (int i = 0; i < layouts; ++i) {
            char name[32];
            snprintf(name, sizeof(name), "HALL-L%02d", i);
            scenes.push_back(MakeScene(name, 2, 2, { { "0_0", "RX-1" } }));
            f.panel.AddVideoWall(scenes.back().get());
        }
        info = f.panel.m_infoDlgs.at(0);
        tile = static_cast<CTVWallPXDlg*>(f.panel.m_tiles.at(0));
        CTVInfoStatic::SetTickSource(&FakeTicks);
        theApp.m_bSmartSource = 0;
        // A click finds its row among the rows the list laid out when it painted them.
        EXPECT_TRUE(PumpUntil([&] { return List().m_rows.size() == static_cast<size_t>(layouts); }, 3000))
            << "the layout list never painted its rows";
    }
    ~ListFixture() { CTVInfoStatic::SetTickSource(nullptr); }
    CTVInfoStatic& List() { return info->m_stripLayouts; }
    // The screen point in the middle of row i as the list shows it now.
    POINT Row(int i) {
        POINT p = { 0, 0 };
        RECT c;
        List().GetClientRect(&c);
        p.x = c.right / 2;
        p.y = List().m_nScroll + i * (CTVInfoStatic::kRowHeight + CTVInfoStatic::kRowGap) + 15;
        List().ClientToScreen(&p);
        return p;
    }
    PanelFixture f;
    std::vector<std::unique_ptr<CPXSceneInfo>> scenes;
    CTvWallInfoDlg* info = nullptr;
    CTVWallPXDlg* tile = nullptr;
};

// After a layout switch the list takes no click for 5 seconds, unless the switching report
// of the new layout has been applied (the application's gate), which lets the next click
// through at once.
TEST(WallInfoList, ClickGate) {
    Node& node = Node::Get();
    ListFixture l(3);
    const struct {
        const char* name;
        DWORD advanceMs;
        int gateOpen;
        int row;
        bool accepted;
    } steps[] = {
        { "first click", 100000, 0, 1, true },
        { "one second later, report not applied", 1000, 0, 2, false },
        { "report applied", 500, 1, 2, true },
        { "exactly 5 s after the last accepted click", 5000, 0, 0, false },
        { "more than 5 s", 1, 0, 0, true },
        { "a click on the current layout passes the gate but switches nothing", 6000, 0, 0, false },
    };
    node.Begin();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        node.ExpectNothingUnread();
        g_now += s.advanceMs;
        theApp.m_bCellClickReady = s.gateOpen;
        const CPXSceneInfo* before = l.tile->m_pScene;
        PauseBetweenPresses();
        ASSERT_TRUE(MouseClick(l.Row(s.row).x, l.Row(s.row).y));
        if (s.accepted) {
            const std::string name = l.scenes[s.row]->m_strName;
            const std::string expected = "scene active " + name + "\r\nparam set HALL " + name.substr(5) + "\r\nmatrix get\r\n";
            EXPECT_EQ(expected, node.TakeAfter(expected));
            EXPECT_EQ(l.scenes[s.row].get(), l.tile->m_pScene);
            EXPECT_EQ(s.row, l.List().m_nSelected);
            EXPECT_EQ(0, theApp.m_bCellClickReady) << "the switch closes the gate";
        } else {
            // The click has arrived; what it posted is handled before the look.
            PumpMessages();
            EXPECT_EQ(before, l.tile->m_pScene);
            EXPECT_EQ("", node.Take());
        }
    }
    node.ExpectNothingUnread();
}

// Dragging the list scrolls it and selects nothing; it does not scroll down past its top
// and scrolls up only while rows lie below the visible area.
TEST(WallInfoList, ScrollingByDrag) {
    Node& node = Node::Get();
    ListFixture l(30);
    g_now += 100000;
    theApp.m_bCellClickReady = 1;
    RECT c;
    l.List().GetClientRect(&c);
    const int height = c.bottom - c.top;
    const int content = 30 * (CTVInfoStatic::kRowHeight + CTVInfoStatic::kRowGap);
    ASSERT_LT(height, content);
    POINT start = { c.right / 2, height - 40 };
    l.List().ClientToScreen(&start);
    node.Begin();

    ASSERT_TRUE(MouseDrag(start, POINT{ start.x, start.y - 100 }, 10, 20));
    EXPECT_TRUE(PumpUntil([&] { return l.List().m_nScroll == -100; }, 3000)) << l.List().m_nScroll;
    EXPECT_EQ(-1, l.List().m_nSelected) << "a drag is no click";
    EXPECT_EQ(nullptr, l.tile->m_pScene);

    ASSERT_TRUE(MouseDrag(POINT{ start.x, start.y - 300 }, POINT{ start.x, start.y - 100 }, 10, 20));
    EXPECT_TRUE(PumpUntil([&] { return l.List().m_nScroll == 0; }, 3000)) << "down only while the list is scrolled";
    PauseBetweenPresses();
    ASSERT_TRUE(MouseDrag(POINT{ start.x, start.y - 300 }, POINT{ start.x, start.y - 200 }, 10, 20));
    EXPECT_EQ(0, l.List().m_nScroll) << "not past its top";

    // Far up in steps of 40 (several strokes, the screen ends above): it goes on while the
    // rows reach below the visible area, then stops. Each stroke's moves have been handled
    // when MouseDrag returns, so a stroke that moved nothing shows at once.
    int scroll = 0;
    for (int stroke = 0; stroke < 6; ++stroke) {
        PauseBetweenPresses();
        ASSERT_TRUE(MouseDrag(start, POINT{ start.x, start.y - 320 }, 8, 20));
        PumpMessages();
        if (l.List().m_nScroll == scroll) break;
        scroll = l.List().m_nScroll;
    }
    EXPECT_LT(height - scroll, content + 40 + 1) << scroll;
    EXPECT_GT(height - scroll, content) << scroll;
    EXPECT_EQ("", node.Take());
    EXPECT_EQ(-1, l.List().m_nSelected);

    // A click after scrolling picks the row shown under the pointer.
    PauseBetweenPresses();
    ASSERT_TRUE(MouseClick(l.Row(25).x, l.Row(25).y));
    const std::string expected = "scene active HALL-L25\r\nparam set HALL L25\r\nmatrix get\r\n";
    EXPECT_EQ(expected, node.TakeAfter(expected));
    EXPECT_EQ(25, l.List().m_nSelected);
    EXPECT_EQ(l.scenes[25].get(), l.tile->m_pScene);
    node.ExpectNothingUnread();
}

// A button pressed on the panel around the list and moved into it is no press of the
// list's: the list counts no drag (and so would take the release as a click).
TEST(WallInfoList, PressOutsideTheListStartsNoDrag) {
    Node& node = Node::Get();
    node.Begin();
    ListFixture l(30);
    l.List().m_dwLastClick = g_now;   // the gate stays shut: the release must switch nothing
    theApp.m_bCellClickReady = 0;
    RECT c;
    l.List().GetClientRect(&c);
    POINT above = { c.right / 2, -20 };   // on the information panel, above the list
    l.List().ClientToScreen(&above);
    ASSERT_TRUE(MouseMoveTo(above.x, above.y));
    ASSERT_TRUE(MouseLeftDown());
    for (int i = 1; i <= 8; ++i) ASSERT_TRUE(MouseMoveTo(above.x, above.y + 15 * i));
    EXPECT_EQ(0, l.List().m_bDragging);
    EXPECT_EQ(0, l.List().m_nScroll);
    EXPECT_NE(l.List().m_hWnd, ::GetCapture());
    ASSERT_TRUE(MouseLeftUp());
    PumpMessages();
    EXPECT_EQ(nullptr, l.tile->m_pScene);
    EXPECT_EQ("", node.Take());
}

}  // namespace
