#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/JsonDataManager.h"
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

// The wall views walk a scene's cell maps in key order and place each entry by the row and
// column read back from its key (the receivers of a drop on all displays are listed in that
// order). On the largest wall the walk must go row by row, each row column by column, with
// every cell's own names.
TEST(PXSceneInfo_CellMaps, WalkedRowByRowOnTheLargestWall)
{
    const int side = CPXSceneInfo::kMaxGridSide;
    std::string rx;
    std::string tx;
    for (int r = 0; r < side; ++r)
    {
        rx += r ? ",[" : "[";
        tx += r ? ",[" : "[";
        for (int c = 0; c < side; ++c)
        {
            const std::string cell = std::to_string(r) + "-" + std::to_string(c);
            rx += std::string(c ? "," : "") + R"({"devName": "RX-)" + cell + R"(", "txName": "TX-)" + cell + R"("})";
            tx += std::string(c ? "," : "") + R"({"devices": [{"devName": "TX-)" + cell + R"("}]})";
        }
        rx += "]";
        tx += "]";
    }
    const std::string document = R"([{"name": "Wall-Full", "n": )" + std::to_string(side) + R"(, "m": )" +
                                 std::to_string(side) + R"(, "rxArray": [)" + rx + R"(], "txListArray": [)" + tx +
                                 "]}]";
    CJsonDataManager store;
    store.ParseScenes(document.c_str());
    std::vector<CPXSceneInfo*> scenes;
    ASSERT_EQ(1, store.GetSceneList(scenes, nullptr));

    struct Map
    {
        const char* name;
        const std::map<std::string, std::string>& cells;
        const char* prefix;
    };
    const Map maps[] = {
        {"receiver cells", scenes[0]->m_mapRxCells, "RX-"},
        {"receiver sources", scenes[0]->m_mapRxSources, "TX-"},
        {"transmitter cells", scenes[0]->m_mapTxCells, "TX-"},
    };
    for (const Map& m : maps)
    {
        SCOPED_TRACE(m.name);
        ASSERT_EQ(static_cast<size_t>(side * side), m.cells.size());
        int expected = 0;
        for (const auto& cell : m.cells)
        {
            int row = -1;
            int col = -1;
            ASSERT_TRUE(CPXSceneInfo::SplitCellKey(cell.first, row, col)) << cell.first;
            EXPECT_EQ(expected / side, row) << cell.first;
            EXPECT_EQ(expected % side, col) << cell.first;
            EXPECT_EQ(m.prefix + std::to_string(row) + "-" + std::to_string(col), cell.second);
            ++expected;
        }
    }
}
