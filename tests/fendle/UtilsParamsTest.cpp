#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fendle/utils_memory.h"
#include "fendle/utils_params.h"

namespace
{

struct ParseCase
{
    const char* name;
    const char* text;
    int limit;
    int value;
    int consumed;
};

} // namespace

// The integer reader behind the text input: sign, base prefix, limit and
// 32-bit wrap-around.
TEST(UtlParseInt_Cases, ValueAndConsumed)
{
    const ParseCase cases[] = {
        {"hexadecimal", "0x1F4", 0, 500, 5},
        {"upper-case prefix, lower-case digits", "0X1f,", 0, 31, 4},
        {"stops at a non-digit", "-12a", 0, -12, 3},
        {"limit", "1234", 2, 12, 2},
        {"lone minus", "-", 0, 0, 1},
        {"lone prefix", "0x", 0, 0, 2},
        {"prefix cut by the limit", "0x5", 1, 0, 1},
        {"negative hexadecimal", "-0x10", 0, -16, 5},
        {"no digits", "abc", 0, 0, 0},
        {"wraps in 32 bits", "4294967297", 0, 1, 10},
        {"hexadecimal stops at non-hex", "0x1g", 0, 1, 3},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        int length = c.limit;
        EXPECT_EQ(c.value, utlParseInt(c.text, &length));
        EXPECT_EQ(c.consumed, length);
    }
    int length = 5;
    EXPECT_EQ(0, utlParseInt(nullptr, &length));
    EXPECT_EQ(0, length);
}

namespace
{

struct Keyed
{
    int key;
    int id;
};

int CompareKeys(const void* a, const void* b, void*, void*)
{
    return static_cast<const Keyed*>(a)->key - static_cast<const Keyed*>(b)->key;
}

std::vector<int> SortedIds(std::vector<Keyed> v)
{
    EXPECT_EQ(0, utlQuickSort(v.data(), static_cast<int>(sizeof(Keyed)),
                              static_cast<int>(v.size()), CompareKeys, nullptr, nullptr));
    std::vector<int> ids;
    for (const Keyed& k : v)
        ids.push_back(k.id);
    return ids;
}

std::vector<Keyed> EqualKeys(int n)
{
    std::vector<Keyed> v;
    for (int i = 0; i < n; ++i)
        v.push_back({7, i});
    return v;
}

} // namespace

// The table compression's dictionary order depends on where equal elements
// end up: up to 8 elements the selection pass moves the first of the equal
// maxima to the end each time; from 9 on the partition step runs first.
TEST(UtlQuickSort_Ties, OrderOfEqualElements)
{
    EXPECT_EQ((std::vector<int>{1, 2, 0}), SortedIds(EqualKeys(3)));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0}), SortedIds(EqualKeys(8)));
    EXPECT_EQ((std::vector<int>{4, 1, 2, 3, 0, 5, 6, 7, 8}), SortedIds(EqualKeys(9)));
    // Two keys: the later of two equal maxima never displaces the earlier.
    EXPECT_EQ((std::vector<int>{1, 3, 2, 0}), SortedIds({{5, 0}, {1, 1}, {5, 2}, {1, 3}}));
}

// Whatever the ties, the result is sorted and a permutation, for sizes around
// the selection-sort threshold and well past the stack's depth needs.
TEST(UtlQuickSort_Random, SortedPermutation)
{
    std::mt19937 rng(42);
    for (int n : {0, 1, 2, 7, 8, 9, 10, 33, 256, 1000, 5000}) {
        SCOPED_TRACE(n);
        for (int keys : {2, 1000}) {
            std::vector<Keyed> v;
            for (int i = 0; i < n; ++i)
                v.push_back({static_cast<int>(rng() % static_cast<uint32_t>(keys)), i});
            std::vector<Keyed> sorted = v;
            ASSERT_EQ(0, utlQuickSort(sorted.data(), static_cast<int>(sizeof(Keyed)), n,
                                      CompareKeys, nullptr, nullptr));
            for (size_t i = 1; i < sorted.size(); ++i)
                ASSERT_LE(sorted[i - 1].key, sorted[i].key);
            std::vector<int> ids;
            for (const Keyed& k : sorted)
                ids.push_back(k.id);
            std::sort(ids.begin(), ids.end());
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(i, ids[static_cast<size_t>(i)]);
        }
    }
    Keyed one = {1, 0};
    EXPECT_EQ(-1, utlQuickSort(&one, static_cast<int>(sizeof(one)), 1, nullptr, nullptr, nullptr));
}

// Case-insensitive compare over n characters or the whole text.
TEST(UtlStrNICmp_Cases, Results)
{
    EXPECT_EQ(0, utlStrNICmp("Abc", "aBC", 0));
    EXPECT_EQ(0, utlStrNICmp("Abc", "Abd", 2));
    EXPECT_EQ(1, utlStrNICmp("Abc", "Abd", 3));
    EXPECT_EQ(1, utlStrNICmp("abc", "abcd", 0));
    EXPECT_EQ(0, utlStrNICmp("abc", "abcd", 3));
    EXPECT_EQ(1, utlStrNICmp(nullptr, "a", 0));
    EXPECT_EQ(1, utlStrNICmp("a", nullptr, 0));
}

// Trimming strips ASCII blanks only, never the trail byte of a double-byte
// character, and never splits one when the destination is short.
TEST(UtlTrim_Cases, Results)
{
    struct Case
    {
        const char* name;
        std::string text;
        int size;
        std::string expected;
        bool terminated;
    };
    const Case cases[] = {
        {"both ends", " \t a b \r\n", 16, "a b", true},
        {"nothing to trim", "abc", 16, "abc", true},
        {"all blanks", " \t\r\n", 16, "", true},
        {"trail byte looks like a blank", "\x81\x20", 16, "\x81\x20", true},
        {"short destination, no room for NUL", "  abcd ", 4, "abcd", false},
        {"short destination keeps characters whole", "a\x81\x41", 2, "a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        char out[16];
        std::fill(out, out + 16, 'X');
        const int n = utlTrim(&text[0], static_cast<int>(text.size()), out, c.size);
        EXPECT_EQ(c.expected, std::string(out, static_cast<size_t>(n)));
        if (c.terminated) {
            EXPECT_EQ('\0', out[n]);
        } else {
            EXPECT_EQ('X', out[c.size]); // nothing past the size
        }
    }
    char inPlace[] = "  left";
    EXPECT_EQ(4, utlTrim(inPlace, -1, nullptr, static_cast<int>(sizeof(inPlace))));
    EXPECT_STREQ("left", inPlace);
}

// Field access with plain and with quote-aware splitting.
TEST(UtlGetField_Cases, PlainAndQuoted)
{
    char out[32];
    EXPECT_EQ(1, utlGetField("a, b ,c", 0, 1, out, 10));
    EXPECT_STREQ("b", out);
    EXPECT_EQ(3, utlGetField("a, b ,c", 0, 0, nullptr, 0));
    EXPECT_EQ(-1, utlGetField("a, b ,c", 0, 3, out, 10));
    EXPECT_EQ(1, utlGetField("a, b ,c", 0, -4, out, 10));
    EXPECT_STREQ("a", out);
    EXPECT_EQ(2, utlGetField("x;yy", ';', 1, out, 10));
    EXPECT_STREQ("yy", out);
    // "\x81," is one character: its trail byte separates nothing.
    EXPECT_EQ(2, utlGetField("\x81,x,y", 0, 0, nullptr, 0));
    EXPECT_EQ(1, utlGetField("", 0, 0, nullptr, 0));

    const char* quoted = "a,'b,c',(d,(e,f)),g\\,h";
    EXPECT_EQ(4, utlGetFieldQ(quoted, 0, 0, nullptr, 0));
    EXPECT_EQ(5, utlGetFieldQ(quoted, 0, 1, out, 32));
    EXPECT_STREQ("'b,c'", out);
    EXPECT_EQ(9, utlGetFieldQ(quoted, 0, 2, out, 32));
    EXPECT_STREQ("(d,(e,f))", out);
    EXPECT_EQ(4, utlGetFieldQ(quoted, 0, 3, out, 32));
    EXPECT_STREQ("g\\,h", out);
    EXPECT_EQ(8, utlGetField(quoted, 0, 0, nullptr, 0)); // every comma counts
}

namespace
{

struct Seen
{
    std::vector<std::string> fields;
    int stopAt = -1;
};

int Collect(const char* text, char, int index, int start, int length, void* a1, void*)
{
    auto* seen = static_cast<Seen*>(a1);
    if (index == seen->stopAt)
        return 0;
    seen->fields.emplace_back(text + start, static_cast<size_t>(length));
    return 1;
}

} // namespace

// The callback walk sees raw fields by quote-aware rules and stops on 0.
TEST(UtlForEachField_Cases, WalkAndStop)
{
    Seen seen;
    EXPECT_EQ(3, utlForEachField("a, (b,c) ,d", 0, Collect, &seen, nullptr));
    EXPECT_EQ((std::vector<std::string>{"a", " (b,c) ", "d"}), seen.fields);
    Seen stop;
    stop.stopAt = 1;
    EXPECT_EQ(1, utlForEachField("a,b,c", 0, Collect, &stop, nullptr));
    EXPECT_EQ(3, utlForEachField("a|b|c", '|', nullptr, nullptr, nullptr));
}

// The small formatters: their conversions, unknown ones copied, and the
// size limit with its NUL.
TEST(UtlFormat_Cases, ConversionsAndLimits)
{
    char out[64];
    EXPECT_EQ(19, utlFormat(out, 64, "%d-%x-%s-%c-%%-%S-%q", -5, 255u, "ab", 'z', "hello", 3));
    EXPECT_STREQ("-5-ff-ab-z-%-hel-%q", out);
    EXPECT_EQ(2, utlFormat(out, 64, "[%s]", static_cast<const char*>(nullptr)));
    EXPECT_STREQ("[]", out);
    std::fill(out, out + 64, 'X');
    EXPECT_EQ(4, utlFormat(out, 5, "%d", 1234567));
    EXPECT_STREQ("1234", out);
    EXPECT_EQ('X', out[5]);
    EXPECT_EQ(0, utlFormat(out, 1, "abc"));
    EXPECT_STREQ("", out);

    const prmsValue values[] = {7, reinterpret_cast<prmsValue>("ab"), 'q',
                                reinterpret_cast<prmsValue>("hello"), 2};
    EXPECT_EQ(14, utlFormatArgs(out, 64, "%d:%s:%c:%v:%%:%x", values, 5));
    EXPECT_STREQ("7:ab:q:he:%:%x", out);
    EXPECT_EQ(2, utlFormatArgs(out, 64, "%d", nullptr, 0));
    EXPECT_STREQ("%d", out);
    EXPECT_EQ(7, utlFormatV(out, 64, "%d %s %v", 12, "x", "abc", 2));
    EXPECT_STREQ("12 x ab", out);
}

// mstrdup formats through utlFormat; it wants a pool even though the heap
// serves it.
TEST(MStrDup_Cases, FormatsAndRefusesNulls)
{
    int pool = 0;
    char* text = mstrdup(&pool, "v=%d %s", 5, "ok");
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("v=5 ok", text);
    mfree(nullptr, text);
    EXPECT_EQ(nullptr, mstrdup(nullptr, "x"));
    EXPECT_EQ(nullptr, mstrdup(&pool, nullptr));
}

// Name lookup and flag parsing over a name table.
TEST(UtlParseFlags_Cases, NamesAndFlags)
{
    const utlNameValue table[] = {{"Read", 1}, {"Write", 2}, {"Exec", 4}, {"RW", 3}, {nullptr, 0}};
    EXPECT_STREQ("Write", utlNameOfValue(table, 2));
    EXPECT_EQ(nullptr, utlNameOfValue(table, 8));
    int count = -1;
    EXPECT_EQ(5, utlParseFlags(table, " read | EXEC ", &count));
    EXPECT_EQ(2, count);
    EXPECT_EQ(3, utlParseFlags(table, "rw|write", &count));
    EXPECT_EQ(2, count);
    EXPECT_EQ(0, utlParseFlags(table, "none|reads", &count));
    EXPECT_EQ(0, count);
}

// Parameter arrays in the caller's buffer or allocated, and only allocated
// ones are freed.
TEST(PrmsLoadArgs_Cases, BufferOrAllocation)
{
    const prmsValue values[] = {11, 22, 33};
    prmsValue buffer[8];
    std::fill(buffer, buffer + 8, -1);
    prmsValue* a = prmsLoadArgs(nullptr, buffer, 8, 2, 3, values);
    ASSERT_EQ(buffer + 1, a);
    EXPECT_EQ(0, buffer[0]);
    EXPECT_EQ(22, a[3]);
    EXPECT_EQ(0, prmsFree(a)); // the buffer stays

    // count >= entries - start - 1 needs an allocation of start + count + 2.
    prmsValue* b = prmsLoadArgs(nullptr, buffer, 6, 2, 3, values);
    ASSERT_NE(buffer + 1, b);
    EXPECT_NE(0, b[-1]);
    EXPECT_EQ((std::vector<prmsValue>{0, 0, 11, 22, 33, 0}), std::vector<prmsValue>(b, b + 6));
    EXPECT_EQ(0, prmsFree(b));

    prmsValue* c = prmsLoadArgs(nullptr, buffer, 8, 9, 3, values); // start outside: 0
    EXPECT_EQ(11, c[0]);
    prmsValue* d = prmsLoadArgs(nullptr, nullptr, 0, 0, 2, values);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(22, d[1]);
    prmsFree(d);
}

// prmsDefine copies into the destination when it can, else allocates.
TEST(PrmsDefine_Cases, CopyOrAllocate)
{
    const prmsValue source[] = {1, 2, 3, 4};
    prmsValue dest[4] = {9, 9, 9, 9};
    int count = -1;
    EXPECT_EQ(dest, prmsDefine(nullptr, dest, 4, source, 3, &count));
    EXPECT_EQ(3, count);
    EXPECT_EQ((std::vector<prmsValue>{1, 2, 3, 0}), std::vector<prmsValue>(dest, dest + 4));

    prmsValue* big = prmsDefine(nullptr, dest, 4, source, 4, &count);
    ASSERT_NE(dest, big);
    EXPECT_EQ(4, count);
    EXPECT_EQ((std::vector<prmsValue>{1, 2, 3, 4, 0}), std::vector<prmsValue>(big, big + 5));
    EXPECT_EQ(0, prmsFreeIfOther(dest, 0, big));
    EXPECT_EQ(0, prmsFreeIfOther(dest, 0, dest)); // not freed

    EXPECT_EQ(dest, prmsDefine(nullptr, dest, 4, nullptr, 3, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ((std::vector<prmsValue>{0, 0, 0, 0}), std::vector<prmsValue>(dest, dest + 4));
}
