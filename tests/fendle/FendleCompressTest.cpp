#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "FendleTestUtil.h"
#include "IrTimings.h"
#include "fendle/fendle_internal.h"

using fendletest::Bytes;
using fendletest::Compress;
using fendletest::Decode;
using fendletest::NextValue;
using fendletest::VectorSource;

namespace
{

const int kMethods[] = {FENDLE_METHOD_SINGLES, FENDLE_METHOD_PAIRS, FENDLE_METHOD_TABLE};

struct Input
{
    std::string name;
    std::vector<int> values;
    bool singlesFail; // method 0 needs two clusters among all values but the last
};

std::vector<int> RandomValues(size_t n, uint32_t seed, int maxValue)
{
    std::mt19937 rng(seed);
    std::vector<int> v(n);
    for (int& x : v)
        x = static_cast<int>(rng() % static_cast<uint32_t>(maxValue + 1));
    return v;
}

std::vector<Input> Inputs()
{
    std::vector<Input> in;
    for (const irtest::NamedTiming& t : irtest::RealisticTimings())
        in.push_back({t.name, t.values, false});
    in.push_back({"random 0..65535, 1024 values", RandomValues(1024, 7, 65535), false});
    in.push_back({"random, odd count 1023", RandomValues(1023, 8, 65535), false});
    in.push_back({"three values, shuffled", [] {
                      std::vector<int> v = RandomValues(501, 9, 2);
                      for (int& x : v)
                          x = 400 + 700 * x;
                      return v;
                  }(),
                  false});
    in.push_back({"extremes 0 and 65535", {0, 65535, 65535, 0, 65535, 0, 0, 65535, 65535}, false});
    in.push_back({"seven values", {10, 20, 30, 40, 50, 60, 70}, false});
    in.push_back({"two values", {1000, 2000}, true});
    in.push_back({"one value", {1000}, true});
    in.push_back({"no values", {}, true});
    in.push_back({"1024 equal values", std::vector<int>(1024, 560), true});
    return in;
}

// The decoded list satisfies the tolerance rule value by value.
void ExpectWithinTolerance(const std::vector<int>& values, const std::vector<int>& decoded,
                           int tolerance)
{
    ASSERT_EQ(values.size(), decoded.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const int d = decoded[i];
        const int v = values[i];
        ASSERT_TRUE(std::abs(d - v) <= d * tolerance / 100)
            << "index " << i << ": value " << v << " decoded " << d;
    }
}

} // namespace

// Every method over every input: the count survives, walking reads equal page
// reads, and each decoded value lies within the tolerance of its input (equal
// at tolerance 0).
TEST(FendleCompress_RoundTrip, AllMethodsAllInputs)
{
    for (const Input& c : Inputs()) {
        SCOPED_TRACE(c.name);
        for (int method : kMethods) {
            SCOPED_TRACE(method);
            for (int tolerance : {0, 5, 25, 30, 100}) {
                SCOPED_TRACE(tolerance);
                // At 100 % nearly any value lies near the first one, so
                // method 0 may rightly find a single cluster.
                if (method == FENDLE_METHOD_SINGLES && tolerance == 100)
                    continue;
                int result = 0;
                const Bytes code = Compress(method, c.values, tolerance, FENDLE_CODE_BOUND, &result);
                if (method == FENDLE_METHOD_SINGLES && c.singlesFail) {
                    EXPECT_EQ(-1, result);
                    continue;
                }
                ASSERT_GT(result, 0);
                int walkCount = 0;
                int pageCount = 0;
                const std::vector<int> walked = Decode(code, 0, &walkCount);
                const std::vector<int> paged = Decode(code, FENDLE_DECODE_PAGES, &pageCount);
                ASSERT_EQ(static_cast<int>(c.values.size()), walkCount);
                ASSERT_EQ(walkCount, pageCount);
                ASSERT_EQ(walked, paged);
                ExpectWithinTolerance(c.values, walked, tolerance);
            }
        }
    }
}

// Lossless at tolerance 0 for every representable value, in chunks of the
// 1024-value cap.
TEST(FendleCompress_RoundTrip, EveryValueExactAtToleranceZero)
{
    for (int method : kMethods) {
        SCOPED_TRACE(method);
        for (int base = 0; base < 65536; base += 1024) {
            std::vector<int> values(1024);
            for (int i = 0; i < 1024; ++i)
                values[static_cast<size_t>(i)] = base + i;
            const Bytes code = Compress(method, values, 0);
            ASSERT_FALSE(code.empty()) << "chunk " << base;
            ASSERT_EQ(values, Decode(code, FENDLE_DECODE_PAGES)) << "chunk " << base;
        }
    }
}

// At most 1024 values are taken: the callback is never asked for a 1025th.
TEST(FendleCompress_Input, CallbackCappedAt1024)
{
    const std::vector<int> values(2000, 700);
    for (int method : kMethods) {
        SCOPED_TRACE(method);
        std::vector<int> mixed = values;
        mixed[0] = 9000; // method 0 needs a second cluster
        VectorSource source;
        source.values = &mixed;
        Bytes out(FENDLE_CODE_BOUND);
        const int length = fendleCompress(method, out.data(), FENDLE_CODE_BOUND, 10, NextValue,
                                          &source, 0);
        ASSERT_GT(length, 0);
        EXPECT_EQ(1024, source.calls);
        out.resize(static_cast<size_t>(length));
        int count = 0;
        Decode(out, 0, &count);
        EXPECT_EQ(1024, count);
    }
}

namespace
{

struct TextCase
{
    const char* name;
    std::string text;
    int count; // characters given; -1: the whole text
    std::vector<int> values;
};

std::vector<int> CompressText(const std::string& text, int count)
{
    Bytes out(FENDLE_CODE_BOUND);
    const int length = fendleCompress(FENDLE_METHOD_PAIRS, out.data(), FENDLE_CODE_BOUND, 0,
                                      nullptr, const_cast<char*>(text.c_str()), count);
    if (length < 0)
        return {-100};
    out.resize(static_cast<size_t>(length));
    return Decode(out, 0);
}

} // namespace

// The text reader skips exactly one character after each number and stops at
// the first place where no number starts.
TEST(FendleCompress_Input, TextParserQuirks)
{
    const TextCase cases[] = {
        {"comma then blank", "100,200 300", -1, {100, 200, 300}},
        {"blank after comma ends the list", "100, 200", -1, {100}},
        {"hexadecimal", "0x1F4,500", -1, {500, 500}},
        {"negative keeps low 16 bits", "-20", -1, {65516}},
        {"lone minus reads as 0", "-,7", -1, {0, 7}},
        {"lone 0x reads as 0", "0x,7", -1, {0, 7}},
        {"count limits the text", "100,200", 5, {100, 2}},
        {"any separator character", "1;2x3", -1, {1, 2, 3}},
        {"empty text", "", 0, {}},
        {"leading separator", ",5", -1, {}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = c.count < 0 ? static_cast<int>(c.text.size()) : c.count;
        EXPECT_EQ(c.values, CompressText(c.text, count));
    }
}

// Text input obeys the same cap as the callback.
TEST(FendleCompress_Input, TextCappedAt1024)
{
    std::string text;
    for (int i = 0; i < 1100; ++i)
        text += std::to_string(i) + ",";
    const std::vector<int> values = CompressText(text, static_cast<int>(text.size()));
    ASSERT_EQ(1024u, values.size());
    EXPECT_EQ(1023, values.back());
}

// The 127th code closes its group at once: a 128th code opens a group of
// one, and a literal follows the full group directly.
TEST(FendleCompress_Grouping, GroupClosesAt127Codes)
{
    // 1700 becomes reference A (one member, so 1701), 500 reference B.
    std::vector<int> codes(128, 500);
    codes[0] = 1700;
    Bytes code = Compress(FENDLE_METHOD_SINGLES, codes, 25);
    ASSERT_EQ(10u + 17u + 2u, code.size());
    EXPECT_EQ(127, code[10]);
    EXPECT_EQ(0xFE, code[11]); // code 0 for 1700, then codes 1 for 500
    EXPECT_EQ(1, code[27]);
    EXPECT_EQ(0x01, code[28]);

    std::vector<int> literal(127, 500);
    literal[0] = 1700;
    literal.push_back(9000); // last value: outside the histogram, near neither
    code = Compress(FENDLE_METHOD_SINGLES, literal, 25);
    ASSERT_EQ(10u + 17u + 3u, code.size());
    EXPECT_EQ(127, code[10]);
    EXPECT_EQ((Bytes{0x00, 0x23, 0x28}), Bytes(code.begin() + 27, code.end()));

    std::vector<int> expected(128, 500);
    expected[0] = 1701;
    EXPECT_EQ(expected, Decode(Compress(FENDLE_METHOD_SINGLES, codes, 25), 0));
}

// Method 1 codes only the first 32 pairs behind each leader; later pairs up
// to the next leader are literals.
TEST(FendleCompress_Pairs, RunCounterLimitsCodesAfterLeader)
{
    std::vector<int> values = {9000, 4500};
    for (int i = 0; i < 40; ++i) {
        values.push_back(560);
        values.push_back(560);
    }
    values.push_back(9000); // a second leader restarts the run
    values.push_back(4500);
    values.push_back(560);
    values.push_back(560);
    const Bytes code = Compress(FENDLE_METHOD_PAIRS, values, 30);
    // header 14, leader 5, group of 32 codes 5, 8 literals 40, leader 5, group of 1: 2
    ASSERT_EQ(14u + 5u + 5u + 40u + 5u + 2u, code.size());
    EXPECT_EQ(32, code[19]);
    EXPECT_EQ(0x00, code[24]); // first literal after the run
    EXPECT_EQ(1, code[code.size() - 2]);
    EXPECT_EQ(values, Decode(code, FENDLE_DECODE_PAGES));
}

// Dictionary width: the smallest estimate wins, a tie keeps the narrower
// width, and entries come in descending order of use.
TEST(FendleCompress_Table, WidthEstimate)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> uses; // (pair index, times)
        int method_byte;
        int entries;
    };
    const std::pair<int, int> kPairs[] = {{100, 200}, {300, 400}, {500, 600}, {700, 800}};
    const Case cases[] = {
        // est(1) = 10 + 4 + 4 + 200 = 218, est(2) = 20 + 4 * 7 = 48, est(3) = 56
        {"four pairs, twenty each", {{3, 20}, {1, 20}, {2, 20}, {0, 20}}, 0x22, 4},
        // est(1) = 10 + 3 + 2 + 10 = 25 = est(2) = 15 + 5 + 3 + 2: the tie keeps w = 1
        {"tie between widths 1 and 2", {{2, 2}, {1, 4}, {0, 12}}, 0x12, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> values;
        for (const auto& use : c.uses) {
            for (int i = 0; i < use.second; ++i) {
                values.push_back(kPairs[use.first].first);
                values.push_back(kPairs[use.first].second);
            }
        }
        const Bytes code = Compress(FENDLE_METHOD_TABLE, values, 0);
        ASSERT_GE(code.size(), 5u);
        EXPECT_EQ(c.method_byte, code[1]);
        EXPECT_EQ(c.entries, code[4]);
        EXPECT_EQ(values, Decode(code, 0));
    }
    // The tie case's dictionary: most used first.
    std::vector<int> tie;
    for (int i = 0; i < 12; ++i) {
        tie.push_back(100);
        tie.push_back(200);
    }
    for (int i = 0; i < 4; ++i) {
        tie.push_back(300);
        tie.push_back(400);
    }
    const Bytes code = Compress(FENDLE_METHOD_TABLE, tie, 0);
    EXPECT_EQ((Bytes{0x00, 0x00, 0x64, 0x00, 0xC8, 0x00, 0x01, 0x2C, 0x01, 0x90}),
              Bytes(code.begin() + 5, code.begin() + 15));
}

// The output size is a hard limit: every size short of the code's length
// gives -1 and leaves every byte at and past the limit untouched.
TEST(FendleCompress_OutputSize, NeverWritesPastTheRoom)
{
    std::vector<Input> inputs = Inputs();
    for (int method : kMethods) {
        SCOPED_TRACE(method);
        // NEC clean, air conditioner noisy, random 1024, three values, extremes
        for (size_t k : {0u, 5u, 6u, 8u, 9u}) {
            const Input& c = inputs[k];
            SCOPED_TRACE(c.name);
            const Bytes full = Compress(method, c.values, 25);
            ASSERT_FALSE(full.empty());
            for (size_t room = 0; room <= full.size(); ++room) {
                Bytes out(full.size() + 16, 0xEE);
                VectorSource source;
                source.values = &c.values;
                const int length = fendleCompress(method, out.data(), static_cast<int>(room), 25,
                                                  NextValue, &source, 0);
                if (room < full.size()) {
                    ASSERT_EQ(-1, length) << "room " << room;
                } else {
                    ASSERT_EQ(static_cast<int>(full.size()), length);
                    ASSERT_EQ(full, Bytes(out.begin(), out.begin() + length));
                }
                for (size_t i = room; i < out.size(); ++i)
                    ASSERT_EQ(0xEE, out[i]) << "room " << room << " byte " << i;
            }
        }
    }
}

// A one-member cluster of 65535 rounds up; the reference must stay 65535, or
// it would be stored as 0 and every value coded to it would decode as 0.
TEST(FendleCompress_References, ClampedAt65535)
{
    struct Case
    {
        const char* name;
        int method;
        int tolerance;
        std::vector<int> values;
    };
    const Case cases[] = {
        {"singles, lone 65535 is reference A", FENDLE_METHOD_SINGLES, 25,
         {65535, 100, 100, 100, 65535}},
        // B is seeded with 52000 (near A, so untrained) and first trained by
        // one 65535 pair past position 3, which averages a single member.
        {"pairs, B averaged from one member", FENDLE_METHOD_PAIRS, 30,
         {40000, 40000, 52000, 52000, 65535, 65535, 1000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes code = Compress(c.method, c.values, c.tolerance);
        ASSERT_FALSE(code.empty());
        const std::vector<int> decoded = Decode(code, 0);
        ExpectWithinTolerance(c.values, decoded, c.tolerance);
        for (size_t i = 0; i < c.values.size(); ++i) {
            if (c.values[i] == 65535) {
                EXPECT_EQ(65535, decoded[i]) << "index " << i;
            }
        }
    }
    EXPECT_EQ(65535, fendleAverage(65535, 1));
    EXPECT_EQ(65535, fendleAverage(2 * 65535, 2));
}

// The rounding average as written: sum / c, plus one when the remainder is
// at least c / 2 (so a single member gains one).
TEST(FendleCompress_References, RoundingAverage)
{
    EXPECT_EQ(8, fendleAverage(7, 1));
    EXPECT_EQ(501, fendleAverage(1001, 2));
    EXPECT_EQ(500, fendleAverage(1000, 2));
    EXPECT_EQ(2, fendleAverage(4, 3));
}

// Arguments and inputs that cannot give a code.
TEST(FendleCompress_Failures, RefusedInputs)
{
    const std::vector<int> values = {500, 1700, 500, 1700};
    Bytes out(64);
    for (int method : kMethods) {
        SCOPED_TRACE(method);
        VectorSource source;
        source.values = &values;
        EXPECT_EQ(-1, fendleCompress(method, nullptr, 64, 25, NextValue, &source, 0));
        EXPECT_EQ(-1, fendleCompress(method, out.data(), 64, 25, NextValue, nullptr, 0));
        EXPECT_EQ(0, source.calls); // refused before any input is taken
    }
    // One cluster over all values but the last.
    EXPECT_TRUE(Compress(FENDLE_METHOD_SINGLES, {100, 100, 100}, 25).empty());
    EXPECT_TRUE(Compress(FENDLE_METHOD_SINGLES, {100, 110, 9000}, 25).empty());
}

// Method numbers other than 1 and 2 select method 0; tolerances outside
// 0..100 mean 50 for method 0 and 30 for methods 1 and 2.
TEST(FendleCompress_Dispatch, MethodAndToleranceDefaults)
{
    const std::vector<int> nec = irtest::RealisticTimings()[3].values; // NEC with noise
    for (int method : {7, -1, 3}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(Compress(FENDLE_METHOD_SINGLES, nec, 25), Compress(method, nec, 25));
    }
    struct Case
    {
        int method;
        int fallback;
    };
    for (const Case& c : {Case{FENDLE_METHOD_SINGLES, 50}, Case{FENDLE_METHOD_PAIRS, 30},
                          Case{FENDLE_METHOD_TABLE, 30}}) {
        SCOPED_TRACE(c.method);
        const Bytes expected = Compress(c.method, nec, c.fallback);
        ASSERT_NE(Compress(c.method, nec, 0), expected); // the tolerance matters here
        EXPECT_EQ(expected, Compress(c.method, nec, -5));
        EXPECT_EQ(expected, Compress(c.method, nec, 101));
    }
}
