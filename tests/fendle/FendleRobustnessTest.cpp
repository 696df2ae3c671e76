#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "FendleTestUtil.h"
#include "IrTimings.h"

using fendletest::Bytes;
using fendletest::Compress;
using fendletest::FixChecksum;

namespace
{

// Indexes read per code; walking reads cost grow with the index, so long
// codes are sampled at both ends.
const int kReadSpan = 300;

// Decodes one code through two handles, one with pages in a caller's buffer
// and one walking in a library handle, and checks that both agree and every
// answer is -1, a count or a 16-bit value. Crashes and out-of-bounds reads
// are the sanitizers' (native build) or the process's (Wine) to report.
void CheckCode(const Bytes& code, size_t bufferSize)
{
    std::vector<int64_t> storage(bufferSize / 8 + 1);
    fendleHandle* paged = fendleOpen(nullptr, storage.data(), static_cast<unsigned>(bufferSize));
    fendleHandle* walked = fendleOpen(nullptr, nullptr, 0);
    const int length = static_cast<int>(code.size());
    const int a = fendleDecompress(paged, FENDLE_DECODE_PAGES, code.data(), length);
    const int b = fendleDecompress(walked, 0, code.data(), length);
    ASSERT_EQ(a, b);
    if (a >= 0) {
        ASSERT_GE(code.size(), 4u);
        ASSERT_EQ((code[2] << 8) | code[3], a);
        ASSERT_EQ(a, fendleRead(paged, -1));
        std::vector<int> indexes;
        for (int i = 0; i < std::min(a, kReadSpan); ++i)
            indexes.push_back(i);
        for (int i = std::max(kReadSpan, a - 20); i < a; ++i)
            indexes.push_back(i);
        indexes.push_back(a);
        indexes.push_back(a + 1);
        for (int i : indexes) {
            const int v = fendleRead(paged, i);
            ASSERT_EQ(fendleRead(walked, i), v) << "index " << i;
            ASSERT_GE(v, -1);
            ASSERT_LE(v, 65535);
            if (i >= a) {
                ASSERT_EQ(-1, v);
            }
        }
    }
    fendleClose(paged);
    fendleClose(walked);
}

const size_t kBufferSizes[] = {FENDLE_HANDLE_SIZE, 256, 4096};

} // namespace

// Random byte strings that pass the checksum, with method bytes and counts
// biased towards what the readers branch on.
TEST(FendleDecompress_Robustness, RandomCodes)
{
    std::mt19937 rng(20240607u);
    const uint8_t methodBytes[] = {0x00, 0x01, 0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72,
                                   0x82, 0x92, 0x03, 0x10, 0x11, 0xFF};
    for (int iteration = 0; iteration < 6000; ++iteration) {
        Bytes code(1 + rng() % 160);
        for (uint8_t& byte : code)
            byte = static_cast<uint8_t>(rng());
        if (code.size() > 1 && rng() % 4 != 0)
            code[1] = methodBytes[rng() % sizeof(methodBytes)];
        if (code.size() > 3 && rng() % 4 != 0) {
            code[2] = 0;
            code[3] = static_cast<uint8_t>(rng());
        }
        for (size_t i = 4; i < code.size(); ++i) {
            if (rng() % 3 == 0)
                code[i] = 0; // literals and small dictionaries
        }
        FixChecksum(code);
        SCOPED_TRACE("iteration " + std::to_string(iteration));
        CheckCode(code, kBufferSizes[iteration % 3]);
        if (HasFatalFailure())
            return;
    }
}

// Valid codes of every method with a few bytes changed, cut short or
// extended, and the checksum made right again.
TEST(FendleDecompress_Robustness, MutatedCodes)
{
    std::mt19937 rng(777u);
    std::vector<std::vector<int>> inputs;
    for (const irtest::NamedTiming& t : irtest::RealisticTimings())
        inputs.push_back(t.values);
    std::vector<int> random(1024);
    for (int& v : random)
        v = static_cast<int>(rng() % 4) * 1000 + static_cast<int>(rng() % 50);
    inputs.push_back(random);

    int base = 0;
    for (const std::vector<int>& values : inputs) {
        for (int method : {FENDLE_METHOD_SINGLES, FENDLE_METHOD_PAIRS, FENDLE_METHOD_TABLE}) {
            const Bytes good = Compress(method, values, 25);
            ASSERT_FALSE(good.empty());
            for (int iteration = 0; iteration < 250; ++iteration) {
                Bytes code = good;
                switch (rng() % 5) {
                case 0: // a few flipped bits
                    for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n; ++k)
                        code[rng() % code.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
                    break;
                case 1: // one byte anything
                    code[1 + rng() % (code.size() - 1)] = static_cast<uint8_t>(rng());
                    break;
                case 2: // cut short
                    code.resize(1 + rng() % code.size());
                    break;
                case 3: // a byte inserted
                    code.insert(code.begin() + 1 + static_cast<long>(rng() % (code.size() - 1)),
                                static_cast<uint8_t>(rng()));
                    break;
                default: // another method or width on the same body
                    code[1] = static_cast<uint8_t>(rng());
                    break;
                }
                FixChecksum(code);
                SCOPED_TRACE("base " + std::to_string(base) + " iteration " +
                             std::to_string(iteration));
                CheckCode(code, kBufferSizes[iteration % 3]);
                if (HasFatalFailure())
                    return;
            }
            ++base;
        }
    }
}
