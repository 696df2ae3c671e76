#include <gtest/gtest.h>

#include "model/PXDevice.h"
#include "model/PXDeviceRX.h"

namespace
{

CPXDeviceRX MakeReceiver()
{
    CPXDeviceRX rx;
    rx.m_nSequence = 4;
    rx.m_nType = CPXDisplayDev::TYPE_RX;
    rx.m_strName = "RX-1";
    rx.m_strAliasName = "Lobby screen";
    rx.m_strIp = "127.0.0.2";
    rx.m_nOnline = 1;
    rx.m_groups.AddIfAbsent("Hall", 2);
    rx.m_locations.AddIfAbsent("Floor 1", 5);
    rx.m_strTxName = "TX-9";
    return rx;
}

void ExpectSameDevice(const CPXDevice& expected, const CPXDevice& actual)
{
    EXPECT_EQ(expected.m_nSequence, actual.m_nSequence);
    EXPECT_EQ(expected.m_nType, actual.m_nType);
    EXPECT_EQ(expected.m_strName, actual.m_strName);
    EXPECT_EQ(expected.m_strAliasName, actual.m_strAliasName);
    EXPECT_EQ(expected.m_strIp, actual.m_strIp);
    EXPECT_EQ(expected.m_nOnline, actual.m_nOnline);
    EXPECT_EQ(expected.m_groups.GetItems(), actual.m_groups.GetItems());
    EXPECT_EQ(expected.m_locations.GetItems(), actual.m_locations.GetItems());
}

} // namespace

// The store files receivers in its by-name map as plain devices: every
// field but the tx name must survive that copy.
TEST(PXDevice_Copy, ReceiverIntoDeviceKeepsAllButTxName)
{
    const CPXDeviceRX rx = MakeReceiver();
    CPXDevice device;
    device = rx;
    ExpectSameDevice(rx, device);

    const CPXDevice constructed(rx);
    ExpectSameDevice(rx, constructed);
}

// Views keep copies of receivers; the copy must own its sets, not share them.
TEST(PXDeviceRX_Copy, CopiesEveryFieldAndSurvivesSelfAssignment)
{
    CPXDeviceRX rx = MakeReceiver();
    CPXDeviceRX copy(rx);
    ExpectSameDevice(rx, copy);
    EXPECT_EQ("TX-9", copy.m_strTxName);

    rx.m_groups.AddIfAbsent("Other", 1);
    EXPECT_FALSE(copy.m_groups.Contains("Other"));

    CPXDeviceRX& alias = copy;
    copy = alias;
    EXPECT_EQ("RX-1", copy.m_strName);
    EXPECT_EQ("TX-9", copy.m_strTxName);
    EXPECT_TRUE(copy.m_groups.Contains("Hall"));
}
