#include <gtest/gtest.h>

#include "model/PXSceneInfo.h"

// Keys are written in one place and read back in several views; both ends
// must agree, also for the two-digit rows a wrong first/last-character
// reading would mistake.
TEST(PXSceneInfo_CellKey, RoundTripsAndRejectsMalformedKeys)
{
    EXPECT_EQ("0_1", CPXSceneInfo::MakeCellKey(0, 1));
    for (int r = 0; r <= CPXSceneInfo::kMaxGridSide; ++r)
    {
        for (int c = 0; c <= CPXSceneInfo::kMaxGridSide; ++c)
        {
            int row = -1;
            int col = -1;
            ASSERT_TRUE(CPXSceneInfo::SplitCellKey(CPXSceneInfo::MakeCellKey(r, c), row, col));
            EXPECT_EQ(r, row);
            EXPECT_EQ(c, col);
        }
    }

    struct Case
    {
        const char* name;
        const char* key;
        bool ok;
        int row;
        int col;
    };
    static const Case cases[] = {
        {"single digits", "3_7", true, 3, 7},
        {"two-digit row", "10_2", true, 10, 2},
        {"two-digit column", "2_10", true, 2, 10},
        {"leading zeros", "01_02", true, 1, 2},
        {"no separator", "37", false, 0, 0},
        {"empty row", "_7", false, 0, 0},
        {"empty column", "3_", false, 0, 0},
        {"two separators", "1_2_3", false, 0, 0},
        {"negative", "-1_2", false, 0, 0},
        {"blank inside", "1 _2", false, 0, 0},
        {"beyond int", "99999999999_1", false, 0, 0},
        {"empty", "", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int row = -5;
        int col = -5;
        EXPECT_EQ(c.ok, CPXSceneInfo::SplitCellKey(c.key, row, col));
        if (c.ok)
        {
            EXPECT_EQ(c.row, row);
            EXPECT_EQ(c.col, col);
        }
        else
        {
            EXPECT_EQ(-5, row);
            EXPECT_EQ(-5, col);
        }
    }
}

// Scene cell maps are walked in key order by the wall views; that order is
// byte-wise, not numeric.
TEST(PXSceneInfo_CellMaps, OrderIsByteWise)
{
    CPXSceneInfo scene;
    scene.m_mapRxCells[CPXSceneInfo::MakeCellKey(2, 0)] = "b";
    scene.m_mapRxCells[CPXSceneInfo::MakeCellKey(10, 0)] = "a";
    EXPECT_EQ("10_0", scene.m_mapRxCells.begin()->first);
}
