#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Gather.h"
#include "model/JsonDataManager.h"

// The store files every group and location through AddIfAbsent: the first
// number a name gets must stay, even when a later one would sort earlier.
TEST(Gather_AddIfAbsent, FirstValueWins)
{
    CGather gather;
    gather.AddIfAbsent("Hall", 7);
    gather.AddIfAbsent("Hall", 1);
    gather.AddIfAbsent("Hall", 9);
    int value = 0;
    ASSERT_TRUE(gather.Lookup("Hall", value));
    EXPECT_EQ(7, value);
    EXPECT_EQ(1u, gather.GetCount());
}

// Views ask with names that may be null (no group selected).
TEST(Gather_Contains, NullAndExactNames)
{
    CGather gather;
    gather.AddIfAbsent("Hall", 0);
    gather.AddIfAbsent("", 0);
    EXPECT_FALSE(gather.Contains(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(gather.Contains("Hall"));
    EXPECT_FALSE(gather.Contains("hall"));
    EXPECT_FALSE(gather.Contains("Hall "));
    EXPECT_TRUE(gather.Contains(""));
}

// The location list shows the store's groups, of devices and scenes alike, in ascending
// order of their numbers; groups of one number follow their names' bytes, not the order in
// which the node happened to name them, so the list is the same at every start.
TEST(Gather_NamesBySequence, OrderOfTheLocationList)
{
    CJsonDataManager store;
    store.ParseDevices(R"([
        {"deviceType": "Receiver", "trueName": "RX-1",
         "group": [{"name": "b", "sequence": 1}, {"name": "Late", "sequence": 9}]},
        {"deviceType": "Transmitter", "trueName": "TX-1",
         "group": [{"name": "B", "sequence": 1}, {"name": "大", "sequence": 1},
                   {"name": "a", "sequence": 2}, {"name": "First", "sequence": -3}]}
    ])");
    store.ParseScenes(R"([{"name": "W-L", "n": 1, "m": 1, "group": [{"name": "Scene", "sequence": 0}]}])");
    CGather groups;
    store.GetGroupList(groups);
    // A UTF-8 lead byte sorts after every ASCII one.
    const std::vector<std::string> expected{"First", "Scene", "B", "b", "\xe5\xa4\xa7", "a", "Late"};
    EXPECT_EQ(expected, groups.GetNamesBySequence());
    EXPECT_TRUE(CGather().GetNamesBySequence().empty());
}

// Groups with equal sequence numbers all get their location tile (and their settings
// rows), ordered by sequence number and then by name (the store keys its groups by name,
// so none is lost there).
TEST(Gather_NamesBySequence, EqualSequencesAllListedByName) {
    CGather groups;
    groups.AddIfAbsent("Lobby", 2);
    groups.AddIfAbsent("Control Room", 1);
    groups.AddIfAbsent("Meeting Room", 3);
    groups.AddIfAbsent("Annex", 3);
    groups.AddIfAbsent("Training Room", 3);
    groups.AddIfAbsent(CGather::kOthersName, CGather::kOthersSequence);
    groups.AddIfAbsent("Basement", -1);
    std::vector<std::string> want = { "Basement", "Control Room", "Lobby", "Annex", "Meeting Room", "Training Room", "Others" };
    EXPECT_EQ(groups.GetNamesBySequence(), want);
    EXPECT_TRUE(CGather().GetNamesBySequence().empty());
}
