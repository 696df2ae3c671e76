#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/JsonDataManager.h"

namespace
{

const char* const kFirstDescription = R"([
    {"deviceType": "Transmitter", "trueName": "TX-1", "aliasName": "Camera", "ip": "127.0.0.2",
     "online": true, "sequence": 3, "group": [{"name": "Hall", "sequence": 2}],
     "location": [{"name": "Floor 1", "sequence": 5}]},
    {"deviceType": "Receiver", "trueName": "RX-1", "aliasName": "Lobby screen", "ip": "127.0.0.3",
     "online": true, "sequence": 4, "txName": "TX-1", "group": [{"name": "Hall", "sequence": 2}],
     "location": [{"name": "Floor 1", "sequence": 5}]}
])";

// The same names with every field changed, as the next description of a changed node.
const char* const kNextDescription = R"([
    {"deviceType": "Transmitter", "trueName": "TX-1", "aliasName": "Renamed", "ip": "127.0.0.9",
     "sequence": 8, "group": [{"name": "Other"}]},
    {"deviceType": "Receiver", "trueName": "RX-1", "aliasName": "Moved", "txName": "TX-2"}
])";

void ExpectFirstDevice(const CPXDevice& d, int type, const char* name, const char* alias, const char* ip,
                       int sequence)
{
    EXPECT_EQ(type, d.m_nType);
    EXPECT_EQ(name, d.m_strName);
    EXPECT_EQ(alias, d.m_strAliasName);
    EXPECT_EQ(ip, d.m_strIp);
    EXPECT_EQ(1, d.m_nOnline);
    EXPECT_EQ(sequence, d.m_nSequence);
    EXPECT_EQ((std::map<std::string, int>{{"Hall", 2}}), d.m_groups.GetItems());
    EXPECT_EQ((std::map<std::string, int>{{"Floor 1", 5}}), d.m_locations.GetItems());
}

} // namespace

// The views keep the store's copies of devices (source tiles, wall panels, the settings
// lists) while the receive thread replaces or clears the store's own: every copy must keep
// all its fields and sets after that, and what a view changes in its copy must never reach
// the store.
TEST(PXDevice_StoreCopies, KeepTheirFieldsAndStayApartFromTheStore)
{
    CJsonDataManager store;
    store.ParseDevices(kFirstDescription);
    std::vector<CPXDevice> tx;
    ASSERT_EQ(1, store.GetTxList(tx));
    CPXDeviceRX found;
    ASSERT_TRUE(store.FindRx("RX-1", found));
    std::vector<CPXDeviceRX> freeRx;
    ASSERT_EQ(1, store.GetFreeRxList(nullptr, freeRx));
    // A view that assigns a record to itself (a refresh from its own list) keeps it.
    CPXDeviceRX& same = found;
    found = same;

    store.ParseDevices(kNextDescription);
    ExpectFirstDevice(tx[0], CPXDisplayDev::TYPE_TX, "TX-1", "Camera", "127.0.0.2", 3);
    for (const CPXDeviceRX* rx : {&found, &freeRx[0]})
    {
        ExpectFirstDevice(*rx, CPXDisplayDev::TYPE_RX, "RX-1", "Lobby screen", "127.0.0.3", 4);
        EXPECT_EQ("TX-1", rx->m_strTxName);
    }
    store.ClearDevices();
    ExpectFirstDevice(tx[0], CPXDisplayDev::TYPE_TX, "TX-1", "Camera", "127.0.0.2", 3);

    store.ParseDevices(kFirstDescription);
    tx[0].m_strAliasName = "Changed by a view";
    tx[0].m_groups.AddIfAbsent("View only", 1);
    found.m_locations.AddIfAbsent("View only", 1);
    std::vector<CPXDevice> again;
    ASSERT_EQ(1, store.GetTxList(again));
    ExpectFirstDevice(again[0], CPXDisplayDev::TYPE_TX, "TX-1", "Camera", "127.0.0.2", 3);
    CPXDeviceRX foundAgain;
    ASSERT_TRUE(store.FindRx("RX-1", foundAgain));
    EXPECT_FALSE(foundAgain.m_locations.Contains("View only"));
    EXPECT_EQ("Lobby screen", store.GetAliasName("RX-1"));
}
