#include <gtest/gtest.h>
#include "framework/Gdi.h"
#include "framework/Image.h"
#include "tests/support/Screen.h"
#include "tests/support/TempFolder.h"
#include <string>
#include <vector>

// CImage and the GDI wrappers as the skinned windows use them: pictures from PNG files with
// their alpha, premultiplied for per-pixel blending, drawn plain or blended.
namespace {

// The files of these tests, in a folder of this process's own (made for the suite, removed
// after it): two runs at once never share or remove each other's pictures.
apptest::TempFolder* g_folder = nullptr;

std::wstring TempFile(const wchar_t* name) { return *g_folder / name; }

// A PNG whose top row is (r0, g0, b0, a0) and every other row (r1, g1, b1, a1).
bool WritePng(const std::wstring& path, int w, int h, const BYTE top[4], const BYTE rest[4]) {
    Gdiplus::Bitmap bmp(w, h, PixelFormat32bppARGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const BYTE* c = y == 0 ? top : rest;
            bmp.SetPixel(x, y, Gdiplus::Color(c[3], c[0], c[1], c[2]));
        }
    return testsupport::SavePng(bmp, path);
}

class ImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_gdiplus = new CGdiplusSession;
        g_folder = new apptest::TempFolder(L"image");
    }
    static void TearDownTestSuite() {
        delete g_folder;
        g_folder = nullptr;
        delete s_gdiplus;
        s_gdiplus = nullptr;
    }
    void SetUp() override {
        const BYTE top[4] = { 255, 0, 0, 255 }, rest[4] = { 200, 100, 50, 100 };
        ASSERT_TRUE(WritePng(path, 6, 4, top, rest));
    }
    static CGdiplusSession* s_gdiplus;
    std::wstring path = TempFile(L"halvane-image-test.png");
};
CGdiplusSession* ImageTest::s_gdiplus = nullptr;

// A one-pixel memory context of a known colour, to draw onto.
struct Canvas {
    CDC dc;
    CBitmap bmp;
    HGDIOBJ old = nullptr;
    explicit Canvas(COLORREF fill) {
        CClientDC screen(nullptr);
        dc.CreateCompatibleDC(screen);
        bmp.CreateCompatibleBitmap(screen, 4, 4);
        old = dc.SelectObject(bmp);
        RECT all = { 0, 0, 4, 4 };
        dc.FillSolidRect(all, fill);
    }
    ~Canvas() { dc.SelectObject(old); }
};

}  // namespace

// Rows are top-down with a positive pitch, pixels BGRA with the file's alpha untouched.
TEST_F(ImageTest, Load_TopDownBgraWithStraightAlpha) {
    CImage img;
    ASSERT_EQ(img.Load(path.c_str()), S_OK);
    EXPECT_EQ(img.GetWidth(), 6);
    EXPECT_EQ(img.GetHeight(), 4);
    EXPECT_EQ(img.GetPitch(), 24);
    const BYTE* top = static_cast<const BYTE*>(img.GetBits());
    EXPECT_EQ(top[0], 0);     // blue
    EXPECT_EQ(top[2], 255);   // red
    EXPECT_EQ(top[3], 255);
    const BYTE* row1 = img.GetPixelAddress(0, 1);
    EXPECT_EQ(row1, top + img.GetPitch());
    EXPECT_EQ(row1[0], 50);
    EXPECT_EQ(row1[1], 100);
    EXPECT_EQ(row1[2], 200);
    EXPECT_EQ(row1[3], 100);
}

// Premultiplying scales each colour by alpha / 255 with integer division, as the tiles'
// blending needs.
TEST_F(ImageTest, Premultiply_IntegerScaling) {
    CImage img;
    ASSERT_EQ(img.Load(path.c_str()), S_OK);
    img.Premultiply();
    const BYTE* top = img.GetPixelAddress(3, 0);
    EXPECT_EQ(top[2], 255) << "opaque pixels keep their colour";
    const BYTE* p = img.GetPixelAddress(3, 2);
    EXPECT_EQ(p[2], 200 * 100 / 255);
    EXPECT_EQ(p[1], 100 * 100 / 255);
    EXPECT_EQ(p[0], 50 * 100 / 255);
    EXPECT_EQ(p[3], 100);
}

// The same picture drawn plain covers what was there; blended it lets it show through.
TEST_F(ImageTest, StretchBltCopiesAlphaBlendBlends) {
    CImage img;
    ASSERT_EQ(img.Load(path.c_str()), S_OK);
    img.Premultiply();
    RECT src = { 0, 1, 1, 2 }, dst = { 0, 0, 4, 4 };
    Canvas plain(RGB(0, 0, 255)), blended(RGB(0, 0, 255));
    ASSERT_TRUE(img.StretchBlt(plain.dc, dst, src));
    ASSERT_TRUE(img.AlphaBlend(blended.dc, dst, src));
    EXPECT_EQ(plain.dc.GetPixel(1, 1), RGB(78, 39, 19));
    COLORREF b = blended.dc.GetPixel(1, 1);
    EXPECT_NEAR(GetRValue(b), 78, 2);
    EXPECT_NEAR(GetBValue(b), 19 + 255 * 155 / 255, 2) << "the blue below shows through";
}

// A missing file or one that is no picture leaves an empty image; a loaded picture does
// not keep its file open.
TEST_F(ImageTest, Load_FailuresAndNoFileLock) {
    CImage img;
    EXPECT_EQ(img.Load(TempFile(L"halvane-no-such.png").c_str()), E_FAIL);
    EXPECT_TRUE(img.IsNull());
    std::wstring junk = TempFile(L"halvane-not-a-picture.png");
    HANDLE h = ::CreateFileW(junk.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    ::WriteFile(h, "not a png", 9, &written, nullptr);
    ::CloseHandle(h);
    EXPECT_EQ(img.Load(junk.c_str()), E_FAIL);
    EXPECT_TRUE(img.IsNull());
    EXPECT_FALSE(img.StretchBlt(nullptr, RECT{ 0, 0, 1, 1 }));

    ASSERT_EQ(img.Load(path.c_str()), S_OK);
    auto bmp = LoadGdiplusBitmap(path.c_str());
    ASSERT_TRUE(bmp);
    EXPECT_TRUE(::DeleteFileW(path.c_str())) << "neither picture holds its file";
    EXPECT_EQ(bmp->GetWidth(), 6u);
}

namespace {
std::vector<std::string> g_imageLogLines;
void RecordImageLog(const char* line) { g_imageLogLines.push_back(line); }

// The bytes of a PNG file whose header declares width x height but whose picture data is
// a few bytes only: what a hostile or broken logo server could hand over.
std::string PngDeclaring(uint32_t width, uint32_t height) {
    auto be32 = [](uint32_t v) {
        return std::string{ char(v >> 24), char(v >> 16), char(v >> 8), char(v) };
    };
    auto chunk = [&](const char* type, const std::string& data) {
        std::string body = std::string(type, 4) + data;
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char c : body) {
            crc ^= c;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc ^ 0xFFFFFFFFu));
    };
    std::string ihdr = be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5);   // 8-bit RGBA
    const std::string idat("\x78\x9C\x63\x00\x00\x00\x01\x00\x01", 9);   // a zlib stream of one zero byte
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", "");
}
}  // namespace

// A small file can declare any size: pictures beyond the largest one taken are refused,
// with a line in the log, before any pixel buffer or row offset is made for them; the
// largest side itself is taken.
TEST_F(ImageTest, Load_RefusesPicturesBeyondTheLargestSize) {
    SetImageLog(RecordImageLog);
    const BYTE c[4] = { 1, 2, 3, 255 };
    const std::wstring widest = TempFile(L"widest.png"), wider = TempFile(L"too-wide.png"), tall = TempFile(L"too-tall.png");
    ASSERT_TRUE(WritePng(widest, kMaxImageSide, 1, c, c));
    ASSERT_TRUE(WritePng(wider, kMaxImageSide + 1, 1, c, c));
    ASSERT_TRUE(WritePng(tall, 1, kMaxImageSide + 1, c, c));
    const std::wstring declared = TempFile(L"declares-huge.png");
    {
        HANDLE h = ::CreateFileW(declared.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        const std::string bytes = PngDeclaring(100000, 100000);
        DWORD written = 0;
        ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(h);
    }
    const struct {
        const char* name;
        std::wstring path;
        bool loads;
        const char* logged;   // null: no line needed (the decoder may refuse the file first)
    } cases[] = {
        { "largest_side", widest, true, nullptr },
        { "one_wider", wider, false, "Image: a picture of 16385 x 1 pixels is refused" },
        { "one_taller", tall, false, "Image: a picture of 1 x 16385 pixels is refused" },
        { "small_file_declaring_100000_square", declared, false, nullptr },
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        g_imageLogLines.clear();
        CImage img;
        EXPECT_EQ(img.Load(t.path.c_str()), t.loads ? S_OK : E_FAIL);
        EXPECT_EQ(img.IsNull(), !t.loads);
        EXPECT_EQ(LoadGdiplusBitmap(t.path.c_str()) != nullptr, t.loads);
        if (t.loads) {
            EXPECT_EQ(img.GetWidth(), kMaxImageSide);
            EXPECT_EQ(img.GetPixelAddress(kMaxImageSide - 1, 0)[2], 1);
            EXPECT_TRUE(g_imageLogLines.empty());
        }
        if (t.logged) {
            ASSERT_EQ(g_imageLogLines.size(), 2u) << "one line per refused load";
            EXPECT_EQ(g_imageLogLines[0], t.logged);
        }
    }
    // An empty picture is held to the same limits, judged before anything is allocated.
    g_imageLogLines.clear();
    CImage empty;
    EXPECT_FALSE(empty.Create(8193, 8193));
    EXPECT_FALSE(empty.Create(kMaxImageSide + 1, 1));
    EXPECT_TRUE(empty.IsNull());
    EXPECT_EQ(g_imageLogLines.size(), 2u);
    EXPECT_TRUE(empty.Create(kMaxImageSide, 2));
    EXPECT_EQ(empty.GetPixelAddress(0, 1), static_cast<BYTE*>(empty.GetBits()) + kMaxImageSide * 4);
    SetImageLog(nullptr);
}

// A scoped selection puts back what was selected before; a region grows by union.
TEST(GdiWrappers, ScopedSelectRestoresAndRegionsCombine) {
    CClientDC screen(nullptr);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(screen));
    HGDIOBJ before = ::GetCurrentObject(dc, OBJ_PEN);
    {
        CPen pen;
        ASSERT_TRUE(pen.CreatePen(PS_SOLID, 2, RGB(1, 2, 3)));
        CScopedSelect use(dc, pen);
        EXPECT_EQ(::GetCurrentObject(dc, OBJ_PEN), pen.GetSafeHandle());
    }
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_PEN), before);

    CRgn all, b;
    all.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(20, 5, 30, 15);
    EXPECT_EQ(all.CombineRgn(all, b, RGN_OR), COMPLEXREGION);
    RECT box;
    all.GetRgnBox(&box);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.bottom, 15);
    EXPECT_TRUE(all.PtInRegion(25, 10));
    EXPECT_FALSE(all.PtInRegion(15, 2));

    CBrush moved;
    {
        CBrush brush;
        brush.CreateSolidBrush(RGB(9, 9, 9));
        moved = std::move(brush);
        EXPECT_TRUE(brush.IsNull());
    }
    EXPECT_FALSE(moved.IsNull()) << "moving hands over the object; the empty source deletes nothing";
}
