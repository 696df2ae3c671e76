// The receiver overlay list on real hidden windows: a wall view with preview windows as
// its children, so the source rectangles go through the same coordinate mapping as on
// screen.
#include <gtest/gtest.h>

#include "DataOP/Rx.h"
#include "framework/Wnd.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class Window : public CWnd {
public:
    Window(CWnd* parent, const wchar_t* title, int x, int y, int w, int h) {
        RECT r = { x, y, x + w, y + h };
        CreateEx(0, nullptr, title, parent ? WS_CHILD : WS_POPUP, r, parent, 0);
    }
    ~Window() override {
        if (m_hWnd) DestroyWindow();
    }
};

class RxTest : public ::testing::Test {
protected:
    void SetUp() override {
        wall = std::make_unique<Window>(nullptr, L"wall", 200, 100, 800, 600);
        ASSERT_TRUE(wall->GetSafeHwnd());
    }
    Window* Preview(const wchar_t* name, int x, int y, int w, int h) {
        previews.push_back(std::make_unique<Window>(wall.get(), name, x, y, w, h));
        return previews.back().get();
    }
    std::unique_ptr<Window> wall;
    std::vector<std::unique_ptr<Window>> previews;
};

}  // namespace

TEST(IntersectFloatRect, Table) {
    struct Case {
        const char* name;
        float a[4], b[4];
        bool ok;
        float out[4];
    } cases[] = {
        { "touching edges do not overlap", { 0, 0, 10, 10 }, { 10, 0, 10, 10 }, false, {} },
        { "width 0.5 truncates to 0", { 0, 0, 10, 10 }, { 5, 5, 0.5f, 20 }, false, {} },
        { "apart", { 0, 0, 10, 10 }, { 20, 20, 5, 5 }, false, {} },
        { "inside", { 0, 0, 100, 100 }, { 10, 20, 30, 40 }, true, { 10, 20, 30, 40 } },
        { "partly", { 0, 0, 100, 100 }, { 80, 90, 50, 50 }, true, { 80, 90, 20, 10 } },
        { "one whole unit", { 0, 0, 10, 10 }, { 9, 9, 5, 5 }, true, { 9, 9, 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float out[4] = {};
        EXPECT_EQ(c.ok, IntersectFloatRect(out, c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]));
        if (c.ok)
            for (int i = 0; i < 4; ++i) {
                EXPECT_FLOAT_EQ(c.out[i], out[i]);
            }
    }
}

// A preview that covers a whole receiver gives target 0, 0 and the receiver's size; one
// that straddles two receivers shows on this one only the part of its picture that lies
// over it.
TEST_F(RxTest, Rebuild_ExactTexts) {
    CRx left("RX1", nullptr, 1, 0, 0);
    left.SetArea(0, 0, 400, 300);
    Window* a = Preview(L"SRC_A", 0, 0, 400, 300);
    left.SetOverlay(a, 0, 0, 400, 300);
    EXPECT_STREQ("video_overlay set -a on RX1 1 SRC_A 40000_30000_0_0_40000_30000 40000_30000_0_0_40000_30000;",
                 left.GetCommandText());

    CRx right("RX2", nullptr, 1, 0, 1);
    right.SetArea(400, 0, 400, 300);
    Window* b = Preview(L"SRC_B", 300, 50, 200, 100);
    float hit[4];
    ASSERT_TRUE(IntersectFloatRect(hit, right.m_fX, right.m_fY, right.m_fWidth, right.m_fHeight, 300, 50, 200, 100));
    right.SetOverlay(b, hit[0], hit[1], hit[2], hit[3]);
    EXPECT_STREQ("video_overlay set -a on RX2 1 SRC_B 20000_10000_10000_0_10000_10000 40000_30000_0_5000_10000_10000;",
                 right.GetCommandText());
}

// The list keeps the four newest windows; the command names them newest first.
TEST_F(RxTest, SetOverlay_FifthEvictsOldest) {
    CRx rx("RX", nullptr, 1, 0, 0);
    rx.SetArea(0, 0, 800, 600);
    const wchar_t* names[] = { L"W1", L"W2", L"W3", L"W4", L"W5" };
    std::vector<Window*> w;
    for (int i = 0; i < 5; ++i) {
        w.push_back(Preview(names[i], i * 10, 0, 100, 100));
        rx.SetOverlay(w.back(), float(i * 10), 0, 100, 100);
    }
    ASSERT_EQ(4u, rx.GetOverlays().size());
    EXPECT_EQ(w[1], rx.GetOverlays().front()->window);
    EXPECT_EQ(w[4], rx.GetOverlays().back()->window);
    EXPECT_EQ(0, rx.RemoveOverlay(w[0]));
    EXPECT_EQ(0, std::string(rx.GetCommandText()).find("video_overlay set -a on RX 4 W5 W4 W3 W2 "));
}

// Moving a window that has an item keeps the count and makes it newest, and the text is
// not rebuilt on that path; removing the last item clears the receiver.
TEST_F(RxTest, SetOverlay_ExistingMovesToNewest_RemoveLastClears) {
    CRx rx("RX", nullptr, 1, 0, 0);
    rx.SetArea(0, 0, 800, 600);
    Window* a = Preview(L"A", 0, 0, 100, 100);
    Window* b = Preview(L"B", 100, 0, 100, 100);
    rx.SetOverlay(a, 0, 0, 100, 100);
    rx.SetOverlay(b, 100, 0, 100, 100);
    const std::string before = rx.GetCommandText();
    rx.SetOverlay(a, 10, 10, 50, 50);
    ASSERT_EQ(2u, rx.GetOverlays().size());
    EXPECT_EQ(a, rx.GetOverlays().back()->window);
    EXPECT_FLOAT_EQ(50, rx.GetOverlays().back()->w);
    EXPECT_EQ(before, rx.GetCommandText());

    EXPECT_EQ(1, rx.RemoveOverlay(a));
    EXPECT_EQ(1, rx.RemoveOverlay(b));
    EXPECT_STREQ("video_overlay clear RX;", rx.GetCommandText());
}

TEST_F(RxTest, Rebuild_SliverGivesNoText) {
    CRx rx("RX", nullptr, 1, 0, 0);
    rx.SetArea(0, 0, 800, 600);
    Window* a = Preview(L"A", 0, 0, 100, 100);
    rx.SetOverlay(a, 0, 0, 2, 100);
    EXPECT_STREQ("", rx.GetCommandText());
}

// Names longer than their fields are cut at a character boundary and always terminated.
TEST_F(RxTest, Names_CutWithinFields) {
    CRx ascii(std::string(40, 'r').c_str(), nullptr, 1, 0, 0);
    EXPECT_EQ(std::string(29, 'r'), ascii.GetName());
    const std::string wide = std::string(28, 'r') + "\xE5\xA4\xA7";   // the 3-byte character would end at 31
    CRx cut(wide.c_str(), nullptr, 1, 0, 0);
    EXPECT_EQ(std::string(28, 'r'), cut.GetName());

    CRx rx("RX", nullptr, 1, 0, 0);
    rx.SetArea(0, 0, 800, 600);
    Window* a = Preview(std::wstring(60, L's').c_str(), 0, 0, 100, 100);
    rx.SetOverlay(a, 0, 0, 100, 100);
    EXPECT_EQ(0, std::string(rx.GetCommandText()).find("video_overlay set -a on RX 1 " + std::string(39, 's') + " "));
}

// The command is refused, not cut, when it does not fit its buffer.
TEST(RxFormat, RefusedWhenItDoesNotFit) {
    RxRebuildEntry e;
    strcpy(e.sourceName, "S");
    e.clientWidth = 1;
    char out[1024];
    ASSERT_TRUE(CRx::FormatOverlayCommand("R", &e, 1, out, sizeof(out)));
    const std::string text = out;
    EXPECT_EQ("video_overlay set -a on R 1 S 100_0_0_0_0_0 0_0_0_0_0_0;", text);
    EXPECT_TRUE(CRx::FormatOverlayCommand("R", &e, 1, out, text.size() + 1));
    EXPECT_FALSE(CRx::FormatOverlayCommand("R", &e, 1, out, text.size()));
    EXPECT_STREQ("", out);

    std::vector<RxRebuildEntry> many(12);
    for (RxRebuildEntry& m : many) {
        memset(m.sourceName, 'n', sizeof(m.sourceName) - 1);
        m.clientWidth = m.clientHeight = m.sourceWidth = m.sourceHeight = 2000000;
        m.receiverWidth = m.receiverHeight = m.targetWidth = m.targetHeight = -2000000;
    }
    EXPECT_FALSE(CRx::FormatOverlayCommand("R", many.data(), many.size(), out, sizeof(out)));
    EXPECT_STREQ("", out);
    EXPECT_TRUE(CRx::FormatOverlayCommand("R", many.data(), 0, out, sizeof(out)));
    EXPECT_STREQ("video_overlay clear R;", out);
}
