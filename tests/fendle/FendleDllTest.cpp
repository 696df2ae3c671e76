/*
 * Drives the built Windows DLL from outside: for every test the fixture loads the module, and the
 * functions are reached only through pointers from GetProcAddress. One test compares lookups by
 * name with lookups by ordinal, the other runs compress, open, decompress, read and close through
 * a mix of both. GetProcAddress carries no type information, so the function-pointer aliases must
 * be kept in step with the header by hand.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "fendle/fendle.h"

namespace
{

using CompressFn = int (*)(int, void*, int, int, fendleValueFn, void*, int);
using OpenFn = fendleHandle* (*)(void*, void*, unsigned int);
using CloseFn = int (*)(fendleHandle*);
using DecompressFn = int (*)(fendleHandle*, int, const void*, int);
using ReadFn = int (*)(fendleHandle*, int);

struct Export
{
    const char* name;
    int ordinal;
};

const Export kExports[] = {
    {"fendleCompress", FENDLE_ORDINAL_COMPRESS}, {"fendleOpen", FENDLE_ORDINAL_OPEN},
    {"fendleClose", FENDLE_ORDINAL_CLOSE},       {"fendleDecompress", FENDLE_ORDINAL_DECOMPRESS},
    {"fendleRead", FENDLE_ORDINAL_READ},
};

// Loaded at run time as a caller of the shipped DLL would; it lies beside
// the test executable.
class FendleDll : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_module = LoadLibraryA("Fendle.dll");
        ASSERT_NE(nullptr, m_module) << "LoadLibrary failed: " << GetLastError();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the handle can still be
        // null here.
        if (m_module)
            FreeLibrary(m_module);
    }
    FARPROC ByName(const char* name) { return GetProcAddress(m_module, name); }
    FARPROC ByOrdinal(int ordinal)
    {
        // The macro puts the ordinal in the low word of a pointer whose upper bits are zero, which
        // is how GetProcAddress tells it from a name.
        return GetProcAddress(m_module, MAKEINTRESOURCEA(ordinal));
    }

    HMODULE m_module = nullptr;
};

} // namespace

// Callers bind by plain name or by ordinal: both must reach the same five
// functions, and nothing else is exported.
TEST_F(FendleDll, ExportsByNameAndOrdinal)
{
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        FARPROC byName = ByName(e.name);
        // Fatal, because two failed lookups would both be null and compare equal below.
        ASSERT_NE(nullptr, byName);
        EXPECT_EQ(byName, ByOrdinal(e.ordinal));
    }
    EXPECT_EQ(nullptr, ByOrdinal(6));
    EXPECT_EQ(nullptr, ByName("fendleDecodeAll"));
    EXPECT_EQ(nullptr, ByName("mmalloc"));
}

// The worked method-0 example through the bound functions, the ordinals
// used for one half of them.
TEST_F(FendleDll, CompressAndReadThroughTheExports)
{
    auto compress = reinterpret_cast<CompressFn>(ByOrdinal(FENDLE_ORDINAL_COMPRESS));
    auto open = reinterpret_cast<OpenFn>(ByName("fendleOpen"));
    auto close = reinterpret_cast<CloseFn>(ByOrdinal(FENDLE_ORDINAL_CLOSE));
    auto decompress = reinterpret_cast<DecompressFn>(ByName("fendleDecompress"));
    auto read = reinterpret_cast<ReadFn>(ByOrdinal(FENDLE_ORDINAL_READ));
    ASSERT_TRUE(compress && open && close && decompress && read);

    char text[] = "500,1700,500,1700";
    unsigned char code[64];
    const int length = compress(0, code, sizeof(code), 25, nullptr, text, sizeof(text) - 1);
    // 0x01F4 is 500 and 0x06A5 is 1701, each behind a zero byte; the last two bytes hold four
    // one-bit codes, 0x0A read from the lowest bit as 0, 1, 0, 1.
    const std::vector<unsigned char> expected = {0x5C, 0x00, 0x00, 0x04, 0x00, 0x01,
                                                 0xF4, 0x00, 0x06, 0xA5, 0x04, 0x0A};
    ASSERT_EQ(12, length);
    EXPECT_EQ(expected, std::vector<unsigned char>(code, code + length));

    alignas(8) unsigned char buffer[256];
    fendleHandle* h = open(nullptr, buffer, sizeof(buffer));
    ASSERT_EQ(static_cast<void*>(buffer), static_cast<void*>(h));
    ASSERT_EQ(4, decompress(h, FENDLE_DECODE_PAGES, code, length));
    EXPECT_EQ(500, read(h, 0));
    EXPECT_EQ(1701, read(h, 3));
    EXPECT_EQ(-1, read(h, 4));
    EXPECT_EQ(0, close(h));
    EXPECT_EQ(-1, close(nullptr));
}
