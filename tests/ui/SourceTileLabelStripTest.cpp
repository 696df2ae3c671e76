// The source tile tells its player how much of the tile's own window is its label strip:
// the player (a lower layer) knows nothing of the layout metrics, so without this line the
// picture would be drawn over the transmitter's name.
#include <gtest/gtest.h>
#include "ui/LayoutMetrics.h"
#include "ui/WndStatic.h"

TEST(SourceTileLabelStrip, HalfTheLabelHeightOfTheScreen) {
    struct Case {
        const char* name;
        int width, height, strip;
    } cases[] = { { "1920 x 1080", 1920, 1080, 25 }, { "1366 x 768", 1366, 768, 17 }, { "1600 x 900", 1600, 900, 20 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComputeLayoutMetricsForSize(GetLayoutMetrics(), c.width, c.height);
        CWndStatic tile;
        EXPECT_EQ(c.strip, tile.m_player.GetLabelStrip());
    }
    ComputeLayoutMetricsForSize(GetLayoutMetrics(), 1920, 1080);
}
