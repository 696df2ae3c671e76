// The key-learning map's order and updates, and the variable records.
#include <gtest/gtest.h>

#include "DataOP/SessionStore.h"

namespace {

// Checks the session store's learning map and variable records through their public calls, with
// plain key comparisons tested apart from the store. The store is one shared instance, so the
// fixture resets it before and after each test; otherwise entries would carry over and upset the
// size and index checks. The map tests write with SetLearning, then read back and erase by key,
// which relies on the key order tested first.
class SessionStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = CSessionStore::GetInstance();
        session->Reset();
    }
    void TearDown() override { session->Reset(); }
    CSessionStore* session = nullptr;
};

}  // namespace

// The order is that of the glued byte string name + key number byte + key text: strict,
// and keys that glue alike are one key.
TEST(BXKeyLearning, Order_Table) {
    // Example: "a", 2, "z" glues to the bytes 61 02 7A and "ab", 1, "c" to 61 62 01 63. The second
    // byte decides, 02 against 62, so the shorter name sorts first although its number is larger.
    struct Case {
        const char* name;
        CBXKeyLearning a, b;
        bool aLess, bLess;
    } cases[] = {
        { "key texts decide", { "ab", 1, "c" }, { "ab", 1, "d" }, true, false },
        { "number byte before a longer name", { "a", 2, "z" }, { "ab", 1, "c" }, true, false },
        { "glued alike are one key: a+'b'+c and ab+'c'", { "a", 'b', "c" }, { "ab", 'c', "" }, false, false },
        { "glued alike are one key: empty name", { "", 'x', "y" }, { "x", 'y', "" }, false, false },
        { "number byte against a name byte", { "a", 'c', "" }, { "ab", 0, "" }, false, true },
        { "number decides", { "n", 1, "k" }, { "n", 2, "a" }, true, false },
        { "prefix first", { "n", 1, "k" }, { "n", 1, "kk" }, true, false },
        { "bytes compare unsigned", { "\x7F", 0, "" }, { "\x80", 0, "" }, true, false },
        { "embedded NUL counts", { std::string("a\0", 2), 0, "" }, { "a", 0, "" }, false, true },
        { "equal keys", { "n", 1, "k" }, { "n", 1, "k" }, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.aLess, c.a < c.b);
        EXPECT_EQ(c.bLess, c.b < c.a);
        EXPECT_FALSE(c.a < c.a);
        // Equality must agree with the order: two keys are equal exactly when neither is less.
        EXPECT_EQ(!c.aLess && !c.bLess, c.a == c.b);
    }
}

// Two keys that glue to one byte string are one entry: the later value replaces the
// earlier, and either spelling finds and erases it.
TEST_F(SessionStoreTest, Learning_KeysGluedAlikeShareOneEntry) {
    session->SetLearning({ "a", 'b', "c" }, CBXLearningValue(1, 1, "first"), false);
    session->SetLearning({ "ab", 'c', "" }, CBXLearningValue(2, 2, "second"), false);
    ASSERT_EQ(1u, session->Learning().size());
    CBXLearningValue v;
    ASSERT_TRUE(session->GetLearning({ "a", 'b', "c" }, &v));
    EXPECT_EQ("second", v.m_secondText);
    // A third spelling, empty name + 'a' + "bc", also glues to "abc", so it erases the entry the
    // other two share.
    EXPECT_EQ(1u, session->EraseLearning(CBXKeyLearning("", 'a', "bc")));
    EXPECT_TRUE(session->Learning().empty());
}

TEST_F(SessionStoreTest, SetLearning_KeepText) {
    const CBXKeyLearning key("TV", 3, "power");
    CBXLearningValue stored(1, 2, "d");
    stored.m_firstText = "kept";
    session->SetLearning(key, stored, false);

    CBXLearningValue v;
    // With true, the stored first text survives while the numbers and the second text are
    // replaced.
    session->SetLearning(key, CBXLearningValue(5, 6, "e"), true);
    ASSERT_TRUE(session->GetLearning(key, &v));
    EXPECT_EQ("kept", v.m_firstText);
    EXPECT_EQ(5u, v.m_first);
    EXPECT_EQ("e", v.m_secondText);

    // With false the whole value is taken, so the empty first text overwrites "kept".
    session->SetLearning(key, CBXLearningValue(7, 8, "f"), false);
    ASSERT_TRUE(session->GetLearning(key, &v));
    EXPECT_EQ("", v.m_firstText);
    EXPECT_EQ(1u, session->Learning().size());
}

TEST_F(SessionStoreTest, GetLearning_FourthNumberFourFillsButFails) {
    const CBXKeyLearning key("TV", 1, "mute");
    CBXLearningValue stored(9, 10, "d");
    stored.m_fourth = 4;
    session->SetLearning(key, stored, false);
    CBXLearningValue v;
    // A false result does not prove the key absent: here the entry exists and the output is
    // filled.
    EXPECT_FALSE(session->GetLearning(key, &v));
    EXPECT_EQ(9u, v.m_first);
    EXPECT_EQ(4u, v.m_fourth);
    EXPECT_FALSE(session->GetLearning({ "TV", 2, "mute" }, &v));
    EXPECT_EQ(1u, session->EraseLearning(key));
    EXPECT_EQ(0u, session->EraseLearning(key));
}

// Values are cut to the field, never written past it.
TEST_F(SessionStoreTest, Variables_FindAndBoundedValue) {
    EXPECT_FALSE(session->SetVariableValue(7, L"x"));
    session->AddVariable(5);
    session->AddVariable(7);
    // Index 1 also shows that the failed set above added no record.
    EXPECT_EQ(1, session->FindVariable(7));
    EXPECT_EQ(-1, session->FindVariable(8));
    ASSERT_TRUE(session->SetVariableValue(7, std::wstring(80, L'v')));
    // Of 80 characters 63 remain, followed by the terminator.
    EXPECT_EQ(std::wstring(63, L'v'), session->VariableAt(1).VarValue);
    ASSERT_TRUE(session->SetVariableValue(7, L"on"));
    EXPECT_STREQ(L"on", session->VariableAt(1).VarValue);
}
