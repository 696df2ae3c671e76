#include "preview/Render.h"
#include "model/PXSceneInfo.h"
#include "preview/ColorConvert.h"
#include "tests/preview/PreviewTestUtil.h"
#include "tests/preview/WindowTestUtil.h"
#include <gtest/gtest.h>
#include <vector>

using namespace previewtest;
using namespace testsupport;

namespace {

// A DIB the size of a window's client area, standing in for the back surface's DC.
struct DibCanvas {
    DibCanvas(int w, int h) : width(w), height(h) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = ::CreateCompatibleDC(nullptr);
        bitmap = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = ::SelectObject(dc, bitmap);
        for (int i = 0; i < w * h; ++i) bits[i] = 0xFFFFFF;
    }
    ~DibCanvas() {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    bool Dark(int x, int y) const { return (bits[y * width + x] & 0xFFFFFF) == 0x1E1E1E; }
    int DarkInColumn(int x) const {
        int n = 0;
        for (int y = 0; y < height; ++y) n += Dark(x, y);
        return n;
    }
    int DarkInRow(int y) const {
        int n = 0;
        for (int x = 0; x < width; ++x) n += Dark(x, y);
        return n;
    }
    int width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint32_t* bits = nullptr;
};

// The wall's split lines, drawn across a preview window that spans several cells of its
// parent: they fall on the parent's cell boundaries, in the window's own coordinates.
TEST(RenderDrawGrid, LinesOnParentCellBoundaries) {
    HWND parent = CreateTestWindow(0, 0, 600, 400, false);
    HWND child = CreateTestWindow(100, 50, 300, 200, false, parent);
    ASSERT_TRUE(parent && child);
    const struct {
        const char* name;
        int rows, cols;
        std::vector<int> columns;   // child x of each vertical line inside the child
        std::vector<int> rowsAt;    // child y of each horizontal line inside the child
    } cases[] = {
        // Cells of 200 x 200: vertical boundaries at parent x 200 and 400 (child 100, 300:
        // the latter lies just outside), horizontal at parent y 200 (child 150).
        { "2_rows_3_cols", 2, 3, { 100 }, { 150 } },
        { "1_by_1_draws_none", 1, 1, {}, {} },
        // Cells of 150 x 100: x 150, 300 (child 50, 200); y 100, 200, 300 (child 50, 150).
        { "4_rows_4_cols", 4, 4, { 50, 200 }, { 50, 150 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPXSceneInfo scene;
        scene.m_nRows = c.rows;
        scene.m_nCols = c.cols;
        CRender render;
        render.Reset(child, 300, 200);
        render.SetScene(&scene);
        DibCanvas canvas(300, 200);
        render.DrawGrid(canvas.dc);
        int dark = 0;
        for (int x = 0; x < 300; ++x) dark += canvas.DarkInColumn(x);
        int expectedDark = 0;
        for (int x : c.columns) {
            // Every other pixel: the alternate pen.
            EXPECT_GE(canvas.DarkInColumn(x), 95) << "x " << x;
            EXPECT_LE(canvas.DarkInColumn(x), 105) << "x " << x;
            EXPECT_FALSE(canvas.Dark(x, 1) && canvas.Dark(x, 2)) << "x " << x;
        }
        for (int y : c.rowsAt) {
            EXPECT_GE(canvas.DarkInRow(y), 145) << "y " << y;
            EXPECT_LE(canvas.DarkInRow(y), 155) << "y " << y;
        }
        expectedDark = static_cast<int>(c.columns.size()) * 100 + static_cast<int>(c.rowsAt.size()) * 150;
        EXPECT_NEAR(dark, expectedDark, 8 + 4 * static_cast<int>(c.columns.size() * c.rowsAt.size()));
    }
    // Without a scene, nothing is drawn.
    CRender plain;
    plain.Reset(child, 300, 200);
    DibCanvas canvas(300, 200);
    plain.DrawGrid(canvas.dc);
    for (int x = 0; x < 300; ++x) ASSERT_EQ(canvas.DarkInColumn(x), 0);
    ::DestroyWindow(parent);
}

// The cell size is measured at the first grid and kept for the renderer's life.
TEST(RenderDrawGrid, CellSizeIsKept) {
    HWND parent = CreateTestWindow(0, 0, 600, 400, false);
    HWND child = CreateTestWindow(0, 0, 600, 400, false, parent);
    CPXSceneInfo scene;
    scene.m_nRows = 1;
    scene.m_nCols = 2;
    CRender render;
    render.Reset(child, 600, 400);
    render.SetScene(&scene);
    {
        DibCanvas canvas(600, 400);
        render.DrawGrid(canvas.dc);
        EXPECT_GT(canvas.DarkInColumn(300), 150);
    }
    ::SetWindowPos(parent, nullptr, 0, 0, 400, 400, SWP_NOZORDER | SWP_NOMOVE);
    DibCanvas canvas(600, 400);
    render.DrawGrid(canvas.dc);
    EXPECT_GT(canvas.DarkInColumn(300), 150);
    EXPECT_EQ(canvas.DarkInColumn(200), 0);
    ::DestroyWindow(parent);
}

struct Planes {
    Planes(int w, int h, uint8_t y, uint8_t u, uint8_t v) : Y(w * h, y), U(w * h / 4, u), V(w * h / 4, v), width(w) {}
    std::vector<uint8_t> Y, U, V;
    int width;
};

// Nothing to draw, or nowhere to draw it: no set-up is tried and no line logged.
TEST(RenderYV12, RefusesMissingPlanesAndEmptyTargets) {
    LogCapture log;
    HWND w = CreateTestWindow(10, 10, 64, 48, false);
    CRender render;
    Planes p(64, 48, 100, 128, 128);
    const RECT good = { 10, 10, 74, 58 };
    const struct {
        const char* name;
        RECT target;
        bool nullPlane;
        int width, height;
    } cases[] = {
        { "null_plane", good, true, 64, 48 },
        { "zero_width", { 10, 10, 10, 58 }, false, 64, 48 },
        { "inverted", { 74, 10, 10, 58 }, false, 64, 48 },
        { "zero_height", { 10, 10, 74, 10 }, false, 64, 48 },
        { "no_picture_size", good, false, 0, 48 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(render.RenderYV12(c.target, p.Y.data(), 64, c.nullPlane ? nullptr : p.U.data(), p.V.data(), 32,
                                    c.width, c.height),
                  1);
        EXPECT_FALSE(render.IsReady());
    }
    EXPECT_EQ(log.Count("RenderYV12:"), 0);
    ::DestroyWindow(w);
}

// A window that cannot be drawn into (no client area) fails its set-up at every picture;
// the log gets one line for it, not one every 10 ms, and a new place gets a new line.
TEST(RenderYV12, FailingSetupIsLoggedOnce) {
    LogCapture log;
    HWND w = CreateTestWindow(10, 10, 0, 0, false);
    ASSERT_TRUE(w);
    CRender render;
    EXPECT_EQ(render.Reset(w, 64, 48), 0);
    Planes p(64, 48, 100, 128, 128);
    RECT target = { 10, 10, 74, 58 };
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(render.RenderYV12(target, p.Y.data(), 64, p.U.data(), p.V.data(), 32, 64, 48), 1);
    EXPECT_EQ(log.Count("RenderYV12: vidth= 64, height= 48"), 1);
    RECT moved = { 11, 10, 75, 58 };
    render.RenderYV12(moved, p.Y.data(), 64, p.U.data(), p.V.data(), 32, 64, 48);
    render.RenderYV12(moved, p.Y.data(), 64, p.U.data(), p.V.data(), 32, 64, 48);
    EXPECT_EQ(log.Count("RenderYV12: vidth= 64, height= 48"), 2);
    ::DestroyWindow(w);
}

// A flat picture drawn into a real window shows, on the screen, exactly the converted
// colour, stretched over the whole target; moving the window sets the renderer up again.
TEST(RenderYV12, ScreenShowsConvertedColour) {
    LogCapture log;
    HWND w = CreateTestWindow(200, 150, 320, 240, true);
    PumpFor(300);
    CRender render;
    ASSERT_EQ(render.Reset(w, 64, 48), 1);
    Planes p(64, 48, 81, 90, 240);
    uint8_t expected[4 * 8];
    ConvertYV12ToRGB32Scalar(8, 1, p.Y.data(), p.U.data(), p.V.data(), 64, 32, expected, 32);
    RECT target;
    ::GetWindowRect(w, &target);
    ASSERT_EQ(render.RenderYV12(target, p.Y.data(), 64, p.U.data(), p.V.data(), 32, 64, 48), 0);
    PumpFor(100);
    const POINT samples[] = { { 205, 155 }, { 360, 270 }, { 515, 385 } };
    for (const POINT& s : samples) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
        Rgb c = ScreenPixel(s.x, s.y);
        EXPECT_EQ(c.r, expected[2]);
        EXPECT_EQ(c.g, expected[1]);
        EXPECT_EQ(c.b, expected[0]);
    }
    EXPECT_EQ(log.Count("RenderYV12: vidth="), 1);
    ::SetWindowPos(w, nullptr, 201, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::GetWindowRect(w, &target);
    EXPECT_EQ(render.RenderYV12(target, p.Y.data(), 64, p.U.data(), p.V.data(), 32, 64, 48), 0);
    EXPECT_EQ(log.Count("RenderYV12: vidth= 320, height= 240"), 2);
    ::DestroyWindow(w);
}

}  // namespace
