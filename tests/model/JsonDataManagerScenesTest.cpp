#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "StoreTestUtil.h"
#include "model/JsonDataManager.h"

using storetest::LocksAreFree;
using storetest::Names;
using storetest::SceneNames;

namespace
{

typedef std::map<std::string, std::string> CellMap;

// The one scene of a store, or null.
CPXSceneInfo* OnlyScene(CJsonDataManager& store)
{
    std::vector<CPXSceneInfo*> scenes;
    return store.GetSceneList(scenes, nullptr) == 1 ? scenes[0] : nullptr;
}

} // namespace

// Scene names: the wall is the text before the first "-", the layout the
// rest; names that cannot be split are skipped before anything else.
TEST(ReadSceneList_Names, SplitAtFirstHyphen)
{
    struct Case
    {
        const char* name;
        const char* sceneName; // JSON value of "name"
        bool kept;
        const char* wall;
        const char* layout;
    };
    static const Case cases[] = {
        {"wall and layout", R"("Wall-Layout")", true, "Wall", "Layout"},
        {"ends with its hyphen", R"("Wall-")", true, "Wall", ""},
        {"two hyphens", R"("Wall-Lay-out")", true, "Wall", "Lay-out"},
        {"blanks around", R"(" - ")", true, " ", " "},
        {"UTF-8 wall", R"("大厅-布局1")", true, "大厅", "布局1"},
        {"number name", "12", false, nullptr, nullptr},
        {"starts with its hyphen", R"("-Layout")", false, nullptr, nullptr},
        {"only a hyphen", R"("-")", false, nullptr, nullptr},
        {"no hyphen", R"("WallLayout")", false, nullptr, nullptr},
        {"blank", R"(" ")", false, nullptr, nullptr},
        {"empty", R"("")", false, nullptr, nullptr},
        {"null", "null", false, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CJsonDataManager store;
        const std::string document =
            std::string(R"([{"n": 1, "m": 1, "name": )") + c.sceneName + "}]";
        store.ParseScenes(document.c_str());

        CJsonDataManager::SceneGroupMap groups;
        store.GetSceneGroups(groups);
        if (c.kept)
        {
            const CPXSceneInfo* scene = OnlyScene(store);
            ASSERT_NE(nullptr, scene);
            EXPECT_EQ(CPXDisplayDev::TYPE_SCENE, scene->m_nType);
            const CJsonDataManager::SceneGroupMap expected{{c.wall, {c.layout}}};
            EXPECT_EQ(expected, groups);
        }
        else
        {
            EXPECT_TRUE(SceneNames(store, nullptr).empty());
            EXPECT_TRUE(groups.empty());
        }
    }
}

// Grids outside 1..10 in either direction are dropped (cell keys of single
// digits cannot address more), but the layout name stays filed under its
// wall, as for every scene whose name could be split.
TEST(ReadSceneList_Grid, RowsAndColumnsFromOneToTen)
{
    struct Case
    {
        const char* name;
        const char* grid; // members inserted into the element
        bool kept;
    };
    static const Case cases[] = {
        {"1 x 1", R"("n": 1, "m": 1)", true},
        {"10 x 10", R"("n": 10, "m": 10)", true},
        {"real sizes truncated", R"("n": 2.7, "m": 3.2)", true},
        {"0 rows", R"("n": 0, "m": 2)", false},
        {"0 columns", R"("n": 2, "m": 0)", false},
        {"11 rows", R"("n": 11, "m": 2)", false},
        {"11 columns", R"("n": 2, "m": 11)", false},
        {"huge grid", R"("n": 100000, "m": 100000)", false},
        {"negative rows", R"("n": -1, "m": 2)", false},
        {"grid missing", R"("sequence": 1)", false},
        {"rows null", R"("n": null, "m": 2)", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CJsonDataManager store;
        const std::string document = std::string(R"([{"name": "W-L", )") + c.grid +
                                     R"(, "group": [{"name": "G"}]}])";
        store.ParseScenes(document.c_str());
        EXPECT_EQ(c.kept ? Names{"W-L"} : Names{}, SceneNames(store, nullptr));
        CJsonDataManager::SceneGroupMap groups;
        store.GetSceneGroups(groups);
        EXPECT_EQ((CJsonDataManager::SceneGroupMap{{"W", {"L"}}}), groups);
        // A dropped scene reads no groups either.
        CGather storeGroups;
        store.GetGroupList(storeGroups);
        EXPECT_EQ(c.kept, storeGroups.Contains("G"));
    }
}

// All fields of a full scene, with the skip rules of its cell arrays: null
// and empty rows, cells and devices make no entry but still count for the
// row and column numbers of the keys.
TEST(ReadSceneList_Fields, CellsAndWallConfigurations)
{
    CJsonDataManager store;
    store.ParseScenes(R"([{
        "name": "Wall-Quad", "n": 5, "m": 6, "sequence": 4, "layoutseq": 2,
        "rxArray": [
            [{"devName": "RX-A", "trueName": "rx-a", "txName": "TX-1"}, null,
             {"devName": "", "trueName": "RX-B"}],
            null,
            [{}, {"trueName": "RX-C", "txName": "TX-2"}, []]
        ],
        "txListArray": [
            [{"devices": [null, {"devName": "", "trueName": "TX-9"}, {"devName": "TX-8"}]},
             {"devices": []}, {}],
            [],
            [null, {"devices": [{"devName": "TX-7", "trueName": "tx-7"}]}]
        ],
        "vwConfigList": [
            {"name": "V1", "pos_row": 1, "pos_col": 2, "row_count": 3, "col_count": 4},
            {"name": "", "row_count": 9}, null, {"name": "V2", "row_count": 1, "col_count": 1}
        ]
    }])");

    const CPXSceneInfo* scene = OnlyScene(store);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ("Wall-Quad", scene->m_strName);
    EXPECT_EQ(5, scene->m_nRows);
    EXPECT_EQ(6, scene->m_nCols);
    EXPECT_EQ(4, scene->m_nSequence);
    EXPECT_EQ(2, scene->m_nLayoutSeq);
    EXPECT_EQ((CellMap{{"0_0", "RX-A"}, {"0_2", "RX-B"}, {"2_1", "RX-C"}}), scene->m_mapRxCells);
    EXPECT_EQ((CellMap{{"0_0", "TX-1"}, {"0_2", ""}, {"2_1", "TX-2"}}), scene->m_mapRxSources);
    EXPECT_EQ((CellMap{{"0_0", "TX-9"}, {"2_1", "TX-7"}}), scene->m_mapTxCells);

    ASSERT_EQ(2u, scene->m_vecWallConfig.size());
    const VideoWallConfig& v1 = scene->m_vecWallConfig[0];
    EXPECT_EQ("V1", v1.name);
    EXPECT_EQ(3, v1.row_count);
    EXPECT_EQ(4, v1.col_count);
    EXPECT_EQ(1, v1.pos_row);
    EXPECT_EQ(2, v1.pos_col);
    const VideoWallConfig& v2 = scene->m_vecWallConfig[1];
    EXPECT_EQ("V2", v2.name);
    EXPECT_EQ(1, v2.row_count);
    EXPECT_EQ(1, v2.col_count);
    EXPECT_EQ(0, v2.pos_row + v2.pos_col);
}

// A scene with nothing but its name and grid has empty maps and lists.
TEST(ReadSceneList_Defaults, MissingMembers)
{
    CJsonDataManager store;
    store.ParseScenes(R"([{"name": "W-L", "n": 2, "m": 2, "rxArray": [], "txListArray": null}])");
    const CPXSceneInfo* scene = OnlyScene(store);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(0, scene->m_nSequence);
    EXPECT_EQ(0, scene->m_nLayoutSeq);
    EXPECT_TRUE(scene->m_mapRxCells.empty());
    EXPECT_TRUE(scene->m_mapRxSources.empty());
    EXPECT_TRUE(scene->m_mapTxCells.empty());
    EXPECT_TRUE(scene->m_vecWallConfig.empty());
    EXPECT_TRUE(scene->m_groups.IsEmpty());
    EXPECT_TRUE(scene->m_locations.IsEmpty());
}

// A scene's location without a number sorts last (2147483647), but a name
// that a device gave first keeps the device's number in the store.
TEST(ReadSceneGroupsAndLocations, SceneDefaultsAndDeviceNumbersFirst)
{
    CJsonDataManager store;
    store.ParseDevices(R"([{"deviceType": "Receiver", "trueName": "RX-1",
                            "location": [{"name": "Shared"}], "group": [{"name": "G"}]}])");
    store.ParseScenes(R"([{"name": "W-L", "n": 1, "m": 1,
        "group": [{"name": "G", "sequence": 6}, {"name": "SceneGroup"}, {}],
        "location": [{"name": "Shared"}, {"name": "SceneOnly"}, {"name": ""}]}])");

    const CPXSceneInfo* scene = OnlyScene(store);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ((std::map<std::string, int>{{"G", 6}, {"Others", INT_MAX}, {"SceneGroup", 0}}),
              scene->m_groups.GetItems());
    EXPECT_EQ((std::map<std::string, int>{{"Others", INT_MAX}, {"SceneOnly", INT_MAX}, {"Shared", INT_MAX}}),
              scene->m_locations.GetItems());

    CGather groups;
    store.GetGroupList(groups);
    EXPECT_EQ((std::map<std::string, int>{{"G", 0}, {"SceneGroup", 0}}), groups.GetItems());
    CGather locations;
    store.GetLocationList(locations);
    EXPECT_EQ((std::map<std::string, int>{{"SceneOnly", INT_MAX}, {"Shared", 0}}), locations.GetItems());
}

// Values the JSON library refuses end the reading silently: the scene before
// stays, the bad one and everything after it are gone, its groups never
// reach the store, and no lock stays held. (Lists of the wrong kind do not
// end it: JsonDataManagerOddDataTest.cpp.)
TEST(ReadSceneList_WrongKind, StopsAndKeepsEarlierScenes)
{
    struct Case
    {
        const char* name;
        const char* members; // of the middle scene "Bad-L", after its name
    };
    static const Case cases[] = {
        {"text rows", R"("n": "2", "m": 2)"},
        {"array columns", R"("n": 2, "m": [2])"},
        {"text sequence", R"("n": 1, "m": 1, "sequence": "1")"},
        {"text layoutseq", R"("n": 1, "m": 1, "layoutseq": "x")"},
        {"rxArray cell as text", R"("n": 1, "m": 1, "rxArray": [["RX-1"]])"},
        {"rxArray devName as array", R"("n": 1, "m": 1, "rxArray": [[{"devName": ["RX"]}]])"},
        {"txListArray device as number", R"("n": 1, "m": 1, "txListArray": [[{"devices": [5]}]])"},
        {"vwConfigList entry as number", R"("n": 1, "m": 1, "vwConfigList": [7])"},
        {"vwConfigList text position", R"("n": 1, "m": 1, "vwConfigList": [{"name": "V", "pos_row": "1"}])"},
        {"group entry as text", R"("n": 1, "m": 1, "group": ["Ghost"])"},
        {"bad location after a group", R"("n": 1, "m": 1, "group": [{"name": "Ghost"}], "location": [1])"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CJsonDataManager store;
        const std::string document =
            std::string(R"([{"name": "Good-L", "n": 1, "m": 1, "group": [{"name": "G"}]},)") +
            R"({"name": "Bad-L", )" + c.members + "}," +
            R"({"name": "After-L", "n": 1, "m": 1}])";
        store.ParseScenes(document.c_str());
        EXPECT_EQ((Names{"Good-L"}), SceneNames(store, nullptr));
        CGather groups;
        store.GetGroupList(groups);
        EXPECT_EQ((std::map<std::string, int>{{"G", 0}}), groups.GetItems());
        EXPECT_TRUE(LocksAreFree(store));
    }

    // Elements of the wrong kind, and documents that are none.
    const char* const documents[] = {
        R"([{"name": "Good-L", "n": 1, "m": 1}, "Bad-L", {"name": "After-L", "n": 1, "m": 1}])",
        R"([{"name": "Good-L", "n": 1, "m": 1}, 5, {"name": "After-L", "n": 1, "m": 1}])",
        R"([{"name": "Good-L", "n": 1, "m": 1}, [1], {"name": "After-L", "n": 1, "m": 1}])",
        R"([{"name": "Good-L", "n": 1, "m": 1}, {"name": ["Bad-L"]}, {"name": "After-L"}])",
    };
    for (const char* document : documents)
    {
        SCOPED_TRACE(document);
        CJsonDataManager store;
        store.ParseScenes(document);
        EXPECT_EQ((Names{"Good-L"}), SceneNames(store, nullptr));
        EXPECT_TRUE(LocksAreFree(store));
    }
}

// Documents that are no scene list: nothing is read and the scenes that
// were there are gone.
TEST(ReadSceneList_Documents, UnreadableOrEmpty)
{
    const char* const documents[] = {
        nullptr, "", "[", R"([{"name": "W-L", "n": 1, "m": 1)", "7", R"("W-L")", "null", "[]", "{}",
    };
    for (const char* document : documents)
    {
        SCOPED_TRACE(document != nullptr ? document : "(null)");
        CJsonDataManager store;
        store.ParseScenes(R"([{"name": "Old-L", "n": 1, "m": 1}])");
        ASSERT_EQ((Names{"Old-L"}), SceneNames(store, nullptr));
        store.ParseScenes(document);
        EXPECT_TRUE(SceneNames(store, nullptr).empty());
        EXPECT_TRUE(LocksAreFree(store));
    }

    // An object root is read like an array of its members' values.
    CJsonDataManager store;
    store.ParseScenes(R"({"x": {"name": "W-L2", "n": 1, "m": 1}, "a": {"name": "W-L1", "n": 1, "m": 1}})");
    EXPECT_EQ((Names{"W-L1", "W-L2"}), SceneNames(store, nullptr));
}

// Several layouts of one wall are listed under it in document order, the
// dropped ones included.
TEST(ReadSceneList_SceneGroups, LayoutsPerWallInDocumentOrder)
{
    CJsonDataManager store;
    store.ParseScenes(R"([
        {"name": "East-Full", "n": 1, "m": 1},
        {"name": "West-Quad", "n": 2, "m": 2},
        {"name": "East-Split", "n": 0, "m": 2},
        {"name": "East-Full", "n": 1, "m": 1}
    ])");
    CJsonDataManager::SceneGroupMap groups;
    EXPECT_EQ(2, store.GetSceneGroups(groups));
    EXPECT_EQ((CJsonDataManager::SceneGroupMap{{"East", {"Full", "Split", "Full"}}, {"West", {"Quad"}}}),
              groups);
    EXPECT_EQ((Names{"East-Full", "West-Quad", "East-Full"}), SceneNames(store, nullptr));
}
