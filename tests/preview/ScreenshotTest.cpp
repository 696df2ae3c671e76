#include "preview/ColorConvert.h"
#include "preview/StreamPlayer.h"
#include "tests/preview/PreviewTestUtil.h"
#include "tests/preview/WindowTestUtil.h"
#include "tools/siminstall/TransmitterPicture.h"
#include "tools/siminstall/TransmitterServer.h"
#include "ui/LayoutMetrics.h"
#include <gtest/gtest.h>
#include <cstdlib>

using namespace previewtest;
using namespace testsupport;

namespace {

// The colour a bar of the test picture must show on screen: its YUV through the
// renderer's own formula.
Rgb ExpectedBar(int index) {
    YuvColor c = TestBarColor(index);
    uint8_t y[8], u[4], v[4], out[32];
    memset(y, c.y, 8);
    memset(u, c.u, 4);
    memset(v, c.v, 4);
    ConvertYV12ToRGB32Scalar(8, 1, y, u, v, 8, 4, out, 32);
    return Rgb{ out[2], out[1], out[0] };
}

// The whole chain on a real screen: transmitter, HTTP stream, pool, FFmpeg, converter and
// DirectDraw, into a tile whose label strip stays free. Each bar of the test picture must
// show its colour where the stretched picture puts it.
TEST(PreviewScreenshot, TileShowsTheTransmittersColourBars) {
    EnsureWinsock();
    ComputeLayoutMetrics(GetLayoutMetrics());
    const int labelStrip = GetLayoutMetrics()->m_nLabelHeight / 2;
    const struct {
        const char* name;
        const char* address;
        int width, height;
        bool chroma422;
    } cases[] = { { "420_cif", "127.0.12.1", 352, 288, false }, { "422_hd", "127.0.12.2", 1280, 720, true } };
    // Away from where other tests put their windows on the shared display.
    HWND main = CreateTestWindow(1100, 500, 700, 500, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransmitterConfig config;
        config.name = c.name;
        config.address = c.address;
        config.width = c.width;
        config.height = c.height;
        config.chroma422 = c.chroma422;
        config.quality = 2;
        config.cycleFrames = 5;
        CSimTransmitter tx;
        std::string error;
        ASSERT_TRUE(tx.Start(config, &error)) << error;

        HWND tile = CreateTestWindow(40, 40, 480, 300, true, main);
        CStreamPlayer player;
        player.SetLabelStrip(labelStrip);
        player.Start((std::string("http://") + c.address + "/stream").c_str(), tile);
        ULONGLONG end = ::GetTickCount64() + 5000;
        while (player.m_nFramesDecoded < 5 && ::GetTickCount64() < end) PumpFor(20);
        ASSERT_GE(player.m_nFramesDecoded, 5);

        RECT r;
        ::GetWindowRect(tile, &r);
        const int left = r.left + 5, top = r.top + 5, w = r.right - 5 - left, h = r.bottom - 5 - labelStrip - top;
        int matched = 0;
        for (int attempt = 0; attempt < 20 && matched < kTestBarCount; ++attempt) {
            PumpFor(50);
            matched = 0;
            for (int i = 0; i < kTestBarCount; ++i) {
                Rgb shown = ScreenPixel(left + (2 * i + 1) * w / 16, top + h * 3 / 16);
                matched += Near(shown, ExpectedBar(i), 12);
            }
        }
        for (int i = 0; i < kTestBarCount; ++i) {
            SCOPED_TRACE(i);
            Rgb shown = ScreenPixel(left + (2 * i + 1) * w / 16, top + h * 3 / 16);
            Rgb expected = ExpectedBar(i);
            EXPECT_TRUE(Near(shown, expected, 12)) << "shown " << shown.r << "," << shown.g << "," << shown.b
                                                   << " expected " << expected.r << "," << expected.g << ","
                                                   << expected.b;
        }
        // The label strip under the picture is left to the tile: the window's own black.
        Rgb strip = ScreenPixel((r.left + r.right) / 2, r.bottom - 3);
        EXPECT_TRUE(Near(strip, Rgb{ 0, 0, 0 }, 2));
        EXPECT_EQ(player.Stop(), 0);
        ::DestroyWindow(tile);
    }
    ::DestroyWindow(main);
}

}  // namespace
