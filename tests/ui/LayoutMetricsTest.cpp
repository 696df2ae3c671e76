#include "ui/LayoutMetrics.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdlib>
#include <cstring>

namespace {

// Readers that run before the main window initialises (the skinned buttons take their sizes
// from the factors when they are made, the previews their label inset) must see zeros, and
// not whatever the memory held before the record was made: a block of the record's size is
// filled and freed first, so that a record made without zeroing would show it. Declared
// first so it runs before any test of this program fills the record.
TEST(LayoutMetrics_BeforeCompute, IsAllZero) {
    void* used = malloc(sizeof(LayoutMetrics));
    ASSERT_NE(used, nullptr);
    memset(used, 0xA5, sizeof(LayoutMetrics));
    free(used);

    const LayoutMetrics* m = GetLayoutMetrics();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, GetLayoutMetrics());
    const LayoutMetrics zero = {};
    EXPECT_EQ(0, memcmp(m, &zero, sizeof(zero)));
    EXPECT_EQ(m->m_fScaleX, 0.0f);
    EXPECT_EQ(m->m_fScaleY, 0.0f);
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

// The real computation reads the desktop window and fills the one record that every window
// and preview reads afterwards: it must agree with the sized computation, and the readers
// must find its values in the shared record.
TEST(LayoutMetrics, Compute_FillsSharedRecordFromDesktopWindow) {
    RECT r;
    ASSERT_TRUE(::GetWindowRect(::GetDesktopWindow(), &r));
    LayoutMetrics expected = {};
    ComputeLayoutMetricsForSize(&expected, r.right - r.left, r.bottom - r.top);
    ASSERT_NE(expected.m_fScaleX, 0.0f);
    ComputeLayoutMetrics(GetLayoutMetrics());
    EXPECT_EQ(0, memcmp(&expected, GetLayoutMetrics(), sizeof(expected)));
}

}  // namespace
