#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "StoreTestUtil.h"
#include "model/JsonDataManager.h"

using storetest::LocksAreFree;
using storetest::Names;
using storetest::TxNames;

namespace
{

std::vector<CPXDeviceRX> AllRx(CJsonDataManager& store)
{
    std::vector<CPXDeviceRX> rx;
    store.GetFreeRxList(nullptr, rx); // no scenes: every receiver
    return rx;
}

// Keeps one entry per record, so two receivers of one name give two entries; the duplicates test
// relies on that.
Names RxNames(CJsonDataManager& store)
{
    return storetest::NamesOf(AllRx(store));
}

} // namespace

// What every field reads as when the node leaves it out: the views show the
// true name, sort at 0 and treat the device as offline.
TEST(ReadDeviceList_Defaults, MissingMembers)
{
    CJsonDataManager store;
    store.ParseDevices(R"([
        {"deviceType": "Transmitter", "trueName": "TX-1"},
        {"deviceType": "Receiver", "trueName": "RX-1"}
    ])");

    std::vector<CPXDevice> tx;
    // Asserted rather than expected, because the lines below index tx[0] and must not run on an
    // empty list.
    ASSERT_EQ(1, store.GetTxList(tx));
    EXPECT_EQ(CPXDisplayDev::TYPE_TX, tx[0].m_nType);
    EXPECT_EQ("TX-1", tx[0].m_strName);
    EXPECT_EQ("TX-1", tx[0].m_strAliasName);
    EXPECT_EQ("", tx[0].m_strIp);
    EXPECT_EQ(0, tx[0].m_nOnline);
    EXPECT_EQ(0, tx[0].m_nSequence);
    // Absent arrays leave both maps empty, in contrast to an unnamed entry inside an array, which
    // yields "Others".
    EXPECT_TRUE(tx[0].m_groups.IsEmpty());
    EXPECT_TRUE(tx[0].m_locations.IsEmpty());

    CPXDeviceRX rx;
    ASSERT_TRUE(store.FindRx("RX-1", rx));
    EXPECT_EQ(CPXDisplayDev::TYPE_RX, rx.m_nType);
    EXPECT_EQ("RX-1", rx.m_strAliasName);
    EXPECT_EQ("", rx.m_strTxName);

    CGather groups;
    store.GetGroupList(groups);
    EXPECT_TRUE(groups.IsEmpty());
}

// Every member given: each lands in its field, UTF-8 bytes untouched.
TEST(ReadDeviceList_Fields, EveryMemberRead)
{
    CJsonDataManager store;
    store.ParseDevices(R"([
        {"deviceType": "Transmitter", "trueName": "TX-1", "ip": "127.0.0.2", "online": true,
         "aliasName": "会议室 camera", "sequence": 7, "txName": "ignored for transmitters",
         "group": [{"name": "Hall", "sequence": 3}], "location": [{"name": "Floor 1", "sequence": 2}]},
        {"deviceType": "Receiver", "trueName": "RX-1", "ip": "127.0.0.3", "online": 1,
         "aliasName": "Wall left", "sequence": -2, "txName": "TX-1"}
    ])");

    std::vector<CPXDevice> tx;
    ASSERT_EQ(1, store.GetTxList(tx));
    EXPECT_EQ("127.0.0.2", tx[0].m_strIp);
    // The transmitter sends true and the receiver below sends 1; both are stored as 1.
    EXPECT_EQ(1, tx[0].m_nOnline);
    EXPECT_EQ("会议室 camera", tx[0].m_strAliasName);
    EXPECT_EQ(7, tx[0].m_nSequence);
    int value = 0;
    EXPECT_TRUE(tx[0].m_groups.Lookup("Hall", value));
    EXPECT_EQ(3, value);
    EXPECT_TRUE(tx[0].m_locations.Lookup("Floor 1", value));
    EXPECT_EQ(2, value);

    CPXDeviceRX rx;
    ASSERT_TRUE(store.FindRx("RX-1", rx));
    EXPECT_EQ("127.0.0.3", rx.m_strIp);
    EXPECT_EQ(1, rx.m_nOnline);
    EXPECT_EQ(-2, rx.m_nSequence);
    // Only the receiver's txName is read back. The one on the transmitter is there to show that it
    // does not disturb the reading.
    EXPECT_EQ("TX-1", rx.m_strTxName);
    EXPECT_EQ("Wall left", store.GetAliasName("RX-1"));
}

// Each case is one element between two good ones. "read": it is taken (a
// list member of another kind than a list reads as no entries); "skip": it
// alone is left out; "stop": it holds a value the JSON library refuses, so
// the reading ends there and only the device before it stays.
TEST(ReadDeviceList_Elements, ReadSkipOrStop)
{
    enum Outcome
    {
        READ,
        SKIP,
        STOP
    };
    struct Case
    {
        const char* name;
        const char* element;
        Outcome outcome;
        int type; // of the middle device when READ
    };
    static const Case cases[] = {
        {"transmitter", R"({"deviceType": "Transmitter", "trueName": "MID"})", READ, 2},
        {"receiver", R"({"deviceType": "Receiver", "trueName": "MID"})", READ, 1},
        {"type in other case", R"({"deviceType": "transmitter", "trueName": "MID"})", READ, 1},
        {"type with trailing blank", R"({"deviceType": "Transmitter ", "trueName": "MID"})", READ, 1},
        {"type of blanks", R"({"deviceType": "  ", "trueName": "MID"})", READ, 1},
        {"type as number", R"({"deviceType": 2, "trueName": "MID"})", READ, 1},
        {"empty type", R"({"deviceType": "", "trueName": "MID"})", SKIP, 0},
        {"missing type", R"({"trueName": "MID"})", SKIP, 0},
        {"null type", R"({"deviceType": null, "trueName": "MID"})", SKIP, 0},
        {"empty array type", R"({"deviceType": [], "trueName": "MID"})", SKIP, 0},
        {"empty object type", R"({"deviceType": {}, "trueName": "MID"})", SKIP, 0},
        {"null element", "null", SKIP, 0},
        {"empty object element", "{}", SKIP, 0},
        {"empty array element", "[]", SKIP, 0},
        {"array as type", R"({"deviceType": ["Receiver"], "trueName": "MID"})", STOP, 0},
        {"array as true name", R"({"deviceType": "Receiver", "trueName": ["MID"]})", STOP, 0},
        {"object as alias", R"({"deviceType": "Receiver", "trueName": "MID", "aliasName": {"a": 1}})", STOP, 0},
        {"text as sequence", R"({"deviceType": "Receiver", "trueName": "MID", "sequence": "7"})", STOP, 0},
        {"sequence beyond int", R"({"deviceType": "Receiver", "trueName": "MID", "sequence": 3000000000})", STOP, 0},
        {"text as online", R"({"deviceType": "Receiver", "trueName": "MID", "online": "yes"})", STOP, 0},
        {"text element", R"("Receiver")", STOP, 0},
        {"number element", "42", STOP, 0},
        {"array element", R"(["Receiver"])", STOP, 0},
        {"text group entry", R"({"deviceType": "Receiver", "trueName": "MID", "group": ["Hall"]})", STOP, 0},
        {"number group entry", R"({"deviceType": "Receiver", "trueName": "MID", "group": [5]})", STOP, 0},
        {"array location entry", R"({"deviceType": "Receiver", "trueName": "MID", "location": [[1]]})", STOP, 0},
        {"group as object", R"({"deviceType": "Receiver", "trueName": "MID", "group": {"name": "Hall"}})", READ, 1},
        {"group as text", R"({"deviceType": "Receiver", "trueName": "MID", "group": "Hall"})", READ, 1},
        {"location as number", R"({"deviceType": "Receiver", "trueName": "MID", "location": 3})", READ, 1},
        {"text group sequence", R"({"deviceType": "Receiver", "trueName": "MID", "group": [{"name": "Hall", "sequence": "1"}]})", STOP, 0},
        {"array group name", R"({"deviceType": "Receiver", "trueName": "MID", "group": [{"name": ["Hall"]}]})", STOP, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CJsonDataManager store;
        const std::string document = std::string(R"([{"deviceType": "Transmitter", "trueName": "FIRST"},)") +
                                     c.element +
                                     R"(,{"deviceType": "Receiver", "trueName": "LAST"}])";
        store.ParseDevices(document.c_str());

        Names all = TxNames(store);
        for (const std::string& name : RxNames(store))
            all.push_back(name);
        switch (c.outcome)
        {
        case READ:
            ASSERT_EQ(3u, all.size());
            EXPECT_EQ("FIRST", all[0]);
            EXPECT_EQ("LAST", all[2]);
            EXPECT_EQ(c.type == CPXDisplayDev::TYPE_TX ? 2u : 1u, TxNames(store).size());
            break;
        case SKIP:
            EXPECT_EQ((Names{"FIRST", "LAST"}), all);
            break;
        case STOP:
            EXPECT_EQ((Names{"FIRST"}), all);
            break;
        }
        EXPECT_TRUE(LocksAreFree(store));
    }
}

// Values of another kind that the reading rules still accept: numbers and
// booleans as text, booleans and reals as numbers, numbers as booleans, and
// null or empty containers as "not given".
TEST(ReadDeviceList_Kinds, ConvertibleValues)
{
    // The values index the keys array below, so both must keep the same order: SEQUENCE is 0 and
    // picks "sequence", TRUE_NAME is 4 and picks "trueName". A new field needs an entry there and
    // a case in the switch.
    enum Field
    {
        SEQUENCE,
        ONLINE,
        IP,
        ALIAS,
        TRUE_NAME
    };
    struct Case
    {
        const char* name;
        Field field;
        const char* value;
        // Expected result of the SEQUENCE and ONLINE rows, which leave text null; the other rows
        // put 0 here and are compared by text.
        int number;
        const char* text;
    };
    // Reals are treated differently by field: a sequence is cut toward zero, so 2.9 gives 2 and
    // -2.9 gives -2, while online asks whether the value differs from zero, so 0.5 gives 1. An
    // alias falls back to the true name "DEV" when it is empty or not given, but one of blanks is
    // kept as it is.
    static const Case cases[] = {
        {"real sequence truncated", SEQUENCE, "2.9", 2, nullptr},
        {"negative real sequence", SEQUENCE, "-2.9", -2, nullptr},
        {"boolean sequence", SEQUENCE, "true", 1, nullptr},
        {"null sequence", SEQUENCE, "null", 0, nullptr},
        {"empty array sequence", SEQUENCE, "[]", 0, nullptr},
        {"empty object sequence", SEQUENCE, "{}", 0, nullptr},
        {"largest sequence", SEQUENCE, "2147483647", INT_MAX, nullptr},
        {"online false", ONLINE, "false", 0, nullptr},
        {"online number", ONLINE, "2", 1, nullptr},
        {"online zero", ONLINE, "0", 0, nullptr},
        {"online real", ONLINE, "0.5", 1, nullptr},
        {"online null", ONLINE, "null", 0, nullptr},
        {"ip as boolean", IP, "true", 0, "true"},
        {"ip as number", IP, "12", 0, "12"},
        {"ip null", IP, "null", 0, ""},
        {"alias empty", ALIAS, R"("")", 0, "DEV"},
        {"alias null", ALIAS, "null", 0, "DEV"},
        {"alias empty object", ALIAS, "{}", 0, "DEV"},
        {"alias of blanks", ALIAS, R"("  ")", 0, "  "},
        {"alias as number", ALIAS, "5", 0, "5"},
        {"true name as number", TRUE_NAME, "12", 0, "12"},
    };
    static const char* const keys[] = {"sequence", "online", "ip", "aliasName", "trueName"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CJsonDataManager store;
        std::string element = R"({"deviceType": "Transmitter")";
        // Left out when the true name is itself under test, since the object would otherwise hold
        // that key twice.
        if (c.field != TRUE_NAME)
            element += R"(, "trueName": "DEV")";
        // The value goes in as raw JSON, so text values carry their own quotes in the table. The
        // "alias null" row ends in: "trueName": "DEV", "aliasName": null}.
        element += std::string(", \"") + keys[c.field] + "\": " + c.value + "}";
        store.ParseDevices(("[" + element + "]").c_str());

        std::vector<CPXDevice> tx;
        ASSERT_EQ(1, store.GetTxList(tx));
        switch (c.field)
        {
        case SEQUENCE:
            EXPECT_EQ(c.number, tx[0].m_nSequence);
            break;
        case ONLINE:
            EXPECT_EQ(c.number, tx[0].m_nOnline);
            break;
        case IP:
            EXPECT_EQ(c.text, tx[0].m_strIp);
            break;
        case ALIAS:
            EXPECT_EQ(c.text, tx[0].m_strAliasName);
            break;
        case TRUE_NAME:
            EXPECT_EQ(c.text, tx[0].m_strName);
            // These rows give no alias, so it must follow the true name after its conversion from
            // 12 to "12".
            EXPECT_EQ(c.text, tx[0].m_strAliasName);
            break;
        }
    }
}

// Documents that are no device list at all: nothing is read, the previous
// devices are gone all the same, and no lock stays held.
TEST(ReadDeviceList_Documents, UnreadableOrEmpty)
{
    // The brackets are balanced, so the text is well formed and only its depth can make the parser
    // refuse it.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    struct Case
    {
        const char* name;
        const char* text;
    };
    // Not static like the other tables here: the last row points into the local string deep, which
    // must live as long as the rows are used.
    const Case cases[] = {
        {"null text", nullptr},
        {"empty text", ""},
        {"blanks", "  \r\n"},
        {"cut off", R"([{"deviceType": "Transmitter", "trueName": "NEW")"},
        {"missing comma", R"([{"deviceType": "Transmitter"} {"trueName": "NEW"}])"},
        {"single quotes", "[{'deviceType': 'Transmitter', 'trueName': 'NEW'}]"},
        {"number root", "42"},
        {"text root", R"("Transmitter")"},
        {"boolean root", "true"},
        {"null root", "null"},
        {"empty array", "[]"},
        {"empty object", "{}"},
        {"nested beyond the parser's depth limit", deep.c_str()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CJsonDataManager store;
        // Filling the store first makes the empty results below prove a clearing, not just a store
        // that never held anything.
        store.ParseDevices(R"([{"deviceType": "Transmitter", "trueName": "OLD",
                                "group": [{"name": "Hall"}]}])");
        store.AddMatrixEntry("OLD", "RX");
        store.ParseDevices(c.text);
        EXPECT_TRUE(TxNames(store).empty());
        CGather groups;
        store.GetGroupList(groups);
        EXPECT_TRUE(groups.IsEmpty());
        // The entry that paired OLD with RX must go together with the devices, or RX would still
        // name a source that no longer exists.
        EXPECT_EQ("", store.GetMatrixSource("RX"));
        EXPECT_TRUE(LocksAreFree(store));
    }
}

// The node may send the list as an object of devices; its members' values
// are the elements (in the parser's member order, which is by key).
TEST(ReadDeviceList_Documents, ObjectRoot)
{
    CJsonDataManager store;
    store.ParseDevices(R"({"b": {"deviceType": "Transmitter", "trueName": "TX-B"},
                           "a": {"deviceType": "Transmitter", "trueName": "TX-A"},
                           "c": {"deviceType": "Receiver", "trueName": "RX-C"}})");
    // TX-B comes first in the text, but its key "b" sorts after "a". The keys only set the order
    // and do not serve as device names.
    EXPECT_EQ((Names{"TX-A", "TX-B"}), TxNames(store));
    EXPECT_EQ((Names{"RX-C"}), RxNames(store));
}

// Two devices of one true name both stand in their list, but every lookup
// by name finds the first.
TEST(ReadDeviceList_Duplicates, FirstRecordWinsLookups)
{
    CJsonDataManager store;
    store.ParseDevices(R"([
        {"deviceType": "Receiver", "trueName": "DUP", "aliasName": "first", "ip": "127.0.0.2"},
        {"deviceType": "Receiver", "trueName": "DUP", "aliasName": "second", "ip": "127.0.0.3"},
        {"deviceType": "Transmitter", "trueName": "DUP", "aliasName": "third"}
    ])");
    EXPECT_EQ((Names{"DUP", "DUP"}), RxNames(store));
    EXPECT_EQ((Names{"DUP"}), TxNames(store));
    // Three records match, one of them a transmitter. The first in the document is also a
    // receiver, so this result does not show which list is searched first.
    EXPECT_EQ("first", store.GetAliasName("DUP"));
    CPXDeviceRX rx;
    ASSERT_TRUE(store.FindRx("DUP", rx));
    // The true names are equal, so the address has to tell which record was found.
    EXPECT_EQ("127.0.0.2", rx.m_strIp);
}

// Group and location entries: named ones reach both the device and the
// store; unnamed ones become "Others" on the device only.
TEST(ReadGroupsAndLocations_Devices, NamedAndUnnamedEntries)
{
    CJsonDataManager store;
    store.ParseDevices(R"([
        {"deviceType": "Receiver", "trueName": "RX-1",
         "group": [null, {}, {"name": ""}, {"name": "A"}, {"name": "A", "sequence": 5},
                   {"name": "B", "sequence": -1}, {"name": "  ", "sequence": 4}, {"sequence": 9}],
         "location": [{"name": "L1"}, {"name": "L2", "sequence": 8}, {"name": null}]},
        {"deviceType": "Transmitter", "trueName": "TX-1",
         "group": [{"name": "B", "sequence": 20}, {"name": "C", "sequence": 2}],
         "location": []}
    ])");

    CPXDeviceRX rx;
    ASSERT_TRUE(store.FindRx("RX-1", rx));
    // "A" keeps the 0 of its first entry, which has no sequence, although the second gives 5. The
    // unnamed entries share one "Others" at INT_MAX, so the 9 sent without a name is not kept. A
    // name of blanks counts as a name.
    const std::map<std::string, int> rxGroups{{"  ", 4}, {"A", 0}, {"B", -1}, {"Others", INT_MAX}};
    EXPECT_EQ(rxGroups, rx.m_groups.GetItems());
    const std::map<std::string, int> rxLocations{{"L1", 0}, {"L2", 8}, {"Others", INT_MAX}};
    EXPECT_EQ(rxLocations, rx.m_locations.GetItems());

    // The store keeps each name's first number and never gets "Others".
    CGather groups;
    // The result is not the number of groups: it is 0 here although four are filled in.
    // GetLocationList differs, returning 4 for the four floors of the size test.
    EXPECT_EQ(0, store.GetGroupList(groups));
    // "B" came first from RX-1 with -1, so the 20 from TX-1 does not replace it; "C" is new and
    // enters with 2.
    const std::map<std::string, int> storeGroups{{"  ", 4}, {"A", 0}, {"B", -1}, {"C", 2}};
    EXPECT_EQ(storeGroups, groups.GetItems());
    CGather locations;
    store.GetLocationList(locations);
    const std::map<std::string, int> storeLocations{{"L1", 0}, {"L2", 8}};
    EXPECT_EQ(storeLocations, locations.GetItems());
}

// An element that fails halfway through its groups must not leave those
// groups in the store: the location list would show a group nobody has.
TEST(ReadGroupsAndLocations_Devices, FailedElementAddsNoGroups)
{
    CJsonDataManager store;
    // In RX-2 the 7 is of the wrong kind and follows two valid entries, Ghost and Nowhere. Both
    // must be held back from the store until the whole element has been read.
    store.ParseDevices(R"([
        {"deviceType": "Receiver", "trueName": "RX-1", "group": [{"name": "Kept"}]},
        {"deviceType": "Receiver", "trueName": "RX-2", "group": [{"name": "Ghost"}],
         "location": [{"name": "Nowhere"}, 7]}
    ])");
    CGather groups;
    store.GetGroupList(groups);
    EXPECT_TRUE(groups.Contains("Kept"));
    EXPECT_FALSE(groups.Contains("Ghost"));
    CGather locations;
    EXPECT_EQ(0, store.GetLocationList(locations));
    EXPECT_EQ((Names{"RX-1"}), RxNames(store));
}

// The node link delivers device replies up to about 128 KiB: a document of
// that size, several hundred devices, must come through whole.
TEST(ReadDeviceList_Size, LargestReplyOfTheLink)
{
    std::string document = "[";
    int count = 0;
    // Stopping 400 bytes short leaves room for the element added last, which takes fewer bytes
    // than that, and for the closing bracket, so the document stays within 128 KiB.
    while (document.size() < 128 * 1024 - 400)
    {
        if (count > 0)
            document += ",";
        const bool tx = count % 3 == 0;
        const std::string n = std::to_string(count);
        // The address is split so that its last part stays within 1..250: device 249 gets 0 and
        // 250 as its last two parts, device 250 gets 1 and 1.
        document += std::string(R"({"deviceType": ")") + (tx ? "Transmitter" : "Receiver") +
                    R"(", "trueName": "dev-)" + n + R"(", "aliasName": "设备 )" + n +
                    R"(", "ip": "127.0.)" + std::to_string(count / 250) + "." +
                    std::to_string(count % 250 + 1) + R"(", "online": )" + (count % 2 ? "true" : "false") +
                    R"(, "sequence": )" + n + R"(, "txName": "dev-0", "group": [{"name": "group )" +
                    std::to_string(count % 7) + R"(", "sequence": )" + std::to_string(count % 7) +
                    R"(}], "location": [{"name": "floor )" + std::to_string(count % 4) + R"("}]})";
        ++count;
    }
    document += "]";
    // Guards the test itself: a change to the element text or the loop bound must not leave a
    // small document that says nothing about size.
    ASSERT_GT(document.size(), 127u * 1024);
    ASSERT_GT(count, 400);

    CJsonDataManager store;
    store.ParseDevices(document.c_str());
    std::vector<CPXDevice> tx;
    const int txCount = store.GetTxList(tx);
    const std::vector<CPXDeviceRX> rx = AllRx(store);
    EXPECT_EQ(count, txCount + static_cast<int>(rx.size()));
    // Numbers divisible by 3, from 0 on, are transmitters, so their count is a third rounded up:
    // four devices hold 0 and 3, and (4 + 2) / 3 is 2.
    EXPECT_EQ((count + 2) / 3, txCount);

    const int last = count - 1;
    const std::string lastName = "dev-" + std::to_string(last);
    // A document cut short would lose its last device first, so finding this one by name, with its
    // multi-byte alias whole, shows that the end arrived.
    EXPECT_EQ("设备 " + std::to_string(last), store.GetAliasName(lastName.c_str()));
    CGather groups;
    store.GetGroupList(groups);
    // Group names repeat with count % 7 and floor names with count % 4, so 7 and 4 distinct names
    // remain however many devices there are.
    EXPECT_EQ(7u, groups.GetCount());
    CGather locations;
    EXPECT_EQ(4, store.GetLocationList(locations));
}
