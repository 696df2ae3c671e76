// Faults of the display panel, its tiles and its lists, each shown the way it hurts: drags
// with the real mouse (a drag that starts on a location, a drag of an empty panel, a drag
// released a pixel away, a layout list scrolled down past its top), a layout name the wall
// does not have, previews whose source tile went away, and names from the node that would
// cut a command line the tiles build. The text client talks to a node double on loopback.
#include <gtest/gtest.h>
#include "DataOP/JDNetClient.h"
#include "app/LogFile.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "model/JsonDataManager.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/ui/WallTestKit.h"
#include "ui/LayoutMetrics.h"
#include "ui/LocationDlg.h"
#include "ui/PexoraDlg.h"
#include "ui/SingleScreenPXDlg.h"
#include "ui/SourceRecord.h"
#include "ui/TVInfoStatic.h"
#include "ui/TVWallPXDlg.h"
#include "ui/TvWallInfoDlg.h"
#include "ui/VideoDlg.h"
#include "ui/VideoListJDDlg.h"
#include "ui/WndStatic.h"
#include <functional>
#include <memory>

using namespace walltest;
using namespace testsupport;

namespace {

const LONG kNoPoint = 0x7FFFFFFF;

// The log file of this program, read back by the checks of refused commands.
class ScopedLog {
public:
    ScopedLog() : m_path(uitest::TempPath(L"panel-faults.log")) {
        ::DeleteFileW(m_path.c_str());
        CLogFile::GetInstance()->SetPathW(m_path.c_str());
    }
    ~ScopedLog() { CLogFile::GetInstance()->SetPathW(L""); }
    std::string Text() const { return uitest::ReadBinaryFile(m_path); }

private:
    std::wstring m_path;
};

// Nine locations (two pages) in a visible panel, pressed with the real mouse.
struct Locations {
    Locations() : f(true) {
        for (int i = 1; i <= 9; ++i) f.panel.AddLocation(L"Group " + std::to_wstring(i));
        Pump(100);
        PauseBetweenPresses();
        Node::Get().Take();
    }
    POINT Centre(size_t i) const { return CentreOf(ScreenRect(f.panel.m_tiles.at(i)->m_hWnd)); }
    int FirstLeft() const { return f.InPanel(*f.panel.m_tiles[0]).left; }
    PanelFixture f;
};

}  // namespace

// A sideways drag that starts on a location drags the panel, as one started between the
// locations does, and its release opens nothing: only a press and release without a drag is
// a click. (The press used to stay with the location: the panel never moved, and the release
// opened whatever location lay under it.)
TEST(LocationDrag, DragIsNoClick) {
    Node& node = Node::Get();
    const struct {
        const char* name;
        int dx;
        int steps;
        int page;
        const wchar_t* opened;   // the group the release opens; null: none
        const char* sent;
    } cases[] = {
        { "150 px to the left turns the page", -150, 30, 1, nullptr, "matrix get\r\n" },
        { "50 px to the left springs back", -50, 10, 0, nullptr, "" },
        { "150 px to the right on the first page springs back", 150, 30, 0, nullptr, "" },
        { "a click opens its location", 0, 1, 0, L"Group 2", "" },
        { "2 px are still a click", -2, 2, 0, L"Group 2", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Locations l;
        const POINT from = l.Centre(1);
        ASSERT_TRUE(MouseDrag(from, POINT{ from.x + c.dx, from.y }, c.steps, 20));
        Pump(150);
        EXPECT_EQ(c.page, l.f.panel.m_nPage);
        EXPECT_EQ(25 - 1590 * c.page, l.FirstLeft()) << "every location back in its page's place";
        if (c.opened) {
            EXPECT_EQ(4, l.f.panel.m_nMode);
            EXPECT_EQ(c.opened, l.f.panel.m_strGroupName);
        } else {
            EXPECT_EQ(1, l.f.panel.m_nMode) << "opened " << WStringToUtf8(l.f.panel.m_strGroupName);
            EXPECT_TRUE(l.f.panel.m_strGroupName.empty());
        }
        EXPECT_EQ(c.sent, node.TakeAfter(c.sent));
        EXPECT_EQ(0, l.f.panel.m_bDragging);
        EXPECT_EQ(kNoPoint, l.f.panel.m_ptPress.x);
        EXPECT_NE(l.f.panel.m_hWnd, ::GetCapture());
    }
}

// Dragging an empty panel moves nothing but pages as every drag does, and paging without
// tiles hides the paging button of that side.
TEST(PanelDrag, EmptyPanelHidesThePagingButton) {
    Node& node = Node::Get();
    const struct {
        const char* name;
        int dx;
        bool leftShown, rightShown;
    } cases[] = {
        { "150 px to the left: the page to the right is asked for", -150, true, false },
        { "150 px to the right: the page to the left", 150, false, true },
        { "50 px to the left springs back to the left", -50, false, true },
        { "50 px to the right springs back to the right", 50, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelFixture f(true);
        f.left.ShowWindow(SW_SHOW);
        f.right.ShowWindow(SW_SHOW);
        PauseBetweenPresses();
        node.Take();
        const POINT from = CentreOf(ScreenRect(f.panel.m_hWnd));
        ASSERT_TRUE(MouseDrag(from, POINT{ from.x + c.dx, from.y }, 20, 15));
        Pump(100);
        EXPECT_EQ(c.leftShown, f.LeftShown());
        EXPECT_EQ(c.rightShown, f.RightShown());
        EXPECT_EQ(0, f.panel.m_nPage);
        EXPECT_EQ("", node.Take());
    }
}

// A drag that has started (more than 2 pixels) and comes back to 1 pixel from its press
// before the release springs back: nothing stays a pixel off its place, in the display
// panel as in the source list.
TEST(PanelDrag, ReleasedOnePixelAwaySpringsBack) {
    {
        SCOPED_TRACE("display panel");
        Locations l;
        POINT gap = { 403, 150 };   // between the first two locations, on the panel itself
        l.f.panel.ClientToScreen(&gap);
        ASSERT_TRUE(MouseMoveTo(gap.x, gap.y));
        ASSERT_TRUE(MouseLeftDown());
        for (int i = 1; i <= 5; ++i) ASSERT_TRUE(MouseMoveTo(gap.x - 2 * i, gap.y));
        Pump(50);
        ASSERT_EQ(1, l.f.panel.m_bDragging);
        ASSERT_EQ(25 - 10, l.FirstLeft());
        ASSERT_TRUE(MouseMoveTo(gap.x - 1, gap.y));
        ASSERT_TRUE(MouseLeftUp());
        Pump(100);
        EXPECT_EQ(25, l.FirstLeft());
        EXPECT_EQ(0, l.f.panel.m_nPage);
    }
    {
        SCOPED_TRACE("source list");
        PanelFixture f(true);
        CVideoListJDDlg list;
        ASSERT_TRUE(list.Create(IDD_VIDEOLIST, &f.host));
        RECT client = { 0, 0, 1920, 1080 };
        list.MoveWindow(CPexoraDlg::SourceListRect(client, *GetLayoutMetrics()), TRUE);
        list.ShowWindow(SW_SHOW);
        list.ResetLayout();
        for (int i = 0; i < 10; ++i) {
            SourceRecord r;
            r.strName = "TX-" + std::to_string(i);
            r.bOnline = 0;
            list.AddSourceTile(r);
        }
        auto firstLeft = [&] {
            RECT r;
            list.m_tiles.front()->GetWindowRect(&r);
            list.ScreenToClient(&r);
            return r.left;
        };
        Pump(100);
        PauseBetweenPresses();
        POINT gap = { 237, 60 };   // between the first two tiles, on the list itself
        list.ClientToScreen(&gap);
        ASSERT_TRUE(MouseMoveTo(gap.x, gap.y));
        ASSERT_TRUE(MouseLeftDown());
        for (int i = 1; i <= 5; ++i) ASSERT_TRUE(MouseMoveTo(gap.x - 2 * i, gap.y));
        Pump(50);
        ASSERT_EQ(1, list.m_bDragging);
        ASSERT_EQ(30 - 10, firstLeft());
        ASSERT_TRUE(MouseMoveTo(gap.x - 1, gap.y));
        ASSERT_TRUE(MouseLeftUp());
        Pump(100);
        EXPECT_EQ(30, firstLeft());
        list.StopAllPreviews();
        list.DestroyWindow();
    }
}

// The layout list scrolls down only as far as its top: a drag that comes back down in steps
// larger than what is left stops with the first row at the top.
TEST(WallInfoListScroll, NeverPastTheTop) {
    PanelFixture f(true);
    std::vector<std::unique_ptr<CPXSceneInfo>> scenes;
    for (int i = 0; i < 20; ++i) {
        scenes.push_back(MakeScene(("HALL-L" + std::to_string(100 + i)).c_str(), 2, 2, { { "0_0", "RX-1" } }));
        f.panel.AddVideoWall(scenes.back().get());
    }
    CTVInfoStatic& list = f.panel.m_infoDlgs.at(0)->m_stripLayouts;
    Pump(150);
    PauseBetweenPresses();
    RECT c;
    list.GetClientRect(&c);
    ASSERT_GT(20 * (CTVInfoStatic::kRowHeight + CTVInfoStatic::kRowGap), c.bottom) << "the rows reach below the list";
    POINT p = { c.right / 2, c.bottom / 2 };
    list.ClientToScreen(&p);
    ASSERT_TRUE(MouseMoveTo(p.x, p.y));
    ASSERT_TRUE(MouseLeftDown());
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(MouseMoveTo(p.x, p.y - 10 * i));
    Pump(30);
    ASSERT_EQ(-40, list.m_nScroll);
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(MouseMoveTo(p.x, p.y - 40 + 30 * i));
    Pump(30);
    EXPECT_EQ(0, list.m_nScroll) << "the first row stays at the top";
    ASSERT_TRUE(MouseLeftUp());
    Pump(50);
    ASSERT_FALSE(list.m_rows.empty());
    EXPECT_EQ(0, list.m_rows.front().top);
}

// A parameter that names no layout of the wall (the node reports "HALL Nonexistent") is taken
// as no value: the wall shows its first layout, with cells that take drops, and the node is
// told so, as for "null".
TEST(WallParamText, UnknownLayoutTakesTheFirst) {
    Node& node = Node::Get();
    PanelFixture f;
    auto day = MakeScene("HALL-Day", 2, 2, { { "0_0", "RX-1" }, { "0_1", "RX-2" }, { "1_0", "RX-3" }, { "1_1", "RX-4" } });
    auto night = MakeScene("HALL-Night", 1, 2, { { "0_0", "RX-1" }, { "0_1", "RX-2" } });
    f.panel.AddVideoWall(day.get());
    f.panel.AddVideoWall(night.get());
    FileReceivers({ { "RX-1", "", true }, { "RX-2", "", true }, { "RX-3", "", true }, { "RX-4", "", true } });
    CTvWallInfoDlg* info = f.panel.m_infoDlgs.at(0);
    CTVWallDlg* wall = f.panel.m_tiles.at(0);
    theApp.m_bSmartSource = 0;
    node.Take();

    info->m_stripLayouts.SetParamText(L"Nonexistent");
    Pump(50);
    EXPECT_EQ("param set HALL Day\r\nmatrix get\r\n", node.TakeAfter("param set HALL Day\r\nmatrix get\r\n"));
    EXPECT_EQ(day.get(), wall->m_pScene);
    EXPECT_EQ(0, info->m_stripLayouts.m_nSelected);
    std::vector<RECT> cells;
    wall->GetCellRects(cells);
    EXPECT_EQ(4u, cells.size()) << "the wall has cells to draw";

    // A preview dropped on the top-left cell stays there.
    auto source = MakeSource(L"CAM-1", L"Camera 1");
    CVideoDlg* preview = MakePreview(*source, f.host);
    const RECT at = ScreenRectAround(*wall, POINT{ 100, 80 });
    ASSERT_EQ(1, wall->HitTestCell(at));
    wall->DropWindow(preview, at);
    EXPECT_EQ(1u, wall->m_windows.size());
    EXPECT_EQ(std::vector<std::wstring>{ L"RX-1" }, wall->m_targetRx);
    f.panel.ClearTiles();
}

// Previews on display tiles show a source tile's player through a pointer to that tile: when
// the source tile goes, its previews go with it (dropped ones and one waiting for its
// removal alike), so nothing is left pointing at a deleted tile.
TEST(SourceTileGoes, ItsPreviewsGoWithIt) {
    PanelFixture f;
    CPXDeviceRX rx;
    rx.m_strName = "RX-1";
    rx.m_nOnline = 1;
    f.panel.AddSingleScreen(&rx);
    CTVWallDlg* desk = f.panel.m_tiles.at(0);
    auto source = MakeSource(L"CAM-1", L"Camera 1");
    auto other = MakeSource(L"CAM-2", L"Camera 2");
    const RECT at = ScreenRectAround(*desk, POINT{ 150, 100 });
    desk->DropWindow(MakePreview(*source, f.host), at);
    // A second drop on the cell queues the first preview for its removal.
    desk->DropWindow(MakePreview(*source, f.host), at);
    desk->DropWindow(MakePreview(*other, f.host), at);
    ASSERT_EQ(3, CVideoDlg::GetLiveCount());
    ASSERT_EQ(1u, desk->m_windows.size());

    source.reset();
    EXPECT_EQ(1, CVideoDlg::GetLiveCount()) << "the two previews of the deleted source are gone";
    for (CVideoDlg* p : desk->m_windows) EXPECT_EQ(other.get(), p->m_pSourceTile);
    Pump(100);   // a removal still queued finds nothing to touch
    EXPECT_EQ(1u, desk->m_windows.size());
    other.reset();
    EXPECT_EQ(0, CVideoDlg::GetLiveCount());
    EXPECT_TRUE(desk->m_windows.empty());
    f.panel.ClearTiles();
}

// The smart-source "scene connect" line is built from the names' own bytes; a name holding
// ';', where the node cuts the line into records, or a control character, leaves the line
// unsent, with a log line.
TEST(SceneConnectText, NamesThatWouldCutTheLine) {
    Node& node = Node::Get();
    PanelFixture f;
    const struct {
        const char* name;
        const char* assigned;   // the transmitter assigned to the third cell
        std::string carried;
        const char* sent;
    } cases[] = {
        { "plain names", "PC-2", "CAM-1", "scene connect HALL-Night CAM-1 CAM-1 PC-2;\r\n" },
        { "bytes that are not UTF-8 go as they are", "PC-\xFF", "CAM-\xC3", "scene connect HALL-Night CAM-\xC3 CAM-\xC3 PC-\xFF;\r\n" },
        { "';' in an assigned transmitter", "PC;scene active HALL-Day", "CAM-1", "" },
        { "';' in the carried source", "PC-2", "CAM;1", "" },
        { "CR LF in the carried source", "PC-2", "CAM-1\r\nmatrix set NULL RX-1", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLog log;
        auto night = MakeScene("HALL-Night", 1, 3, { { "0_0", "RX-1" }, { "0_1", "RX-2" }, { "0_2", "RX-3" } },
                               { { "0_2", c.assigned } }, { { 0, 0, 1, 2 } });
        f.panel.ClearTiles();
        f.panel.AddVideoWall(night.get());
        CTVWallPXDlg* wall = static_cast<CTVWallPXDlg*>(f.panel.m_tiles.at(0));
        wall->m_pScene = night.get();
        node.Take();
        wall->ApplyCellMap(wall->BuildCellMap(), c.carried);
        EXPECT_EQ(c.sent, node.TakeAfter(c.sent));
        const bool refused = std::string(c.sent).empty();
        EXPECT_EQ(refused, log.Text().find("Command not sent") != std::string::npos) << log.Text();
    }
    f.panel.ClearTiles();
}

// A receiver whose name is not valid UTF-8 is named to the node with its own bytes when a
// preview is dragged off its cell.
TEST(ReceiverBytes, DisconnectNamesTheNodesBytes) {
    Node& node = Node::Get();
    PanelFixture f;
    auto wallScene = MakeScene("HALL-Day", 1, 2, { { "0_0", "RX-\xFF" }, { "0_1", "RX-2" } });
    f.panel.AddVideoWall(wallScene.get());
    CTVWallDlg* wall = f.panel.m_tiles.at(0);
    wall->m_pScene = wallScene.get();
    RECT r;
    wall->GetClientRect(&r);
    POINT p = { r.right / 4, r.bottom / 2 };
    wall->ClientToScreen(&p);
    wall->SelectCellAt(p.x, p.y);
    ASSERT_EQ(1u, wall->m_targetRx.size());
    node.Take();
    wall->SendDisconnect();
    EXPECT_EQ("matrix set NULL RX-\xFF \r\n", node.TakeAfter("matrix set NULL RX-\xFF \r\n"));
    f.panel.ClearTiles();
}

// A quick preset is stored as the line it sends: one whose names hold a separator of the part
// they stand in (';' anywhere, ',' in the pairs of single displays) or a control character
// is marked as not sendable.
TEST(PresetText, NamesThatWouldCutTheLine) {
    const struct {
        const char* name;
        const char* wallSource;
        const char* displaySource;
        bool sendable;
    } cases[] = {
        { "plain names", "T1", "T3", true },
        { "',' in a wall cell separates nothing there", "T,1", "T3", true },
        { "';' in a wall cell", "T;1", "T3", false },
        { "',' in a display's source", "T1", "T,3", false },
        { "';' in a display's source", "T1", "T;3", false },
        { "LF in a wall cell", "T1\nparam set X Y", "T3", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CJsonDataManager store;
        store.AddMatrixEntry(c.wallSource, "R1");
        store.AddMatrixEntry(c.displaySource, "R9");
        auto quad = MakeScene("Wall1-Quad", 1, 2, { { "0_0", "R1" }, { "0_1", "R2" } });
        CTVWallPXDlg wall;
        wall.m_pScene = quad.get();
        CSingleScreenPXDlg display;
        display.m_strRxName = "R9";
        bool sendable = !c.sendable;
        const std::wstring text = CPexoraDlg::BuildPresetText({ &wall, &display }, store, &sendable);
        EXPECT_EQ(c.sendable, sendable) << WStringToUtf8(text);
    }
}
