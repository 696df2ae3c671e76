#include <gtest/gtest.h>
#include "framework/Afx.h"
#include "framework/Gdi.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/LayoutMetrics.h"
#include "ui/PngButton.h"
#include <cstdlib>

namespace {

const UINT kButtonId = 3001;
const COLORREF kParentColour = RGB(0, 0, 255);

// A plain parent window painted in one colour, counting its button's clicks; the
// framework reflects its WM_DRAWITEM to the button.
class CHostWnd : public CWnd {
public:
    int clicks = 0;
    DECLARE_MESSAGE_MAP()
    void OnPaint() {
        CPaintDC dc(m_hWnd);
        RECT r;
        GetClientRect(&r);
        dc.FillSolidRect(r, kParentColour);
    }
    void OnClick() { ++clicks; }
};

BEGIN_MESSAGE_MAP(CHostWnd, CWnd)
    ON_WM_PAINT()
    ON_BN_CLICKED(kButtonId, OnClick)
END_MESSAGE_MAP()

struct Pictures {
    std::wstring normal = uitest::TempPath(L"halvane-btn-normal.png");
    std::wstring pressed = uitest::TempPath(L"halvane-btn-pressed.png");
    std::wstring disabled = uitest::TempPath(L"halvane-btn-disabled.png");
    std::wstring half = uitest::TempPath(L"halvane-btn-half.png");
    std::wstring other = uitest::TempPath(L"halvane-btn-other.png");
    Pictures() {
        uitest::WriteSolidPng(normal, 120, 80, 255, 0, 0);
        uitest::WriteSolidPng(pressed, 120, 80, 0, 255, 0);
        uitest::WriteSolidPng(disabled, 120, 80, 0, 0, 255);
        uitest::WriteSolidPng(half, 120, 80, 255, 0, 0, 128);
        uitest::WriteSolidPng(other, 60, 20, 255, 255, 0);
    }
};

class PngButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComputeLayoutMetricsForSize(GetLayoutMetrics(), 1920, 1080);
        RECT r = { 0, 0, 400, 300 };
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, r, nullptr, 0));
        HWND b = ::CreateWindowExW(0, L"BUTTON", L"x", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 30, 40, 50, 20, host.m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kButtonId)), nullptr, nullptr);
        ASSERT_TRUE(button.SubclassWindow(b));
        host.UpdateWindow();
    }
    void TearDown() override {
        button.DestroyWindow();
        host.DestroyWindow();
        ComputeLayoutMetricsForSize(GetLayoutMetrics(), 1920, 1080);
    }

    // The colour DrawItem paints at the button's centre for the given owner-draw state.
    COLORREF DrawnColour(UINT state) {
        RECT rc;
        button.GetClientRect(&rc);
        CClientDC screen(button.m_hWnd);
        CDC mem;
        mem.CreateCompatibleDC(screen);
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(screen, rc.right, rc.bottom);
        CScopedSelect use(mem, bmp);
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = kButtonId;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = button.m_hWnd;
        dis.hDC = mem;
        dis.rcItem = rc;
        button.DrawItem(&dis);
        return mem.GetPixel(rc.right / 2, rc.bottom / 2);
    }

    Pictures pics;
    CHostWnd host;
    CPngButton button;
};

RECT RectInHost(const CWnd& host, const CWnd& child) {
    RECT r;
    child.GetWindowRect(&r);
    host.ScreenToClient(&r);
    return r;
}

}  // namespace

// The button takes the size of its normal picture times the layout factors, truncated,
// keeps its top-left corner, and lets its parent show through.
TEST_F(PngButtonTest, LoadImages_SizeFollowsScaledPicture) {
    EXPECT_TRUE(button.GetButtonStyle() & BS_OWNERDRAW) << "bound buttons draw themselves";
    struct Case {
        const char* name;
        int desktopW, desktopH, width, height;
    } cases[] = {
        { "design", 1920, 1080, 120, 80 },
        { "laptop", 1366, 768, 85, 56 },     // 0.71145833 * 120, 0.71111113 * 80
        { "ultrawide", 2560, 1080, 160, 80 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComputeLayoutMetricsForSize(GetLayoutMetrics(), c.desktopW, c.desktopH);
        button.LoadImages(pics.normal.c_str(), pics.pressed.c_str());
        RECT r = RectInHost(host, button);
        EXPECT_EQ(r.left, 30);
        EXPECT_EQ(r.top, 40);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        EXPECT_EQ(button.m_nWidth, c.width);
        EXPECT_TRUE(button.GetExStyle() & WS_EX_TRANSPARENT);
    }
}

// A missing normal picture leaves a button of no size: invisible and not clickable.
TEST_F(PngButtonTest, LoadImages_MissingPictureGivesZeroSize) {
    button.LoadImages(L"C:\\no\\such\\picture.png", pics.pressed.c_str());
    RECT r = RectInHost(host, button);
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);
    EXPECT_EQ(button.m_bImagesLoaded, 1);
}

// The logo button is loaded again at every connection: the new pictures replace the old
// ones (size and look), and the file shown can be replaced on disk meanwhile, as the next
// logo download does.
TEST_F(PngButtonTest, LoadImages_AgainReplacesPicturesAndLeavesFileFree) {
    button.LoadImages(pics.normal.c_str(), pics.normal.c_str());
    EXPECT_EQ(DrawnColour(0), RGB(255, 0, 0));
    std::wstring moved = uitest::TempPath(L"halvane-btn-moved.png");
    ::DeleteFileW(moved.c_str());
    EXPECT_TRUE(::MoveFileW(pics.normal.c_str(), moved.c_str())) << "a shown picture must not hold its file";
    ::MoveFileW(moved.c_str(), pics.normal.c_str());

    button.LoadImages(pics.other.c_str(), pics.other.c_str());
    RECT r = RectInHost(host, button);
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_EQ(r.bottom - r.top, 20);
    EXPECT_EQ(static_cast<int>(button.m_pImgNormal->GetWidth()), 60);
    EXPECT_EQ(static_cast<int>(button.m_pImgDisabled->GetWidth()), 60) << "without a disabled path the normal one serves";
    EXPECT_EQ(DrawnColour(0), RGB(255, 255, 0));
}

// Which picture a state shows: disabled wins over pressed unless highlighted (the ALL
// button during a drag), and the held mouse button shows the pressed picture.
TEST_F(PngButtonTest, DrawItem_PictureByState_Table) {
    button.LoadImages(pics.normal.c_str(), pics.pressed.c_str(), pics.disabled.c_str());
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
    struct Case {
        const char* name;
        UINT state;
        int highlight, pressed;
        COLORREF expected;
    } cases[] = {
        { "normal", 0, 0, 0, red },
        { "selected", ODS_SELECTED, 0, 0, green },
        { "highlighted", 0, 1, 0, green },
        { "mouse_held", 0, 0, 1, green },
        { "disabled", ODS_DISABLED, 0, 0, blue },
        { "disabled_and_held", ODS_DISABLED, 0, 1, blue },
        { "disabled_highlighted", ODS_DISABLED, 1, 0, green },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button.m_bHighlight = c.highlight;
        button.m_bPressed = c.pressed;
        EXPECT_EQ(DrawnColour(c.state), c.expected);
    }
}

// Pictures blend with their alpha over what the parent shows behind the button.
TEST_F(PngButtonTest, DrawItem_BlendsOverParentBackground) {
    button.LoadImages(pics.half.c_str(), pics.half.c_str());
    host.RedrawWindow();
    COLORREF c = DrawnColour(0);
    EXPECT_NEAR(GetRValue(c), 128, 3);
    EXPECT_EQ(GetGValue(c), 0);
    EXPECT_NEAR(GetBValue(c), 127, 3) << "the parent's blue shows through half the picture";
}

// Fast repeated clicks all count: the second click of a double click is a click too.
TEST_F(PngButtonTest, DoubleClick_CountsAsTwoClicks) {
    button.LoadImages(pics.normal.c_str(), pics.pressed.c_str());
    const LPARAM at = MAKELPARAM(5, 5);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    button.SendMessage(WM_LBUTTONUP, 0, at);
    button.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    button.SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(host.clicks, 2);
    EXPECT_EQ(button.m_bPressed, 0);
}
