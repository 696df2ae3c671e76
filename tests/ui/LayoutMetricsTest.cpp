#include "ui/LayoutMetrics.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>

namespace {

// Readers that run before the main window initialises (the skinned buttons) must see zeros.
// Declared first so it runs before any test of this program fills the record.
TEST(LayoutMetrics_BeforeCompute, IsAllZero) {
    const LayoutMetrics* m = GetLayoutMetrics();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, GetLayoutMetrics());
    EXPECT_EQ(m->m_fScaleX, 0.0f);
    EXPECT_EQ(m->m_fScaleY, 0.0f);
    EXPECT_EQ(m->m_nRestHeight, 0);
    EXPECT_EQ(m->m_nLabelHeight, 0);
}

struct SizeCase {
    const char* name;
    int width, height;
    float sx, sy;
    int side, bottom, top, gap, band, list, rest, label, pw, ph, row, tile;
};

// Desktops of the field: the design size, two common laptops (where the 32-bit factor
// makes whole products truncate one lower) and a 5:4 screen scaled differently per axis.
const SizeCase kSizes[] = {
    { "design_1920x1080", 1920, 1080, 1.0f, 1.0f, 165, 130, 65, 20, 660, 180, 25, 50, 192, 108, 60, 25 },
    { "laptop_1366x768", 1366, 768, 0.71145833f, 0.71111113f, 117, 92, 46, 14, 469, 128, 19, 35, 136, 76, 42, 17 },
    { "float_truncates_1600x900", 1600, 900, 0.8333333f, 0.8333333f, 137, 108, 54, 16, 549, 149, 24, 41, 159, 89,
      49, 20 },
    { "five_by_four_1280x1024", 1280, 1024, 0.6666667f, 0.9481481f, 110, 123, 61, 18, 625, 170, 27, 47, 128, 102, 56,
      16 },
};

TEST(LayoutMetrics, ComputeForSize_Table) {
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(c.name);
        LayoutMetrics m = {};
        ComputeLayoutMetricsForSize(&m, c.width, c.height);
        EXPECT_FLOAT_EQ(m.m_fScaleX, c.sx);
        EXPECT_FLOAT_EQ(m.m_fScaleY, c.sy);
        EXPECT_EQ(m.m_nSideMargin, c.side);
        EXPECT_EQ(m.m_nBottomBarHeight, c.bottom);
        EXPECT_EQ(m.m_nTopBarHeight, c.top);
        EXPECT_EQ(m.m_nPanelGap, c.gap);
        EXPECT_EQ(m.m_nPanelBandHeight, c.band);
        EXPECT_EQ(m.m_nSourceListHeight, c.list);
        EXPECT_EQ(m.m_nRestHeight, c.rest);
        EXPECT_EQ(m.m_nLabelHeight, c.label);
        EXPECT_EQ(m.m_nPreviewWidth, c.pw);
        EXPECT_EQ(m.m_nPreviewHeight, c.ph);
        EXPECT_EQ(m.m_nRowSpacing, c.row);
        EXPECT_EQ(m.m_nTileSpacing, c.tile);
    }
}

// The real computation reads the desktop window; it must agree with the sized one.
TEST(LayoutMetrics, Compute_UsesDesktopWindowRect) {
    RECT r;
    ASSERT_TRUE(::GetWindowRect(::GetDesktopWindow(), &r));
    LayoutMetrics expected = {}, actual = {};
    ComputeLayoutMetricsForSize(&expected, r.right - r.left, r.bottom - r.top);
    ComputeLayoutMetrics(&actual);
    EXPECT_EQ(0, memcmp(&expected, &actual, sizeof(actual)));
}

}  // namespace
