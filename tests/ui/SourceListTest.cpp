// The source list: where its tiles go in the row and in the full-screen grid, paging by
// button and by dragging the row with the real mouse, starting previews by name, and
// stopping many players at once. Runs on an X display of its own (it moves the mouse).
#include <gtest/gtest.h>
#include "app/Helpers.h"
#include "app/resource.h"
#include "tests/support/MouseInput.h"
#include "tests/ui/SourceListTestUtil.h"
#include "ui/LayoutMetrics.h"
#include "ui/WndStatic.h"
#include <string>

using namespace srctest;

namespace {

void Fill(Stage& stage, int count, bool fullScreen = false) {
    stage.list.ResetLayout();
    for (int i = 0; i < count; ++i) {
        SourceRecord r = Record("TX-" + std::to_string(i + 1));
        if (fullScreen) stage.list.AddFullScreenTile(r);
        else stage.list.AddSourceTile(r);
    }
}

bool Visible(CWnd& w) { return ::IsWindowVisible(w.m_hWnd) != FALSE; }

// The left edge of the first tile, in the list's client coordinates: where the row stands.
int RowAt(Stage& stage) { return stage.TileRect(0).left; }

}  // namespace

// The row at the design size: 30 to the first tile, 192 by 133 per tile, 30 between
// tiles and 60 before every eighth; VideoListRight appears with the eighth tile.
TEST(SourceList_Placement, RowAtDesignSize) {
    Stage stage;
    ASSERT_TRUE(stage.Create(false));
    ASSERT_EQ(stage.ListRect().right - stage.ListRect().left, 1590);
    const struct {
        int index, left;
        bool rightShown;
    } cases[] = {
        { 0, 30, false }, { 1, 252, false }, { 6, 1362, false }, { 7, 1614, true },
        { 8, 1836, true }, { 13, 2946, true }, { 14, 3198, true },
    };
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        while (added <= c.index) stage.list.AddSourceTile(Record("TX-" + std::to_string(++added)));
        const RECT r = stage.TileRect(c.index);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, 5);
        EXPECT_EQ(r.right - r.left, 192);
        EXPECT_EQ(r.bottom - r.top, 133);
        EXPECT_EQ(Visible(stage.btnRight), c.rightShown);
        EXPECT_EQ(stage.list.m_bMoreRight, c.rightShown ? 1 : 0);
        EXPECT_EQ(stage.list.m_pLastTile, stage.Tile(c.index));
    }
    EXPECT_EQ(stage.list.m_pFirstTile, stage.Tile(0));
    EXPECT_EQ(stage.TileRect(7).left - stage.TileRect(6).right, 60);
    EXPECT_EQ(stage.TileRect(6).left - stage.TileRect(5).right, 30);
}

// A smaller screen: each product with a factor is added in floating point and the sum
// truncated (0 + 30·0.8333333 gives 24, not 25; 108·0.8333333 gives 89).
TEST(SourceList_Placement, RowScalesWithTruncatedSums) {
    Stage stage;
    ASSERT_TRUE(stage.Create(false));
    ComputeLayoutMetricsForSize(GetLayoutMetrics(), 1600, 900);
    Fill(stage, 9);
    const struct {
        int index, left, right;
    } cases[] = { { 0, 24, 183 }, { 1, 207, 366 }, { 6, 1122, 1281 }, { 7, 1330, 1489 }, { 8, 1513, 1672 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const RECT r = stage.TileRect(c.index);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.top, 4);
        EXPECT_EQ(r.bottom - r.top, 20 + 89);
    }
    ComputeLayoutMetricsForSize(GetLayoutMetrics(), 1920, 1080);
}

// The full-screen grid at the design size: five columns of 258 by 170 centred 50 from the
// edges, three rows a page, and the next page one client width further right.
TEST(SourceList_Placement, FullScreenGrid) {
    Stage stage;
    ASSERT_TRUE(stage.Create(false, true));
    Fill(stage, 17, true);
    const struct {
        int index, left, top;
    } cases[] = {
        { 0, 50, 50 }, { 1, 358, 50 }, { 4, 1282, 50 }, { 5, 50, 270 }, { 9, 1282, 270 },
        { 10, 50, 490 }, { 14, 1282, 490 }, { 15, 1640, 50 }, { 16, 1948, 50 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const RECT r = stage.TileRect(c.index);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right - r.left, 258);
        EXPECT_EQ(r.bottom - r.top, 170);
    }
    EXPECT_EQ(stage.list.m_nMargin, 50);
    EXPECT_EQ(stage.list.m_pFirstTile, stage.Tile(0));
    EXPECT_EQ(stage.list.m_pLastTile, stage.Tile(16));
    EXPECT_TRUE(Visible(stage.btnRight));
}

// The first tile of the grid is also its last one so far; without that the grid's last
// tile stays unknown and VideoListRight can never turn its pages.
TEST(SourceList_Paging, FullScreenGridTurnsPages) {
    Stage stage;
    ASSERT_TRUE(stage.Create(false, true));
    Fill(stage, 1, true);
    EXPECT_EQ(stage.list.m_pLastTile, stage.Tile(0));
    stage.list.StopAllPreviews();
    Fill(stage, 20, true);
    stage.list.PageRight(1);
    EXPECT_EQ(stage.TileRect(15).left, 50);
    EXPECT_EQ(stage.TileRect(0).left, 50 - 1590);
    EXPECT_FALSE(Visible(stage.btnRight));
    EXPECT_TRUE(Visible(stage.btnLeft));
    stage.list.PageLeft(1);
    EXPECT_EQ(stage.TileRect(0).left, 50);
    EXPECT_FALSE(Visible(stage.btnLeft));
    EXPECT_TRUE(Visible(stage.btnRight));
}

// The paging buttons turn one panel width at a time and disappear at the row's ends.
TEST(SourceList_Paging, ButtonsTurnPagesAndHideAtTheEnds) {
    Stage stage;
    ASSERT_TRUE(stage.Create(false));
    // An empty list hides the button that was pressed.
    stage.btnLeft.ShowWindow(SW_SHOW);
    stage.btnRight.ShowWindow(SW_SHOW);
    stage.list.PageLeft(1);
    stage.list.PageRight(1);
    EXPECT_FALSE(Visible(stage.btnLeft));
    EXPECT_FALSE(Visible(stage.btnRight));

    Fill(stage, 16);
    const struct {
        const char* name;
        bool right;   // PageRight, else PageLeft
        int rowAt;
        bool leftShown, rightShown;
    } steps[] = {
        { "to page 2", true, 30 - 1590, true, true },
        { "to page 3, the last", true, 30 - 3180, true, false },
        { "past the last page moves nothing", true, 30 - 3180, true, false },
        { "back to page 2", false, 30 - 1590, true, true },
        { "back to page 1, the first", false, 30, false, true },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.right) stage.list.PageRight(1);
        else stage.list.PageLeft(1);
        EXPECT_EQ(RowAt(stage), s.rowAt);
        EXPECT_EQ(Visible(stage.btnLeft), s.leftShown);
        EXPECT_EQ(Visible(stage.btnRight), s.rightShown);
        EXPECT_EQ(stage.list.m_bMoreLeft, s.leftShown ? 1 : 0);
        EXPECT_EQ(stage.list.m_bMoreRight, s.rightShown ? 1 : 0);
    }
}

// A press made below the list and moved into it with the button held, 100 pixels along the
// strip: the row must not follow. The release lands in the list.
void ExpectStrayPressMovesNothing(Stage& stage, int x, int y) {
    const int before = RowAt(stage);
    const RECT list = stage.ListRect();
    ASSERT_TRUE(testsupport::MouseMoveTo(x, list.bottom + 40));
    ASSERT_TRUE(testsupport::MouseLeftDown());
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(testsupport::MouseMoveTo(x, list.bottom + 40 - (list.bottom + 40 - y) * i / 4));
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(testsupport::MouseMoveTo(x - 25 * i, y));
    EXPECT_EQ(RowAt(stage), before) << "the row followed a press made outside the list";
    EXPECT_EQ(stage.list.m_bDragging, 0);
    ASSERT_TRUE(testsupport::MouseLeftUp());
    testsupport::PumpMessages();
    EXPECT_EQ(RowAt(stage), before);
}

// Dragging the row with the real mouse on the strip below the tiles: a move of 2 pixels
// is no drag, 3 are; up to 100 pixels the row springs back, from 101 the page turns (when
// there is a page on that side). Each release ends the press: a press made elsewhere
// afterwards moves nothing, and the paging buttons turn whole pages.
TEST(SourceList_Drag, ThresholdsSpringBackAndTurnPages) {
    Stage stage;
    ASSERT_TRUE(stage.Create(false));
    Fill(stage, 16);
    const RECT list = stage.ListRect();
    const int y = list.top + 160;   // below the tiles, on the panel itself
    // Each press 20 pixels from the last, so that two never make a double click.
    int pressX = list.left + 600;
    const struct {
        const char* name;
        int dx;
        int rowWhileHeld;   // row position before the release (page-1 relative)
        int rowAfter;
    } cases[] = {
        { "2 px is no drag", 2, 30, 30 },
        { "3 px follow the mouse, then spring back", 3, 33, 30 },
        { "100 px left spring back", -100, -70, 30 },
        { "101 px left turn to page 2", -101, -71, 30 - 1590 },
        { "100 px right on page 2 spring back", 100, 30 - 1590 + 100, 30 - 1590 },
        { "101 px right turn back to page 1", 101, 30 - 1590 + 101, 30 },
        { "101 px right on page 1 spring back", 101, 131, 30 },
    };
    auto rowBecomes = [&](int at) { return PumpUntil([&] { return RowAt(stage) == at; }, 3000); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT press = { pressX += 20, y };
        ASSERT_TRUE(testsupport::MouseMoveTo(press.x, press.y));
        ASSERT_TRUE(testsupport::MouseLeftDown());
        for (int i = 1; i <= 5; ++i) ASSERT_TRUE(testsupport::MouseMoveTo(press.x + c.dx * i / 5, press.y));
        EXPECT_TRUE(rowBecomes(c.rowWhileHeld)) << RowAt(stage);
        ASSERT_TRUE(testsupport::MouseLeftUp());
        EXPECT_TRUE(rowBecomes(c.rowAfter)) << RowAt(stage);
        EXPECT_EQ(stage.list.m_bDragging, 0);
        EXPECT_NE(::GetCapture(), stage.list.m_hWnd);
        ExpectStrayPressMovesNothing(stage, pressX + 10, y);
    }
    // On page 1 again: the buttons turn exactly one page, whatever the drags before.
    stage.list.PageRight(1);
    EXPECT_EQ(RowAt(stage), 30 - 1590);
    stage.list.PageLeft(1);
    EXPECT_EQ(RowAt(stage), 30);
}

// A button pressed outside the list and moved into it with the button held is no drag:
// the press point starts as "no press", also after ResetLayout, never as the corner.
TEST(SourceList_Drag, PressElsewhereThenMoveInMovesNothing) {
    for (bool reset : { false, true }) {
        SCOPED_TRACE(reset ? "after ResetLayout" : "new list");
        Stage stage;
        ASSERT_TRUE(stage.Create(false));
        if (reset) stage.list.ResetLayout();
        for (int i = 0; i < 10; ++i) stage.list.AddSourceTile(Record("TX-" + std::to_string(i + 1)));
        const RECT list = stage.ListRect();
        const int y = list.top + 160;
        ASSERT_TRUE(testsupport::MouseMoveTo(list.left - 40, y));
        ASSERT_TRUE(testsupport::MouseLeftDown());
        for (int x = list.left; x <= list.left + 400; x += 50) ASSERT_TRUE(testsupport::MouseMoveTo(x, y));
        EXPECT_EQ(RowAt(stage), 30) << "the row followed a press made outside the list";
        EXPECT_EQ(stage.list.m_bDragging, 0);
        ASSERT_TRUE(testsupport::MouseLeftUp());
        testsupport::PumpMessages();
        EXPECT_EQ(RowAt(stage), 30);
    }
}

// Previews start by the whole true name, byte for byte: both tiles of a name, neither a
// name that merely begins the same, and a name longer than 29 characters as a whole.
TEST(SourceList_Preview, StartsEveryTileOfTheWholeName) {
    Stage stage;
    ASSERT_TRUE(stage.Create(false));
    const std::string longName = "Lobby-Camera-North-Entrance-Wide-Angle";   // 38 characters
    const char* names[] = { "TX-1", "TX-10", "TX-1", "\xE5\x89\x8D\xE5\x8F\xB0-1", longName.c_str() };
    stage.list.ResetLayout();
    for (const char* n : names) stage.list.AddSourceTile(Record(n));
    EXPECT_EQ(stage.Tile(4)->m_szName, Utf8ToWString(longName));

    stage.list.StartTilePreview("TX-1", "http://127.0.40.1/stream");
    stage.list.StartTilePreview(longName.substr(0, 29).c_str(), "http://127.0.40.2/stream");
    stage.list.StartTilePreview(longName.c_str(), "http://127.0.40.3/stream");
    stage.list.StartTilePreview("\xE5\x89\x8D\xE5\x8F\xB0-1", "http://127.0.40.4/stream");
    stage.list.StartTilePreview("TX-404", "http://127.0.40.5/stream");
    const char* expected[] = { "http://127.0.40.1/stream", "", "http://127.0.40.1/stream", "http://127.0.40.4/stream",
                               "http://127.0.40.3/stream" };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stage.Tile(i)->m_player.GetUrl(), expected[i]);
    }
    stage.list.StopAllPreviews();
}

// Stopping a list whose streams all stalled: every player is told first and then all are
// waited for, in one list or across two. What this checks is the outcome: the stop
// returns with every tile gone and the lists' layout reset. How long it takes (about one
// player's stop, not one per tile) is measured by preview_stop_bench.
TEST(SourceList_Stop, StalledPlayersStopTogether) {
    Transmitters txs;
    std::string error;
    // Two seconds of frames on each connection, so every player has some before the quiet.
    TransmitterConfig config = SmallTx("127.0.40.20", "STALL", SimMisbehaviour::Stall);
    config.afterFrames = 50;
    ASSERT_TRUE(txs.Start(config, &error)) << error;
    const struct {
        const char* name;
        int inList, inSecond;   // tiles in the normal list and in the full-screen one
    } cases[] = { { "one list of 40", 40, 0 }, { "two lists of 20", 20, 20 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        ASSERT_TRUE(stage.Create(false));
        CVideoListJDDlg second;
        ASSERT_TRUE(second.Create(IDD_VIDEOLIST, &stage.host));
        second.MoveWindow(RECT{ 165, 75, 1755, 949 }, FALSE);
        stage.list.ResetLayout();
        second.ResetLayout();
        for (int i = 0; i < c.inList + c.inSecond; ++i) {
            const std::string name = "TX-" + std::to_string(i + 1);
            if (i < c.inList) stage.list.AddSourceTile(Record(name));
            else second.AddFullScreenTile(Record(name));
            (i < c.inList ? stage.list : second).StartTilePreview(name.c_str(), StreamUrl("127.0.40.20").c_str());
        }
        std::vector<CWndStatic*> all(stage.list.m_tiles.begin(), stage.list.m_tiles.end());
        all.insert(all.end(), second.m_tiles.begin(), second.m_tiles.end());
        // Every player has met the quiet: a second without data replaced its download thread.
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (CWndStatic* t : all)
                    if (t->m_player.m_nDownloadThreadsStarted < 2) return false;
                return true;
            },
            15000));

        if (c.inSecond) VideoListDlg::StopAllPreviewsOf({ &stage.list, &second });
        else stage.list.StopAllPreviews();
        for (VideoListDlg* list : { static_cast<VideoListDlg*>(&stage.list), static_cast<VideoListDlg*>(&second) }) {
            EXPECT_TRUE(list->m_tiles.empty());
            EXPECT_EQ(list->m_pFirstTile, nullptr);
            EXPECT_EQ(list->m_pLastTile, nullptr);
            EXPECT_EQ(list->m_bMoreRight, 0);
        }
        second.DestroyWindow();
    }
}
