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
        Node::Get().Take();
    }
    int FirstLeft() const { return f.InPanel(*f.panel.m_tiles[0]).left; }
    PanelFixture f;
    POINT gap;
};

TEST(DisplayPanelDrag, ThresholdsSpringBackAndPage) {
    Node& node = Node::Get();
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
        DragFixture d;
        ASSERT_EQ(25, d.FirstLeft());
        MouseDrag(d.gap, POINT{ d.gap.x + c.dx, d.gap.y }, c.steps, 20);
        Pump(100);
        EXPECT_EQ(c.page, d.f.panel.m_nPage);
        EXPECT_EQ(c.firstLeft, d.FirstLeft());
        EXPECT_EQ(c.sent, node.TakeAfter(c.sent));
        EXPECT_EQ(0, d.f.panel.m_bDragging);
        EXPECT_EQ(0x7FFFFFFF, d.f.panel.m_ptPress.x) << "a release ends the press";
        EXPECT_NE(d.f.panel.m_hWnd, ::GetCapture());
    }
}

// While the button is held the tiles follow the pointer; the release puts them back.
TEST(DisplayPanelDrag, TilesFollowThePointer) {
    DragFixture d;
    MouseMoveTo(d.gap.x, d.gap.y);
    MouseLeftDown();
    for (int i = 1; i <= 5; ++i) MouseMoveTo(d.gap.x - 10 * i, d.gap.y);
    Pump(50);
    EXPECT_EQ(25 - 50, d.FirstLeft());
    EXPECT_EQ(1, d.f.panel.m_bDragging);
    EXPECT_EQ(d.f.panel.m_hWnd, ::GetCapture());
    for (int i = 1; i <= 5; ++i) MouseMoveTo(d.gap.x - 50 - 30 * i, d.gap.y);   // 200 px, past other windows
    Pump(50);
    EXPECT_EQ(25 - 200, d.FirstLeft());
    MouseMoveTo(d.gap.x - 60, d.gap.y);
    MouseLeftUp();
    Pump(100);
    EXPECT_EQ(25, d.FirstLeft());
    EXPECT_EQ(0, d.f.panel.m_nPage);
}

// A button pressed outside the panel and moved into it with the button held finds no press
// of the panel's own: nothing is dragged.
TEST(DisplayPanelDrag, PressOutsideThePanelStartsNoDrag) {
    DragFixture d;
    POINT outside = { 80, 500 };   // the main window's own area left of the panel
    d.f.host.ClientToScreen(&outside);
    MouseMoveTo(outside.x, outside.y);
    MouseLeftDown();
    for (int i = 1; i <= 10; ++i)
        MouseMoveTo(outside.x + (d.gap.x - outside.x) * i / 10, outside.y + (d.gap.y - outside.y) * i / 10);
    for (int i = 1; i <= 5; ++i) MouseMoveTo(d.gap.x - 20 * i, d.gap.y);
    Pump(50);
    EXPECT_EQ(25, d.FirstLeft());
    EXPECT_EQ(0, d.f.panel.m_bDragging);
    MouseLeftUp();
    Pump(100);
    EXPECT_EQ(25, d.FirstLeft());
    EXPECT_EQ(0, d.f.panel.m_nPage);
    EXPECT_EQ("", Node::Get().Take());
}

}  // namespace
