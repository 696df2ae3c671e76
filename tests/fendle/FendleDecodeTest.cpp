#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FendleTestUtil.h"
#include "IrTimings.h"
#include "fendle/fendle_internal.h"

using fendletest::Bytes;
using fendletest::Compress;
using fendletest::Decode;
using fendletest::FixChecksum;

namespace
{

// Method-0 code of `length` bytes: references 100 and 200, one literal 4242,
// padded behind its items (nothing reads past the value count).
Bytes PaddedCode(size_t length)
{
    Bytes code = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x64, 0x00, 0x00, 0xC8, 0x00, 0x10, 0x92};
    code.resize(length, 0x5A);
    FixChecksum(code);
    return code;
}

std::vector<int> Sequence(int n, int first)
{
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = first + i;
    return v;
}

std::vector<int> ReadAll(fendleHandle* h)
{
    std::vector<int> v;
    const int n = fendleRead(h, -1);
    for (int i = 0; i < n; ++i)
        v.push_back(fendleRead(h, i));
    return v;
}

int Attach(fendleHandle* h, const Bytes& code, int flags)
{
    return fendleDecompress(h, flags, code.data(), static_cast<int>(code.size()));
}

} // namespace

// A handle the library allocates records buffer size 0 whatever size came
// in: a recorded size would send codes "inline" past the allocation.
TEST(FendleOpen_Ownership, LibraryHandleIgnoresTheSize)
{
    const Bytes code = Compress(FENDLE_METHOD_SINGLES, irtest::RealisticTimings()[0].values, 25);
    ASSERT_FALSE(code.empty());
    std::vector<unsigned char> small(FENDLE_HANDLE_SIZE - 1);
    struct Case
    {
        const char* name;
        void* buffer;
        unsigned size;
    };
    const Case cases[] = {
        {"null buffer, size 0", nullptr, 0},
        {"null buffer, size 4096", nullptr, 4096},
        {"null buffer, size 70000", nullptr, 70000},
        {"buffer one byte short", small.data(), FENDLE_HANDLE_SIZE - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fendleHandle* h = fendleOpen(nullptr, c.buffer, c.size);
        ASSERT_NE(nullptr, h);
        EXPECT_NE(c.buffer, static_cast<void*>(h));
        EXPECT_EQ(0, h->bufferSize);
        ASSERT_EQ(Decode(code, 0).size(), static_cast<size_t>(Attach(h, code, 0)));
        EXPECT_EQ(h->heapCopy, h->data);
        EXPECT_EQ(Decode(code, 0), ReadAll(h));
        EXPECT_EQ(0, fendleClose(h));
    }
}

// In a caller's buffer the handle uses the bytes behind it for codes that fit
// and the heap for the rest; a buffer of 32768 bytes or more counts as 32767.
TEST(FendleOpen_Ownership, CallerBufferInlineArea)
{
    struct Case
    {
        const char* name;
        size_t buffer;
        size_t codeLength;
        bool inlined;
    };
    const size_t maxInline = FENDLE_BUFFER_MAX - FENDLE_HANDLE_SIZE;
    const Case cases[] = {
        {"exact handle size: no inline area", FENDLE_HANDLE_SIZE, 13, false},
        {"code fills the inline area", FENDLE_HANDLE_SIZE + 13, 13, true},
        {"code one byte too long", FENDLE_HANDLE_SIZE + 13, 14, false},
        {"largest recorded buffer", FENDLE_BUFFER_MAX, maxInline, true},
        {"40000-byte buffer counts as 32767", 40000, maxInline, true},
        {"40000-byte buffer, code past 32767", 40000, maxInline + 1, false},
        {"65536-byte buffer", 65536, 13, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Heap memory, so that a free of the caller's buffer would be caught.
        std::vector<int64_t> storage((c.buffer + 7) / 8);
        unsigned char* buffer = reinterpret_cast<unsigned char*>(storage.data());
        fendleHandle* h = fendleOpen(nullptr, buffer, static_cast<unsigned>(c.buffer));
        ASSERT_EQ(static_cast<void*>(buffer), static_cast<void*>(h));
        EXPECT_EQ(c.buffer > FENDLE_BUFFER_MAX ? FENDLE_BUFFER_MAX : static_cast<int>(c.buffer),
                  h->bufferSize);
        const Bytes code = PaddedCode(c.codeLength);
        ASSERT_EQ(1, Attach(h, code, 0));
        EXPECT_EQ(4242, fendleRead(h, 0));
        if (c.inlined) {
            EXPECT_EQ(buffer + FENDLE_HANDLE_SIZE, h->data);
            EXPECT_EQ(nullptr, h->heapCopy);
        } else {
            EXPECT_EQ(h->heapCopy, h->data);
        }
        EXPECT_EQ(0, fendleClose(h)); // frees the heap copy, never the buffer
    }
}

// Moving between inline and heap storage keeps the heap copy for reuse and
// always reads the code attached last.
TEST(FendleDecompress_Storage, InlineAndHeapAlternate)
{
    std::vector<int64_t> storage(40); // 320 bytes: 240 behind the handle
    fendleHandle* h = fendleOpen(nullptr, storage.data(), 320);
    const Bytes small = Compress(FENDLE_METHOD_PAIRS, Sequence(20, 100), 0);
    const Bytes big = Compress(FENDLE_METHOD_PAIRS, Sequence(200, 100), 0);
    const Bytes medium = Compress(FENDLE_METHOD_PAIRS, Sequence(120, 500), 0);
    ASSERT_LE(small.size(), 240u);
    ASSERT_GT(medium.size(), 240u);
    ASSERT_LT(medium.size(), big.size());

    ASSERT_EQ(20, Attach(h, small, 0));
    EXPECT_EQ(nullptr, h->heapCopy);
    ASSERT_EQ(200, Attach(h, big, 0));
    unsigned char* heap = h->heapCopy;
    ASSERT_NE(nullptr, heap);
    EXPECT_EQ(Sequence(200, 100), ReadAll(h));
    ASSERT_EQ(20, Attach(h, small, FENDLE_DECODE_PAGES));
    EXPECT_EQ(Sequence(20, 100), ReadAll(h));
    ASSERT_EQ(120, Attach(h, medium, 0));
    EXPECT_EQ(heap, h->data); // reused, not reallocated
    EXPECT_EQ(Sequence(120, 500), ReadAll(h));
    EXPECT_EQ(0, fendleClose(h));
}

// Null and empty arguments, and reads of a handle with no code.
TEST(FendleHandle_Arguments, NullsAndEmptyHandle)
{
    const Bytes code = PaddedCode(13);
    EXPECT_EQ(-1, fendleClose(nullptr));
    EXPECT_EQ(-1, fendleRead(nullptr, 0));
    EXPECT_EQ(-1, fendleRead(nullptr, -1));
    EXPECT_EQ(-1, fendleDecompress(nullptr, 0, code.data(), 13));

    fendleHandle* h = fendleOpen(nullptr, nullptr, 0);
    EXPECT_EQ(0, fendleRead(h, -1));
    EXPECT_EQ(-1, fendleRead(h, 0));
    EXPECT_EQ(-1, fendleDecompress(h, 0, nullptr, 13));
    EXPECT_EQ(-1, fendleDecompress(h, 0, code.data(), 0));
    EXPECT_EQ(-1, fendleDecompress(h, 0, code.data(), -5));
    EXPECT_EQ(0, fendleClose(h));
}

// 65 values need two pages; value 64 is slot 0 of page 1 and the table ends
// in a null entry.
TEST(FendleDecompress_Pages, SixtyFiveValuesTwoPages)
{
    const std::vector<int> values = Sequence(65, 1000);
    const Bytes code = Compress(FENDLE_METHOD_TABLE, values, 0);
    fendleHandle* h = fendleOpen(nullptr, nullptr, 0);
    ASSERT_EQ(65, Attach(h, code, FENDLE_DECODE_PAGES));
    ASSERT_NE(nullptr, h->pages);
    EXPECT_EQ(2, h->pageCount);
    EXPECT_EQ(1064, h->pages[1][0]);
    EXPECT_EQ(nullptr, h->pages[2]);
    EXPECT_EQ(values, ReadAll(h));
    fendleClose(h);
}

// Pages survive a shorter code decoded with the flag and go when a code is
// attached without it; reads then walk the new code.
TEST(FendleDecompress_Pages, ReusedThenReleased)
{
    fendleHandle* h = fendleOpen(nullptr, nullptr, 0);
    ASSERT_EQ(200, Attach(h, Compress(FENDLE_METHOD_PAIRS, Sequence(200, 10), 0),
                          FENDLE_DECODE_PAGES));
    int32_t** table = h->pages;
    int32_t* first = h->pages[0];
    ASSERT_EQ(4, h->pageCount);

    ASSERT_EQ(65, Attach(h, Compress(FENDLE_METHOD_PAIRS, Sequence(65, 3000), 0),
                         FENDLE_DECODE_PAGES));
    EXPECT_EQ(table, h->pages);
    EXPECT_EQ(first, h->pages[0]);
    EXPECT_EQ(Sequence(65, 3000), ReadAll(h));

    ASSERT_EQ(30, Attach(h, Compress(FENDLE_METHOD_PAIRS, Sequence(30, 7000), 0), 0));
    EXPECT_EQ(nullptr, h->pages);
    EXPECT_EQ(Sequence(30, 7000), ReadAll(h));

    ASSERT_EQ(300, Attach(h, Compress(FENDLE_METHOD_PAIRS, Sequence(300, 9), 0),
                          FENDLE_DECODE_PAGES));
    EXPECT_EQ(5, h->pageCount);
    EXPECT_EQ(Sequence(300, 9), ReadAll(h));
    fendleClose(h);
}

namespace
{

struct BadCode
{
    const char* name;
    Bytes code;
    bool fixChecksum;
};

std::vector<BadCode> BadCodes()
{
    return {
        {"checksum wrong", {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x64, 0x00, 0x00, 0xC8}, false},
        {"shorter than the count", {0x00, 0x02, 0x00}, true},
        {"method 0 too short for references", {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x64, 0x00, 0x00},
         true},
        {"method 0 reference A is a group", {0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0xC8},
         true},
        {"method 0 reference B is a group", {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x64, 0x02, 0x03, 0x00},
         true},
        {"method 1 reference C is a group",
         {0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x01, 0x00, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00},
         true},
        {"method 1 too short", {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00}, true},
        {"method 2 without its entry count", {0x00, 0x12, 0x00, 0x00}, true},
        {"method 2 width 0", {0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02}, true},
        {"method 2 width 9", {0x00, 0x92, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02}, true},
        {"method 2 width 15", {0x00, 0xF2, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02}, true},
    };
}

} // namespace

// A refused code leaves the handle byte for byte as it was, with the code
// attached before still readable (pages or not).
TEST(FendleDecompress_Failure, HandleUnchanged)
{
    const std::vector<int> values = irtest::RealisticTimings()[1].values;
    const Bytes good = Compress(FENDLE_METHOD_TABLE, values, 0);
    for (BadCode c : BadCodes()) {
        SCOPED_TRACE(c.name);
        if (c.fixChecksum)
            FixChecksum(c.code);
        for (int flags : {0, FENDLE_DECODE_PAGES}) {
            SCOPED_TRACE(flags);
            std::vector<int64_t> storage(64);
            fendleHandle* h = fendleOpen(nullptr, storage.data(), 512);
            ASSERT_EQ(static_cast<int>(values.size()), Attach(h, good, flags));
            unsigned char before[FENDLE_HANDLE_SIZE];
            std::memcpy(before, h, sizeof(before));
            EXPECT_EQ(-1, Attach(h, c.code, flags));
            EXPECT_EQ(-1, Attach(h, c.code, flags ^ FENDLE_DECODE_PAGES));
            EXPECT_EQ(0, std::memcmp(before, h, sizeof(before)));
            EXPECT_EQ(values, ReadAll(h));
            fendleClose(h);
        }
    }
}

// A code whose body ends before its count: decoding into pages fails, the
// pages of the previous, longer code must not answer for the missing values.
TEST(FendleDecompress_Failure, HalfDecodedPagesAreDropped)
{
    fendleHandle* h = fendleOpen(nullptr, nullptr, 0);
    ASSERT_EQ(200, Attach(h, Compress(FENDLE_METHOD_PAIRS, Sequence(200, 10), 0),
                          FENDLE_DECODE_PAGES));

    Bytes cut = Compress(FENDLE_METHOD_PAIRS, Sequence(100, 5000), 0);
    cut[2] = 0;
    cut[3] = 200; // claims 200 values, holds 100
    FixChecksum(cut);
    ASSERT_EQ(200, Attach(h, cut, FENDLE_DECODE_PAGES));
    EXPECT_EQ(nullptr, h->pages);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(i < 100 ? 5000 + i : -1, fendleRead(h, i)) << "index " << i;
    fendleClose(h);
}

// A method-2 code may only name dictionary entries that exist: M = 1 here,
// so code 1 is refused even though the bytes behind the dictionary could be
// read as a second entry, while code 0 reads its entry.
TEST(FendleRead_Table, CodeIndexPastDictionary)
{
    // width 2, M = 1 entry (700, 800), a group of codes 0 and 1, then the
    // pair literal (3000, 4000).
    Bytes code = {0x00, 0x22, 0x00, 0x06, 0x01, 0x00, 0x02, 0xBC, 0x03, 0x20,
                  0x02, 0x04, 0x00, 0x0B, 0xB8, 0x0F, 0xA0};
    FixChecksum(code);
    for (int flags : {0, FENDLE_DECODE_PAGES}) {
        SCOPED_TRACE(flags);
        int count = 0;
        EXPECT_EQ((std::vector<int>{700, 800, -1, -1, 3000, 4000}), Decode(code, flags, &count));
        EXPECT_EQ(6, count);
    }
    // Code 3 of a group at the end: its entry would lie past the code.
    Bytes tail = {0x00, 0x22, 0x00, 0x02, 0x01, 0x00, 0x02, 0xBC, 0x03, 0x20, 0x01, 0x03};
    FixChecksum(tail);
    EXPECT_EQ((std::vector<int>{-1, -1}), Decode(tail, 0));
    // M = 3 announced, one entry stored: the items would start past the code.
    Bytes shortTable = {0x00, 0x12, 0x00, 0x02, 0x03, 0x00, 0x02, 0xBC, 0x03, 0x20};
    FixChecksum(shortTable);
    EXPECT_EQ((std::vector<int>{-1, -1}), Decode(shortTable, 0));
}

// For an odd count the pair methods carry one extra trailing value that is
// never read.
TEST(FendleRead_OddCount, TrailingValueNeverReturned)
{
    for (int method : {FENDLE_METHOD_PAIRS, FENDLE_METHOD_TABLE}) {
        SCOPED_TRACE(method);
        const Bytes code = Compress(method, {9000, 4500, 560}, 0);
        fendleHandle* h = fendleOpen(nullptr, nullptr, 0);
        ASSERT_EQ(3, Attach(h, code, 0));
        EXPECT_EQ(560, fendleRead(h, 2));
        EXPECT_EQ(-1, fendleRead(h, 3));
        fendleClose(h);
    }
}
