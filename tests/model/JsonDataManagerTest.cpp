#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreTestUtil.h"
#include "model/JsonDataManager.h"

using storetest::FreeRxNames;
using storetest::Names;
using storetest::SceneNames;
using storetest::TxNames;

namespace
{

// RX-1 and RX-2 in G1, RX-2 and RX-3 in G2, RX-4 in no group.
const char* const kDevices = R"([
    {"deviceType": "Transmitter", "trueName": "TX-1", "group": [{"name": "G1", "sequence": 1}]},
    {"deviceType": "Receiver", "trueName": "RX-1", "aliasName": "Left", "online": true,
     "group": [{"name": "G1", "sequence": 1}]},
    {"deviceType": "Receiver", "trueName": "RX-2",
     "group": [{"name": "G1"}, {"name": "G2", "sequence": 2}]},
    {"deviceType": "Receiver", "trueName": "RX-3", "group": [{"name": "G2"}]},
    {"deviceType": "Receiver", "trueName": "RX-4"},
    {"deviceType": "Transmitter", "trueName": "TX-2"}
])";

// W1-Full (group G1) uses RX-1; W3-Full (group G3) uses RX-3. RX-2 appears
// only as a source and a transmitter cell, which does not make it used.
const char* const kScenes = R"([
    {"name": "W1-Full", "n": 1, "m": 2, "group": [{"name": "G1"}],
     "rxArray": [[{"devName": "RX-1", "txName": "RX-2"}]],
     "txListArray": [[{"devices": [{"devName": "RX-2"}]}]]},
    {"name": "W3-Full", "n": 1, "m": 1, "group": [{"name": "G3"}],
     "rxArray": [[{"trueName": "RX-3"}]]}
])";

} // namespace

// The free receivers decide which single displays a group view shows: a
// receiver in a cell of any scene, of any group, is not free anywhere.
TEST(JsonDataManager_GetFreeRxList, WithAndWithoutScenesAcrossGroups)
{
    struct Case
    {
        const char* name;
        bool scenes;
        const char* group;
        Names expected;
    };
    const Case cases[] = {
        {"no scenes, all", false, nullptr, {"RX-1", "RX-2", "RX-3", "RX-4"}},
        {"no scenes, G1", false, "G1", {"RX-1", "RX-2"}},
        {"no scenes, G2", false, "G2", {"RX-2", "RX-3"}},
        {"no scenes, unknown group", false, "Nope", {}},
        {"scenes, all", true, nullptr, {"RX-2", "RX-4"}},
        {"scenes, G1", true, "G1", {"RX-2"}},
        {"scenes, G2: RX-3 used by a scene of G3", true, "G2", {"RX-2"}},
        {"scenes, G3 has no receivers", true, "G3", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CJsonDataManager store;
        store.ParseDevices(kDevices);
        if (c.scenes)
            store.ParseScenes(kScenes);
        std::vector<CPXDeviceRX> rx{CPXDeviceRX()}; // emptied first
        EXPECT_EQ(static_cast<int>(c.expected.size()), store.GetFreeRxList(c.group, rx));
        EXPECT_EQ(c.expected, storetest::NamesOf(rx));
    }
}

// Scenes of a group are those whose own groups name it; null means all.
TEST(JsonDataManager_GetSceneList, ByGroup)
{
    CJsonDataManager store;
    store.ParseDevices(kDevices);
    store.ParseScenes(kScenes);
    EXPECT_EQ((Names{"W1-Full", "W3-Full"}), SceneNames(store, nullptr));
    EXPECT_EQ((Names{"W1-Full"}), SceneNames(store, "G1"));
    EXPECT_EQ((Names{"W3-Full"}), SceneNames(store, "G3"));
    EXPECT_EQ(Names{}, SceneNames(store, "G2"));
    EXPECT_EQ(Names{}, SceneNames(store, "g1"));
}

// Lookups by true name: the alias comes from the by-name map, so receivers
// are found as well as transmitters; FindRx looks at receivers only.
TEST(JsonDataManager_Lookups, AliasAndFindRx)
{
    CJsonDataManager store;
    store.ParseDevices(kDevices);
    EXPECT_EQ("Left", store.GetAliasName("RX-1"));
    EXPECT_EQ("TX-1", store.GetAliasName("TX-1"));
    EXPECT_EQ("", store.GetAliasName("rx-1"));
    EXPECT_EQ("", store.GetAliasName(nullptr));

    CPXDeviceRX rx;
    ASSERT_TRUE(store.FindRx("RX-1", rx));
    EXPECT_EQ(1, rx.m_nOnline);
    EXPECT_TRUE(rx.m_groups.Contains("G1"));
    EXPECT_FALSE(store.FindRx("TX-1", rx));
    EXPECT_FALSE(store.FindRx("RX-1 ", rx));
    EXPECT_FALSE(store.FindRx(nullptr, rx));

    std::vector<CPXDevice> tx(3);
    EXPECT_EQ(2, store.GetTxList(tx));
    EXPECT_EQ((Names{"TX-1", "TX-2"}), storetest::NamesOf(tx));
}

// The matrix keeps the first transmitter per receiver, and a new device
// description empties it until the next switching report.
TEST(JsonDataManager_Matrix, FirstEntryWinsAndNewDevicesEmptyIt)
{
    CJsonDataManager store;
    store.ParseDevices(kDevices);
    store.AddMatrixEntry("TX-1", "RX-1");
    store.AddMatrixEntry("TX-2", "RX-1");
    store.AddMatrixEntry("TX-2", "RX-2");
    store.AddMatrixEntry(nullptr, "RX-3");
    store.AddMatrixEntry("TX-1", nullptr);
    EXPECT_EQ("TX-1", store.GetMatrixSource("RX-1"));
    EXPECT_EQ("TX-2", store.GetMatrixSource("RX-2"));
    EXPECT_EQ("", store.GetMatrixSource("RX-3"));
    EXPECT_EQ("", store.GetMatrixSource(nullptr));

    store.ParseDevices(kDevices);
    EXPECT_EQ("", store.GetMatrixSource("RX-1"));
    EXPECT_EQ("", store.GetMatrixSource("RX-2"));

    store.AddMatrixEntry("TX-2", "RX-1");
    EXPECT_EQ("TX-2", store.GetMatrixSource("RX-1"));
    store.ClearMatrix();
    EXPECT_EQ("", store.GetMatrixSource("RX-1"));
    store.AddMatrixEntry("TX-1", "RX-1");
    store.ClearDevices();
    EXPECT_EQ("", store.GetMatrixSource("RX-1"));
}

// Each "param info" reply replaces all parameters; dropping the scenes
// drops them too, since they name the scenes' layouts.
TEST(JsonDataManager_Params, ReplacedByEachReplyAndClearedWithScenes)
{
    CJsonDataManager store;
    store.ParseParamInfo("W1 Full\r\nW2 Quad\r\n");
    EXPECT_EQ("Full", store.GetParamValue("W1"));
    EXPECT_EQ("Quad", store.GetParamValue("W2"));

    store.ParseParamInfo("W1 Split\r\n");
    EXPECT_EQ("Split", store.GetParamValue("W1"));
    EXPECT_EQ("", store.GetParamValue("W2"));
    EXPECT_EQ("", store.GetParamValue(nullptr));

    store.ClearScenes();
    EXPECT_EQ("", store.GetParamValue("W1"));

    store.ParseParamInfo("W1 Full");
    store.ParseScenes(kScenes); // starts by dropping the old scenes
    EXPECT_EQ("", store.GetParamValue("W1"));
}

// The three clear operations the main window calls at a new connection:
// each empties its own part only.
TEST(JsonDataManager_Clear, EachEmptiesItsOwnPart)
{
    CJsonDataManager store;
    store.ParseDevices(kDevices);
    store.ParseScenes(kScenes);

    store.ClearScenes();
    EXPECT_EQ(Names{}, SceneNames(store, nullptr));
    CJsonDataManager::SceneGroupMap sceneGroups;
    EXPECT_EQ(0, store.GetSceneGroups(sceneGroups));
    EXPECT_EQ(2u, TxNames(store).size());

    store.ClearDevices();
    EXPECT_EQ(Names{}, TxNames(store));
    EXPECT_EQ(Names{}, FreeRxNames(store, nullptr));
    EXPECT_EQ("", store.GetAliasName("RX-1"));
    CGather groups;
    store.GetGroupList(groups);
    EXPECT_TRUE(groups.Contains("G3")); // groups stay until ClearGroups

    store.ClearGroups();
    store.GetGroupList(groups);
    EXPECT_TRUE(groups.IsEmpty());
    CGather locations;
    EXPECT_EQ(0, store.GetLocationList(locations));
}

// Every part of the client reaches the one store through the accessor.
TEST(JsonDataManager_GetInstance, SameStoreEveryTime)
{
    CJsonDataManager* store = CJsonDataManager::GetInstance();
    ASSERT_NE(nullptr, store);
    EXPECT_EQ(store, CJsonDataManager::GetInstance());
}
