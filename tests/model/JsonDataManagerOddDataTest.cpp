// Odd data in the node's descriptions that must cost no more than itself: a list of the
// wrong kind, cells and merged windows off the wall's grid, half a surrogate pair. Each is
// left out or mended with a line in the client's log, and everything around it is read.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "StoreTestUtil.h"
#include "app/LogFile.h"
#include "model/JsonDataManager.h"
#include "tests/support/TempFolder.h"

using storetest::LocksAreFree;
using storetest::Names;
using storetest::SceneNames;
using storetest::TxNames;

namespace
{

typedef std::map<std::string, std::string> CellMap;

Names RxNames(CJsonDataManager& store)
{
    std::vector<CPXDeviceRX> rx;
    store.GetFreeRxList(nullptr, rx); // no scenes: every receiver
    return storetest::NamesOf(rx);
}

// Points the client's log at a file of its own for one test and reads it back.
class LogCapture
{
public:
    LogCapture() : m_folder(L"model-odd-data") { CLogFile::GetInstance()->SetPathW(Path().c_str()); }
    ~LogCapture() { CLogFile::GetInstance()->SetPathW(L""); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() const { return apptest::ReadBytes(Path()); }
    // How many lines hold the text.
    int Count(const std::string& text) const
    {
        const std::string all = Text();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
            ++n;
        return n;
    }

private:
    std::wstring Path() const { return m_folder / L"client.log"; }
    apptest::TempFolder m_folder;
};

const CPXSceneInfo* SceneNamed(CJsonDataManager& store, const std::string& name)
{
    std::vector<CPXSceneInfo*> scenes;
    store.GetSceneList(scenes, nullptr);
    for (const CPXSceneInfo* scene : scenes)
    {
        if (scene->m_strName == name)
            return scene;
    }
    return nullptr;
}

} // namespace

// A list member or a row of another kind than a list holds no items: the scene keeps
// everything else, the scenes around it are read, and the log names the list.
TEST(ReadSceneList_OddLists, ReadAsEmptyAndTheReadingGoesOn)
{
    struct Case
    {
        const char* name;
        const char* members; // of the middle scene "Odd-L", after its name
        CellMap rxCells;
        CellMap txCells;
        size_t windows;
        const char* logged;
    };
    const char* const rx = R"("rxArray": [[{"devName": "RX-1"}]])";
    const char* const tx = R"("txListArray": [[{"devices": [{"devName": "TX-1"}]}]])";
    const char* const vw = R"("vwConfigList": [{"name": "V", "row_count": 1, "col_count": 1}])";
    const std::string all = std::string(rx) + ", " + tx + ", " + vw;
    const CellMap rx1 = {{"0_0", "RX-1"}};
    const CellMap tx1 = {{"0_0", "TX-1"}};
    const std::string grid = R"("n": 2, "m": 2, )";
    const Case cases[] = {
        {"rxArray as text", R"("rxArray": "RX-1")", {}, tx1, 1, R"("rxArray" of Odd-L is not a list)"},
        {"rxArray as number", R"("rxArray": 5)", {}, tx1, 1, R"("rxArray" of Odd-L is not a list)"},
        {"rxArray as object", R"("rxArray": {"a": [{"devName": "RX-9"}]})", {}, tx1, 1,
         R"("rxArray" of Odd-L is not a list)"},
        {"rxArray row as text", R"("rxArray": ["row", [{"devName": "RX-2"}]])", {{"1_0", "RX-2"}}, tx1, 1,
         R"(row 0 of "rxArray" of Odd-L is not a list)"},
        {"txListArray as boolean", R"("txListArray": true)", rx1, {}, 1, R"("txListArray" of Odd-L is not a list)"},
        {"txListArray row as number", R"("txListArray": [7, [{"devices": [{"devName": "TX-2"}]}]])", rx1,
         {{"1_0", "TX-2"}}, 1, R"(row 0 of "txListArray" of Odd-L is not a list)"},
        {"devices as text", R"("txListArray": [[{"devices": "TX"}, {"devices": [{"devName": "TX-3"}]}]])", rx1,
         {{"0_1", "TX-3"}}, 1, R"("devices" of Odd-L is not a list)"},
        {"vwConfigList as object", R"("vwConfigList": {"name": "V"})", rx1, tx1, 0,
         R"("vwConfigList" of Odd-L is not a list)"},
        {"group as text", R"("group": "Ghost")", rx1, tx1, 1, R"("group" of Odd-L is not a list)"},
        {"location as number", R"("location": 4)", rx1, tx1, 1, R"("location" of Odd-L is not a list)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        CJsonDataManager store;
        // The odd member comes last, so it replaces the good one of the same key.
        const std::string document = std::string(R"([{"name": "Good-L", "n": 1, "m": 1},)") + R"({"name": "Odd-L", )" +
                                     grid + all + R"(, "group": [{"name": "G"}], )" + c.members + "}," +
                                     R"({"name": "After-L", "n": 1, "m": 1}])";
        store.ParseScenes(document.c_str());
        EXPECT_EQ((Names{"Good-L", "Odd-L", "After-L"}), SceneNames(store, nullptr));
        const CPXSceneInfo* odd = SceneNamed(store, "Odd-L");
        ASSERT_NE(nullptr, odd);
        EXPECT_EQ(c.rxCells, odd->m_mapRxCells);
        EXPECT_EQ(c.txCells, odd->m_mapTxCells);
        EXPECT_EQ(c.windows, odd->m_vecWallConfig.size());
        EXPECT_EQ(1, log.Count(std::string("Scene description: ") + c.logged)) << log.Text();
        EXPECT_TRUE(LocksAreFree(store));
    }
}

// A device whose "group" or "location" is no list is read without them; the devices
// after it, and their groups, are there.
TEST(ReadDeviceList_OddLists, DeviceKeptWithoutThatList)
{
    LogCapture log;
    CJsonDataManager store;
    store.ParseDevices(R"([
        {"deviceType": "Receiver", "trueName": "RX-1", "group": "Hall", "location": [{"name": "Floor"}]},
        {"deviceType": "Receiver", "trueName": "RX-2", "group": [{"name": "Lobby"}], "location": {"name": "Roof"}},
        {"deviceType": "Transmitter", "trueName": "TX-1", "group": [{"name": "Hall"}]}
    ])");
    EXPECT_EQ((Names{"RX-1", "RX-2"}), RxNames(store));
    EXPECT_EQ((Names{"TX-1"}), TxNames(store));
    CPXDeviceRX rx1;
    ASSERT_TRUE(store.FindRx("RX-1", rx1));
    EXPECT_TRUE(rx1.m_groups.IsEmpty());
    EXPECT_TRUE(rx1.m_locations.Contains("Floor"));
    CGather groups;
    store.GetGroupList(groups);
    EXPECT_EQ((std::map<std::string, int>{{"Hall", 0}, {"Lobby", 0}}), groups.GetItems());
    CGather locations;
    store.GetLocationList(locations);
    EXPECT_EQ((std::map<std::string, int>{{"Floor", 0}}), locations.GetItems());
    EXPECT_EQ(1, log.Count(R"(Device description: "group" of RX-1 is not a list)")) << log.Text();
    EXPECT_EQ(1, log.Count(R"(Device description: "location" of RX-2 is not a list)")) << log.Text();
}

// Cells beyond n x m name no cell of the wall. A key such as "10_3" would be read by the
// wall views as cell (1, 3) of a 10 x 10 wall, so such cells are left out, never laid
// onto a cell inside.
TEST(ReadSceneList_Cells, OnlyCellsInsideTheGrid)
{
    // An 11 x 11 array on a 10 x 10 wall: row 10 and column 10 lie outside.
    std::string rxRows;
    std::string txRows;
    for (int r = 0; r <= 10; ++r)
    {
        std::string rxRow;
        std::string txRow;
        for (int c = 0; c <= 10; ++c)
        {
            const std::string key = std::to_string(r) + "_" + std::to_string(c);
            rxRow += std::string(c ? "," : "") + R"({"devName": "RX-)" + key + R"("})";
            txRow += std::string(c ? "," : "") + R"({"devices": [{"devName": "TX-)" + key + R"("}]})";
        }
        rxRows += std::string(r ? "," : "") + "[" + rxRow + "]";
        txRows += std::string(r ? "," : "") + "[" + txRow + "]";
    }
    struct Case
    {
        const char* name;
        int rows;
        int cols;
    };
    static const Case cases[] = {
        {"10 x 10", 10, 10},
        {"3 x 2", 3, 2},
        {"1 x 10", 1, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        CJsonDataManager store;
        const std::string document = R"([{"name": "W-L", "n": )" + std::to_string(c.rows) + R"(, "m": )" +
                                     std::to_string(c.cols) + R"(, "rxArray": [)" + rxRows + R"(], "txListArray": [)" +
                                     txRows + "]}]";
        store.ParseScenes(document.c_str());
        const CPXSceneInfo* scene = SceneNamed(store, "W-L");
        ASSERT_NE(nullptr, scene);
        CellMap rx;
        CellMap tx;
        for (int r = 0; r < c.rows; ++r)
        {
            for (int col = 0; col < c.cols; ++col)
            {
                const std::string key = std::to_string(r) + "_" + std::to_string(col);
                rx[key] = "RX-" + key;
                tx[key] = "TX-" + key;
            }
        }
        EXPECT_EQ(rx, scene->m_mapRxCells);
        EXPECT_EQ(rx.size(), scene->m_mapRxSources.size());
        EXPECT_EQ(tx, scene->m_mapTxCells);
        const std::string outside = std::to_string(121 - c.rows * c.cols) + " cell(s) of ";
        EXPECT_EQ(1, log.Count(outside + R"("rxArray" of W-L lie outside its )")) << log.Text();
        EXPECT_EQ(1, log.Count(outside + R"("txListArray" of W-L lie outside its )")) << log.Text();
    }
}

// A merged window that covers no cell or is not wholly on the grid is left out with a
// line in the log; extreme numbers must neither be kept nor wrap around in the check.
TEST(ReadSceneList_Windows, LeftOutWhenNotOnTheGridOrOfNoSize)
{
    struct Case
    {
        const char* name;
        long long posRow, posCol, rowCount, colCount;
        bool kept;
    };
    static const Case cases[] = {
        {"whole grid", 0, 0, 4, 5, true},
        {"last cell", 3, 4, 1, 1, true},
        {"one column strip", 0, 2, 4, 1, true},
        {"no rows", 0, 0, 0, 2, false},
        {"no columns", 1, 1, 2, 0, false},
        {"negative count", 2, 2, -1, 1, false},
        {"negative row", -1, 0, 2, 2, false},
        {"negative column", 0, -3, 1, 4, false},
        {"past the bottom", 3, 0, 2, 1, false},
        {"past the right", 0, 4, 1, 2, false},
        {"starting below the grid", 4, 0, 1, 1, false},
        {"largest counts", 0, 0, INT_MAX, INT_MAX, false},
        {"largest position", INT_MAX, INT_MAX, 1, 1, false},
        {"smallest position, largest count", INT_MIN, INT_MIN, INT_MAX, INT_MAX, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        CJsonDataManager store;
        const std::string document =
            R"([{"name": "W-L", "n": 4, "m": 5, "vwConfigList": [{"name": "V", "pos_row": )" + std::to_string(c.posRow) +
            R"(, "pos_col": )" + std::to_string(c.posCol) + R"(, "row_count": )" + std::to_string(c.rowCount) +
            R"(, "col_count": )" + std::to_string(c.colCount) + R"(}, {"name": "Fine", "row_count": 2, "col_count": 2}]}])";
        store.ParseScenes(document.c_str());
        const CPXSceneInfo* scene = SceneNamed(store, "W-L");
        ASSERT_NE(nullptr, scene);
        std::vector<std::string> names;
        for (const VideoWallConfig& w : scene->m_vecWallConfig)
            names.push_back(w.name);
        EXPECT_EQ(c.kept ? (Names{"V", "Fine"}) : (Names{"Fine"}), names);
        EXPECT_EQ(c.kept ? 0 : 1, log.Count(R"(window "V" of W-L)")) << log.Text();
        EXPECT_EQ(0, log.Count(R"(window "Fine")"));
    }
}

// Half of a surrogate pair (as in "bad\ud800") would make the parser refuse the whole
// description: every device and every group known only from receivers would vanish. It is
// read as U+FFFD instead, once per lone half, with a line in the log; escapes that are
// whole, and text that only looks like an escape, stay as they are.
TEST(ReadDeviceList_Text, LoneSurrogateReadAsReplacementCharacter)
{
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case
    {
        const char* name;
        const char* alias; // JSON text between the quotes
        std::string read;
        int mended;
    };
    const Case cases[] = {
        {"lone high half", R"(bad\ud800)", "bad" + fffd, 1},
        {"lone high half, upper-case hex", R"(\uD9FFx)", fffd + "x", 1},
        {"lone low half", R"(\udc00x)", fffd + "x", 1},
        {"high half before a letter escape", R"(\ud800\u0041)", fffd + "A", 1},
        {"two high halves", R"(\ud800\udbff)", fffd + fffd, 2},
        {"low half before a high half", R"(\ude00\ud83d)", fffd + fffd, 2},
        {"whole pair", R"(\ud83d\ude00)", "\xF0\x9F\x98\x80", 0},
        {"escaped backslash before u", R"(\\ud800)", "\\ud800", 0},
        {"escaped quote before the escape", R"(\"\ud800)", "\"" + fffd, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        CJsonDataManager store;
        const std::string document = std::string(R"([
            {"deviceType": "Transmitter", "trueName": "TX-1", "aliasName": "first"},
            {"deviceType": "Receiver", "trueName": "RX-1", "aliasName": ")") + c.alias +
                                     R"(", "group": [{"name": "Hall"}]},
            {"deviceType": "Receiver", "trueName": "RX-2"}
        ])";
        store.ParseDevices(document.c_str());
        EXPECT_EQ((Names{"TX-1"}), TxNames(store));
        EXPECT_EQ((Names{"RX-1", "RX-2"}), RxNames(store));
        EXPECT_EQ(c.read, store.GetAliasName("RX-1"));
        CGather groups;
        store.GetGroupList(groups);
        EXPECT_TRUE(groups.Contains("Hall"));
        const std::string line =
            "Device description: " + std::to_string(c.mended) + " lone surrogate escape(s) read as U+FFFD";
        EXPECT_EQ(c.mended ? 1 : 0, log.Count(line)) << log.Text();
        EXPECT_EQ(c.mended ? 1 : 0, log.Count("lone surrogate")) << log.Text();
    }

    // The scene description is read the same way.
    LogCapture log;
    CJsonDataManager store;
    store.ParseScenes(R"([{"name": "W-bad\ud800", "n": 1, "m": 1}, {"name": "W-L", "n": 1, "m": 1}])");
    EXPECT_EQ((Names{"W-bad" + fffd, "W-L"}), SceneNames(store, nullptr));
    EXPECT_EQ(1, log.Count("Scene description: 1 lone surrogate escape(s) read as U+FFFD")) << log.Text();
}
