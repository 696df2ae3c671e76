// The runtime store's lookups and updates, as the binary client's handlers rely on them.
#include <gtest/gtest.h>

#include "DataOP/RuntimeStore.h"
#include "DataOP/SessionStore.h"

namespace {

class RuntimeStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = CRuntimeStore::GetInstance();
        store->Reset();
    }
    void TearDown() override { store->Reset(); }

    void AddDevice(const wchar_t* name, int32_t id, int32_t type, int32_t alt1, int32_t alt2, uint32_t handle) {
        BXDeviceRecord d;
        d.devName = name;
        d.devId = id;
        d.devType = type;
        d.altId1 = alt1;
        d.altId2 = alt2;
        d.handle = handle;
        store->AddDevice(d);
    }

    CRuntimeStore* store = nullptr;
};

}  // namespace

// Main ids always match; the alternative ids only for the three device types that have them.
TEST_F(RuntimeStoreTest, FindDevice_MainAndAlternateIds) {
    EXPECT_EQ(nullptr, store->FindDevice(L"TV", 1));
    AddDevice(L"TV", 1, 0x5001, 6, 7, 101);
    AddDevice(L"Mixer", 2, 0x1005, 8, 9, 102);
    AddDevice(L"Cam", 3, 0x8004, 10, 11, 103);
    AddDevice(L"Proj", 4, 4102, 12, 13, 104);
    AddDevice(L"TV", 20, 0x5001, 0, 0, 105);
    struct Case {
        const char* name;
        const wchar_t* dev;
        int32_t id;
        uint32_t handle;   // 0: not found
    } cases[] = {
        { "main id", L"TV", 1, 101 },
        { "second alternative of type 20481", L"TV", 7, 101 },
        { "first alternative of type 0x1005", L"Mixer", 8, 102 },
        { "second alternative of type 0x8004", L"Cam", 11, 103 },
        { "type 4102 has no alternatives", L"Proj", 12, 0 },
        { "type 4102 by its main id", L"Proj", 4, 104 },
        { "names are case-sensitive", L"tv", 1, 0 },
        { "same name, other record", L"TV", 20, 105 },
        { "alternative of another device", L"TV", 8, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BXDeviceRecord* d = store->FindDevice(c.dev, c.id);
        EXPECT_EQ(c.handle, d ? d->handle : 0u);
    }
}

TEST_F(RuntimeStoreTest, SceneNames_SetReplaceRemove) {
    store->SetSceneName(L"", 5);
    EXPECT_TRUE(store->SceneNames().empty());
    store->SetSceneName(L"Hall", 5);
    store->SetSceneName(L"Lobby", 5);
    std::wstring name;
    ASSERT_TRUE(store->GetSceneName(5, &name));
    EXPECT_EQ(L"Lobby", name);
    store->SetSceneName(L"", 5);
    EXPECT_FALSE(store->GetSceneName(5, &name));
}

TEST_F(RuntimeStoreTest, SceneTable_ZeroNeverInProject) {
    store->MarkSceneInProject(0);
    store->MarkSceneInProject(255);
    store->MarkSceneInProject(256);
    EXPECT_FALSE(store->IsSceneInProject(0));
    EXPECT_TRUE(store->IsSceneInProject(255));
    EXPECT_FALSE(store->IsSceneInProject(256));
}

// Two replies about the same sensor leave one record that holds what both said.
TEST_F(RuntimeStoreTest, UpsertSensor_OneRecordPerKey) {
    BXSensorRecord a;
    a.SetDevName(L"Door");
    a.DevId = 3;
    a.AlarmType = 1;
    a.ActionOP = L"open";
    store->UpsertSensor(a);
    BXSensorRecord b = *store->FindSensor(L"Door", 3, 1);
    b.IsAlarm = 1;
    b.AlarmCondition = 40;
    store->UpsertSensor(b);
    BXSensorRecord other = a;
    other.AlarmType = 2;
    store->UpsertSensor(other);

    ASSERT_EQ(2u, store->SensorCount());
    const BXSensorRecord* s = store->FindSensor(L"Door", 3, 1);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(L"open", s->ActionOP);
    EXPECT_EQ(1, s->IsAlarm);
    EXPECT_EQ(40, s->AlarmCondition);
    EXPECT_EQ(nullptr, store->FindSensor(L"Door", 4, 1));
}

// A device name longer than the field is cut at 63 characters, and a lookup with the
// full name still finds the record instead of making a second one.
TEST_F(RuntimeStoreTest, SensorName_LongNameCutAndStillFound) {
    const std::wstring longName(100, L'x');
    BXSensorRecord r;
    r.SetDevName(longName);
    r.DevId = 1;
    r.AlarmType = 1;
    EXPECT_EQ(63u, wcslen(r.DevName));
    EXPECT_EQ(0, r.DevName[63]);
    store->UpsertSensor(r);
    EXPECT_NE(nullptr, store->FindSensor(longName, 1, 1));

    // A surrogate pair that the cut would split goes as a whole.
    std::wstring pairAtEdge(62, L'y');
    pairAtEdge += L"\xD83D\xDE00";
    BXSensorRecord p;
    p.SetDevName(pairAtEdge);
    EXPECT_EQ(62u, wcslen(p.DevName));
}

// Creating the session store resets the runtime store, and a session reset clears it again.
TEST_F(RuntimeStoreTest, SessionReset_ClearsRuntimeStore) {
    AddDevice(L"TV", 1, 0, 0, 0, 1);
    store->MarkSceneInProject(3);
    store->SetSceneName(L"Hall", 3);
    CSessionStore::GetInstance()->Reset();
    EXPECT_EQ(0u, store->DeviceCount());
    EXPECT_FALSE(store->IsSceneInProject(3));
    EXPECT_TRUE(store->SceneNames().empty());
}
