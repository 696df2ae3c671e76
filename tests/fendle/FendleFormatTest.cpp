#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FendleTestUtil.h"
#include "fendle/fendle_internal.h"

using fendletest::Bytes;
using fendletest::Compress;
using fendletest::Decode;
using fendletest::FixChecksum;

namespace
{

const std::vector<int> kPairExample = {9000, 4500, 560, 560, 560, 1690, 560, 560};

struct WorkedExample
{
    const char* name;
    int method;
    int tolerance;
    std::vector<int> values;
    Bytes code;
    std::vector<int> decoded;
};

const WorkedExample kExamples[] = {
    {"singles", FENDLE_METHOD_SINGLES, 25, {500, 1700, 500, 1700},
     {0x5C, 0x00, 0x00, 0x04, 0x00, 0x01, 0xF4, 0x00, 0x06, 0xA5, 0x04, 0x0A},
     {500, 1701, 500, 1701}},
    {"pairs", FENDLE_METHOD_PAIRS, 30, kPairExample,
     {0x28, 0x01, 0x00, 0x08, 0x00, 0x02, 0x30, 0x02, 0x30, 0x00, 0x02, 0x30, 0x06, 0x9A,
      0x00, 0x23, 0x28, 0x11, 0x94, 0x03, 0x02},
     kPairExample},
    {"table", FENDLE_METHOD_TABLE, 30, kPairExample,
     {0x39, 0x12, 0x00, 0x08, 0x02, 0x00, 0x02, 0x30, 0x02, 0x30, 0x00, 0x02, 0x30, 0x06,
      0x9A, 0x00, 0x23, 0x28, 0x11, 0x94, 0x03, 0x02},
     kPairExample},
    {"pairs, no values", FENDLE_METHOD_PAIRS, 30, {},
     {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {}},
    {"table, one value", FENDLE_METHOD_TABLE, 30, {0x1234},
     {0xA5, 0x82, 0x00, 0x01, 0x00, 0x00, 0x12, 0x34, 0x00, 0x00}, {0x1234}},
};

} // namespace

// The documented examples pin the byte layout: any drift in cluster order,
// averaging, grouping or byte order changes one of these bytes.
TEST(FendleCompress_WorkedExamples, ByteExact)
{
    for (const WorkedExample& c : kExamples) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, Compress(c.method, c.values, c.tolerance));
    }
}

// The same vectors decode to the documented values, by walking and by pages.
TEST(FendleDecompress_WorkedExamples, ValuesByWalkAndByPages)
{
    for (const WorkedExample& c : kExamples) {
        SCOPED_TRACE(c.name);
        for (int flags : {0, FENDLE_DECODE_PAGES}) {
            SCOPED_TRACE(flags);
            int count = -2;
            EXPECT_EQ(c.decoded, Decode(c.code, flags, &count));
            EXPECT_EQ(static_cast<int>(c.decoded.size()), count);
        }
    }
}

// Reads around the ends of the singles example: the count for a negative
// index, -1 past the end.
TEST(FendleRead_WorkedExample, BoundsAndCount)
{
    const Bytes& code = kExamples[0].code;
    for (int flags : {0, FENDLE_DECODE_PAGES}) {
        SCOPED_TRACE(flags);
        fendleHandle* h = fendleOpen(nullptr, nullptr, 0);
        ASSERT_EQ(4, fendleDecompress(h, flags, code.data(), static_cast<int>(code.size())));
        EXPECT_EQ(4, fendleRead(h, -1));
        EXPECT_EQ(-1, fendleRead(h, 4));
        EXPECT_EQ(1701, fendleRead(h, 3));
        EXPECT_EQ(0, fendleClose(h));
    }
}

// The checksum is a code's only check: any single changed byte must be
// refused, including the checksum itself.
TEST(FendleDecompress_Checksum, EverySingleByteFlipIsRefused)
{
    for (const WorkedExample& c : kExamples) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.code.size(); ++i) {
            SCOPED_TRACE(i);
            Bytes bad = c.code;
            bad[i] ^= 0x10;
            int count = 0;
            Decode(bad, 0, &count);
            EXPECT_EQ(-1, count);
        }
    }
}

struct GroupCase
{
    const char* name;
    int width;
    std::vector<int> codes;
    Bytes group;
};

// Bit order inside a group: code j at bits j*w .. j*w+w-1, least significant
// bit first, carrying across bytes; the count byte leads.
TEST(FendlePutCode_Groups, BitLayoutAndSize)
{
    const GroupCase cases[] = {
        {"width 1, codes 0 1 0 1", 1, {0, 1, 0, 1}, {0x04, 0x0A}},
        {"width 3, 9 codes over four bytes", 3, {0, 1, 2, 3, 4, 5, 6, 7, 5},
         {0x09, 0x88, 0xC6, 0xFA, 0x05}},
        {"width 5 crosses a byte", 5, {31, 0, 21}, {0x03, 0x1F, 0x54}},
        {"width 8, whole bytes", 8, {0xAB, 0x01}, {0x02, 0xAB, 0x01}},
        {"code masked to its width", 2, {7, 0}, {0x02, 0x03}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(16, 0xEE);
        out[0] = 0;
        int count = 0;
        int size = 0;
        for (int code : c.codes)
            size = fendlePutCode(c.width, code, &count, out.data(), static_cast<int>(out.size()));
        EXPECT_EQ(static_cast<int>(c.codes.size()), count);
        ASSERT_EQ(static_cast<int>(c.group.size()), size);
        EXPECT_EQ(c.group, Bytes(out.begin(), out.begin() + size));
    }
}

// A full group of width 1 is 17 bytes: (127 - 1) / 8 + 2.
TEST(FendlePutCode_Groups, FullGroupOfWidthOneIs17Bytes)
{
    Bytes out(32, 0);
    int count = 0;
    int size = 0;
    for (int i = 0; i < 127; ++i)
        size = fendlePutCode(1, i & 1, &count, out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(127, count);
    EXPECT_EQ(17, size);
}

// A writer that is short of room says so instead of writing past it.
TEST(FendlePutCode_Groups, RefusesWhatDoesNotFit)
{
    Bytes out(3, 0);
    int count = 0;
    EXPECT_EQ(2, fendlePutCode(8, 1, &count, out.data(), 2));
    EXPECT_EQ(-1, fendlePutCode(8, 2, &count, out.data(), 2));
    EXPECT_EQ(-1, fendlePutValue(1, &count, out.data(), 2));
    EXPECT_EQ(-1, fendlePutPair(1, 2, &count, out.data(), 4));
}

// A group count of 128 or more is never written; the method-2 reader still
// takes it as an unsigned count, the method-0 and method-1 readers refuse it.
TEST(FendleDecompress_GroupCount, HighCountByMethod)
{
    // Method 2, width 1, M = 2, one group of 128 codes alternating 0 and 1.
    Bytes table = {0x00, 0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x0A, 0x00, 0x14,
                   0x00, 0x00, 0x1E, 0x00, 0x28, 0x80};
    table.insert(table.end(), 16, 0xAA);
    FixChecksum(table);
    int count = 0;
    std::vector<int> values = Decode(table, FENDLE_DECODE_PAGES, &count);
    ASSERT_EQ(256, count);
    EXPECT_EQ(10, values[0]);
    EXPECT_EQ(20, values[1]);
    EXPECT_EQ(30, values[2]);
    EXPECT_EQ(40, values[255]);

    // Method 0: references 100 and 200, then a group byte 0x80.
    Bytes singles = {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x64, 0x00, 0x00, 0xC8, 0x80};
    singles.insert(singles.end(), 16, 0xFF);
    FixChecksum(singles);
    for (int flags : {0, FENDLE_DECODE_PAGES}) {
        SCOPED_TRACE(flags);
        values = Decode(singles, flags, &count);
        ASSERT_EQ(128, count);
        EXPECT_EQ(std::vector<int>(128, -1), values);
    }
}

// A method-2 code without a dictionary holds literals only.
TEST(FendleDecompress_Table, EmptyDictionaryWithOneLiteral)
{
    Bytes code = {0x00, 0x82, 0x00, 0x02, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04};
    FixChecksum(code);
    int count = 0;
    EXPECT_EQ((std::vector<int>{0x0102, 0x0304}), Decode(code, 0, &count));
    EXPECT_EQ(2, count);
}
