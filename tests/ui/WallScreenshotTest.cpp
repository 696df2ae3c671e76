// What the operator sees of the display panel, read back from the screen: the location list
// and a group view (a 2 x 2 wall with a merged window, live previews, the selection frame,
// and a single display with its source). Where the design shows the main window through the
// panel's key colour, the screen must show the main window's picture, never the key grey
// (Wine draws no colour key of a layered child window). The pictures are saved for review.
#include <gtest/gtest.h>
#include "app/Helpers.h"
#include "app/LanguageTable.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "framework/Image.h"
#include "model/PXDeviceRX.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/ui/WallTestKit.h"
#include "tools/siminstall/TransmitterServer.h"
#include "ui/LayoutMetrics.h"
#include "ui/PanelBackdrop.h"
#include "ui/SingleScreenPXDlg.h"
#include "ui/TVWallPXDlg.h"
#include "ui/TvWallInfoDlg.h"
#include "ui/VideoDlg.h"
#include "ui/WndStatic.h"
#include <cstdlib>

using namespace walltest;
using namespace testsupport;

namespace {

// The main window's picture at a point of the host, which shows it 1:1 at the design size.
Rgb BackgroundPixel(POINT hostPoint) {
    static CImage bg;
    if (bg.IsNull()) bg.Load(AnsiToWString(theApp.m_strSkinDir + "BG.png").c_str());
    if (bg.IsNull()) return Rgb{ -1, -1, -1 };
    const BYTE* p = bg.GetPixelAddress(hostPoint.x, hostPoint.y);
    return Rgb{ p[2], p[1], p[0] };
}

const Rgb kKey = { 209, 211, 212 };

// The point p of window w: on screen it must show the main window's picture. The paint
// may still be under way, so the pixel is given a bounded time to show it.
void ExpectBackdrop(const char* what, const CWnd& w, POINT p, const CWnd& host) {
    POINT screen = p;
    w.ClientToScreen(&screen);
    POINT inHost = screen;
    host.ScreenToClient(&inHost);
    const Rgb expected = BackgroundPixel(inHost);
    Rgb shown = { -1, -1, -1 };
    uitest::PumpUntil([&] {
        shown = ScreenPixel(screen);
        return Near(shown, expected, 3);
    }, 3000);
    EXPECT_FALSE(Near(shown, kKey, 3)) << what << ": the key grey shows";
    EXPECT_TRUE(Near(shown, expected, 3)) << what << ": " << shown << " instead of " << expected;
}

// The transmitters' pictures, told apart by the colour of their lower part.
const Rgb kCam1 = { 0x2B, 0x5D, 0x7A }, kCam2 = { 0xB0, 0x4A, 0x1E };

int RgbValue(const Rgb& c) { return (c.r << 16) | (c.g << 8) | c.b; }

// A rectangle of window w's client area (client coordinates) on screen, less a margin, so
// that a frame or a border drawn round it does not count.
RECT OnScreen(const CWnd& w, RECT r, int margin = 4) {
    ::InflateRect(&r, -margin, -margin);
    w.ClientToScreen(&r);
    return r;
}

// A live source: a simulated transmitter and a source tile whose player plays it.
struct LiveSource {
    LiveSource(const char* address, const char* name, const wchar_t* display, const Rgb& colour, CWnd& host) {
        TransmitterConfig c;
        c.name = name;
        c.label = name;
        c.address = address;
        c.background = RgbValue(colour);
        c.cycleFrames = 10;
        std::string error;
        started = tx.Start(c, &error);
        EXPECT_TRUE(started) << error;
        source = MakeSource(std::wstring(name, name + strlen(name)).c_str(), display);
        source->Create(IDD_WNDSTATIC, &host);
        source->m_player.Start((std::string("http://") + address + "/stream").c_str(), source->m_hWnd);
    }
    ~LiveSource() {
        source->m_player.Stop();
        source->DestroyWindow();
        tx.Stop();
    }
    bool Playing() { return uitest::PumpUntil([&] { return source->m_player.m_nFramesDecoded >= 3; }, 8000); }
    CSimTransmitter tx;
    bool started = false;
    std::unique_ptr<CWndStatic> source;
};

// A preview of src on the tile's cell around a client point, attached after the drop as
// the switching report attaches its copies.
void Show(CWndStatic& src, CTVWallDlg& tile, POINT centre, CWnd& owner) {
    CVideoDlg* p = MakePreview(src, owner, false);
    tile.DropWindow(p, ScreenRectAround(tile, centre));
    src.m_player.AddRenderWindow(p->m_hWnd);
}

TEST(WallScreenshot, LocationList) {
    ASSERT_TRUE(PanelPaintsMainBackground()) << "under Wine the panel paints the main window's picture";
    PanelFixture f(true);
    for (const wchar_t* g : { L"Main Hall", L"Lobby", L"Control Room", L"Studio A", L"Studio B", L"Briefing Room" })
        f.panel.AddLocation(g);
    f.host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ExpectBackdrop("between two locations", f.panel, POINT{ 403, 150 }, f.host);
    ExpectBackdrop("below the locations", f.panel, POINT{ 800, 640 }, f.host);
    const CWnd& first = *f.panel.m_tiles[0];
    RECT c;
    first.GetClientRect(&c);
    ExpectBackdrop("a location's caption band", first, POINT{ 4, c.bottom - 3 }, f.host);
    EXPECT_TRUE(SaveScreenPng(ScreenshotPath(L"wall-locations.png"), RECT{ 0, 0, 1920, 1080 }));
}

TEST(WallScreenshot, GroupViewWithWallAndSingleDisplay) {
    GetLanguageTable()[L"UI_TV_INFO_LAYOUT"] = L"Layout";
    PanelFixture f(true);
    auto day = MakeScene("HALL-Day", 2, 2, { { "0_0", "RX-01" }, { "0_1", "RX-02" }, { "1_0", "RX-03" }, { "1_1", "RX-04" } },
                         {}, { { 0, 0, 1, 2 } });
    auto night = MakeScene("HALL-Night", 1, 3, { { "0_0", "RX-01" } });
    FileReceivers({ { "RX-01", "", true }, { "RX-02", "", true }, { "RX-03", "", true }, { "RX-04", "", true },
                    { "RX-05", "Lobby screen", true } });
    CPXDeviceRX lobby;
    lobby.m_strName = "RX-05";
    lobby.m_strAliasName = "Lobby screen";
    lobby.m_nOnline = 1;
    f.panel.AddVideoWall(day.get());
    f.panel.AddVideoWall(night.get());
    f.panel.AddSingleScreen(&lobby);
    CTVWallPXDlg& wall = *static_cast<CTVWallPXDlg*>(f.panel.m_tiles.at(0));
    CTVWallDlg& display = *f.panel.m_tiles.at(1);
    f.panel.m_infoDlgs[0]->m_stripLayouts.SetParamText(L"Day");
    ASSERT_TRUE(uitest::PumpUntil([&] { return wall.m_pScene == day.get(); }, 3000)) << "the wall shows its Day layout";

    LiveSource cam1("127.0.0.121", "CAM-1", L"Stage camera", kCam1, f.host);
    LiveSource cam2("127.0.0.122", "CAM-2", L"Podium camera", kCam2, f.host);
    ASSERT_TRUE(cam1.started && cam2.started);
    ASSERT_TRUE(cam1.Playing() && cam2.Playing());

    RECT wc;
    wall.GetClientRect(&wc);
    const int cw = wc.right / 2, ch = wc.bottom / 2;
    Show(*cam1.source, wall, POINT{ cw, ch / 2 }, f.host);            // the merged top row
    Show(*cam2.source, wall, POINT{ cw / 2, ch + ch / 2 }, f.host);   // bottom left
    POINT select = { cw + cw / 2, ch + ch / 2 };                      // bottom right, empty
    wall.ClientToScreen(&select);
    wall.SelectCellAt(select.x, select.y);
    f.host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);

    // Each cell shows its own source and no other; the empty one shows neither. The
    // previews draw the streams' next frames, so the screen is given a bounded time.
    const struct {
        const char* name;
        RECT area;   // wall client coordinates
        const Rgb* source;   // null: an empty cell
    } cells[] = {
        { "the merged top row", { 0, 0, wc.right, ch }, &kCam1 },
        { "bottom left", { 0, ch, cw, wc.bottom }, &kCam2 },
        { "bottom right, empty", { cw, ch, wc.right, wc.bottom }, nullptr },
    };
    auto cellShows = [&](const RECT& area, const Rgb* source, std::string* why) {
        const ScreenGrab grab(OnScreen(wall, area));
        if (!source) return ShowsNoPictureOf(grab, { kCam1, kCam2 }, why);
        return ShowsPictureOf(grab, *source, { *source == kCam1 ? kCam2 : kCam1 }, why);
    };
    uitest::PumpUntil([&] {
        for (const auto& c : cells)
            if (!cellShows(c.area, c.source, nullptr)) return false;
        return true;
    }, 8000);
    for (const auto& c : cells) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_TRUE(cellShows(c.area, c.source, &why)) << why;
    }
    const RECT sel = wall.m_rcSelected;
    EXPECT_TRUE(Near(ScreenPixel([&] { POINT p = { sel.left - 1, (sel.top + sel.bottom) / 2 }; wall.ClientToScreen(&p); return p; }()),
                     Rgb{ 236, 55, 64 }, 10))
        << "the selection frame";
    EXPECT_TRUE(SaveScreenPng(ScreenshotPath(L"wall-group-wall.png"), RECT{ 0, 0, 1920, 1080 }));

    // The single display lies on the page after the walls'.
    f.panel.PageRight(1);
    Show(*cam2.source, display, POINT{ 180, 100 }, f.host);
    f.host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT dc;
    display.GetClientRect(&dc);
    const RECT picture = { 0, 0, dc.right, dc.bottom - 50 };   // above the label band
    std::string why;
    EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsPictureOf(ScreenGrab(OnScreen(display, picture)), kCam2, { kCam1 }, &why); },
                                  8000))
        << "the single display shows its source: " << why;
    ExpectBackdrop("the single display's label band", display, POINT{ 3, dc.bottom - 3 }, f.host);
    ExpectBackdrop("the panel beside the display", f.panel, POINT{ 800, 400 }, f.host);
    EXPECT_TRUE(SaveScreenPng(ScreenshotPath(L"wall-group-display.png"), RECT{ 0, 0, 1920, 1080 }));

    f.panel.ClearTiles();
    EXPECT_EQ(1u, cam1.source->m_player.GetRenderWindows().size()) << "only the source tile's own picture is left";
    EXPECT_EQ(1u, cam2.source->m_player.GetRenderWindows().size());
}

}  // namespace
