// Dragging the display panel with the real mouse (SendInput, so capture and hit-testing are
// the platform's): the 2-pixel start, the springing back of drags up to 100 pixels, the
// page turn of a longer one, and no drag from a press made outside the panel.
#include <gtest/gtest.h>
#include "tests/support/MouseInput.h"
#include "tests/ui/WallTestKit.h"
#include "ui/TVWallDlg.h"

using namespace walltest;
using namespace testsupport;

namespace {

// Nine locations (two pages) in a visible panel; the press goes into the 25-pixel gap
// between the first two locations, on the panel itself. Until a drag has started, the
// panel has no capture, so the first steps of a drag stay within the gap.
struct DragFixture {
    DragFixture() : f(true) {
        for (int i = 1; i <= 9; ++i) f.panel.AddLocation(L"Group " + std::to_wstring(i));
        PauseBetweenPresses();
        POINT p = { 403, 150 };
        f.panel.ClientToScreen(&p);
        gap = p;
        // The main window's own area left of the panel.
        outside = POINT{ 80, 500 };
        f.host.ClientToScreen(&outside);
    }
    int FirstLeft() const { return f.InPanel(*f.panel.m_tiles[0]).left; }
    bool FirstLeftBecomes(int left) { return PumpUntil([&] { return FirstLeft() == left; }, 3000); }
    PanelFixture f;
    POINT gap, outside;
};

// A press made outside the panel and moved into it with the button held, 100 pixels
// across the locations: nothing may follow it. The release lands in the panel.
void ExpectStrayPressMovesNothing(DragFixture& d) {
    const int before = d.FirstLeft();
    ASSERT_TRUE(MouseMoveTo(d.outside.x, d.outside.y));
    ASSERT_TRUE(MouseLeftDown());
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(MouseMoveTo(d.outside.x + (d.gap.x - d.outside.x) * i / 10, d.outside.y + (d.gap.y - d.outside.y) * i / 10));
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(MouseMoveTo(d.gap.x - 20 * i, d.gap.y));
    EXPECT_EQ(before, d.FirstLeft()) << "the tiles followed a press made outside the panel";
    EXPECT_EQ(0, d.f.panel.m_bDragging);
    ASSERT_TRUE(MouseLeftUp());
    PumpMessages();
    EXPECT_EQ(before, d.FirstLeft());
}

TEST(DisplayPanelDrag, ThresholdsSpringBackAndPage) {
    Node& node = Node::Get();
    node.Begin();
    const struct {
        const char* name;
        int dx;
        int steps;
        int page;
        int firstLeft;
        const char* sent;
    } cases[] = {
        { "2 px does not start a drag", -2, 2, 0, 25, "" },
        { "3 px springs back", -3, 3, 0, 25, "" },
        { "50 px springs back", -50, 10, 0, 25, "" },
        { "100 px springs back", -100, 20, 0, 25, "" },
        { "101 px turns the page", -101, 20, 1, 25 - 1590, "matrix get\r\n" },
        { "150 px to the right on the first page springs back", 150, 30, 0, 25, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        node.ExpectNothingUnread();
        DragFixture d;
        ASSERT_EQ(25, d.FirstLeft());
        ASSERT_TRUE(MouseDrag(d.gap, POINT{ d.gap.x + c.dx, d.gap.y }, c.steps, 20));
        EXPECT_TRUE(d.FirstLeftBecomes(c.firstLeft)) << d.FirstLeft();
        EXPECT_EQ(c.page, d.f.panel.m_nPage);
        EXPECT_EQ(c.sent, node.TakeAfter(c.sent));
        EXPECT_EQ(0, d.f.panel.m_bDragging);
        EXPECT_NE(d.f.panel.m_hWnd, ::GetCapture());

        // The release ended the press: a press elsewhere moves nothing, and a paging button
        // turns exactly one page, as if no drag had been.
        ExpectStrayPressMovesNothing(d);
        if (c.page == 0) d.f.panel.PageRight(1);
        else d.f.panel.PageLeft(1);
        EXPECT_EQ(c.page == 0 ? 25 - 1590 : 25, d.FirstLeft()) << "the paging button after the drag";
        EXPECT_EQ("matrix get\r\n", node.TakeAfter("matrix get\r\n"));
    }
    node.ExpectNothingUnread();
}

// While the button is held the tiles follow the pointer; the release puts them back.
TEST(DisplayPanelDrag, TilesFollowThePointer) {
    Node& node = Node::Get();
    node.Begin();
    DragFixture d;
    ASSERT_TRUE(MouseMoveTo(d.gap.x, d.gap.y));
    ASSERT_TRUE(MouseLeftDown());
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(MouseMoveTo(d.gap.x - 10 * i, d.gap.y));
    EXPECT_TRUE(d.FirstLeftBecomes(25 - 50)) << d.FirstLeft();
    EXPECT_EQ(1, d.f.panel.m_bDragging);
    EXPECT_EQ(d.f.panel.m_hWnd, ::GetCapture());
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(MouseMoveTo(d.gap.x - 50 - 30 * i, d.gap.y));   // 200 px, past other windows
    EXPECT_TRUE(d.FirstLeftBecomes(25 - 200)) << d.FirstLeft();
    ASSERT_TRUE(MouseMoveTo(d.gap.x - 60, d.gap.y));
    EXPECT_TRUE(d.FirstLeftBecomes(25 - 60)) << d.FirstLeft();
    ASSERT_TRUE(MouseLeftUp());
    EXPECT_TRUE(d.FirstLeftBecomes(25)) << d.FirstLeft();
    EXPECT_EQ(0, d.f.panel.m_nPage);
    EXPECT_EQ("", node.Take()) << "a drag that springs back asks the node nothing";
}

// A button pressed outside the panel and moved into it with the button held finds no press
// of the panel's own: nothing is dragged.
TEST(DisplayPanelDrag, PressOutsideThePanelStartsNoDrag) {
    Node& node = Node::Get();
    node.Begin();
    DragFixture d;
    ExpectStrayPressMovesNothing(d);
    EXPECT_EQ(25, d.FirstLeft());
    EXPECT_EQ(0, d.f.panel.m_nPage);
    EXPECT_EQ("", node.Take());
}

}  // namespace
