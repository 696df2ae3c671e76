#include <gtest/gtest.h>

#include "model/Gather.h"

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

// Byte-wise order: the location list relies on it for ties of sequence.
TEST(Gather_Items, OrderedByteWise)
{
    CGather gather;
    gather.AddIfAbsent("b", 1);
    gather.AddIfAbsent("B", 2);
    gather.AddIfAbsent("\xe5\xa4\xa7", 3); // UTF-8 lead byte sorts after ASCII
    gather.AddIfAbsent("a", 4);
    std::string order;
    for (const auto& item : gather.GetItems())
        order += item.first + "|";
    EXPECT_EQ("B|a|b|\xe5\xa4\xa7|", order);
}
