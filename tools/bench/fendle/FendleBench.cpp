// Compressed sizes and speed of the three methods on realistic timing lists.
// Prints one line per list and method: values, code bytes, bytes per value,
// and the mean time of one compression and of one full decode (decompress
// into pages and read every value).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "IrTimings.h"
#include "fendle/fendle.h"

namespace
{

// Read position over a list the caller owns. The list must outlive the compression, because only a
// pointer to it is kept.
struct Source
{
    const std::vector<int>* values;
    size_t next;
};

// Hands fendleCompress one value per call through the user pointer. Past the end it returns -1 and
// leaves next where it is, so further calls give -1 again. The second argument is ignored.
int Next(void* user, int)
{
    auto* s = static_cast<Source*>(user);
    return s->next < s->values->size() ? (*s->values)[s->next++] : -1;
}

// Starts a fresh Source on each call, so repeated calls compress the same list from its first
// value. The out buffer must hold FENDLE_CODE_BOUND bytes, since that is the capacity passed on. A
// negative result means no code was produced.
int CompressOnce(int method, const std::vector<int>& values, int tolerance, unsigned char* out)
{
    Source source = {&values, 0};
    return fendleCompress(method, out, FENDLE_CODE_BOUND, tolerance, Next, &source, 0);
}

// Writes to a volatile must really happen, so the compiler cannot drop the timed work whose
// results end here.
volatile int g_sink;

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int tolerance = 25;
    const char* methods[] = {"singles", "pairs", "table"};
    using Clock = std::chrono::steady_clock;

    std::printf("tolerance %d %%, %d rounds per figure\n", tolerance, rounds);
    std::printf("%-22s %-8s %6s %6s %8s %12s %12s\n", "timing list", "method", "values", "bytes",
                "B/value", "compress us", "decode us");
    // One buffer serves every list and method in turn, so a handle has to be closed before the
    // next one is opened in it.
    alignas(8) unsigned char handleBuffer[FENDLE_HANDLE_SIZE + FENDLE_CODE_BOUND];
    for (const irtest::NamedTiming& t : irtest::RealisticTimings()) {
        for (int method = 0; method < 3; ++method) {
            unsigned char code[FENDLE_CODE_BOUND];
            // This untimed call supplies the length and the code that the decode loop reads. The
            // timed calls below write into the same array from the same input.
            const int length = CompressOnce(method, t.values, tolerance, code);
            if (length < 0) {
                std::printf("%-22s %-8s %6zu %6s\n", t.name.c_str(), methods[method],
                            t.values.size(), "-1");
                continue;
            }

            const Clock::time_point c0 = Clock::now();
            for (int r = 0; r < rounds; ++r)
                g_sink = CompressOnce(method, t.values, tolerance, code);
            const Clock::time_point c1 = Clock::now();

            // Opening and closing stay outside the two clock readings, so the decode figure covers
            // only decompressing and reading.
            fendleHandle* h = fendleOpen(nullptr, handleBuffer, sizeof(handleBuffer));
            const Clock::time_point d0 = Clock::now();
            for (int r = 0; r < rounds; ++r) {
                // The count returned here bounds the reads, and summing them gives the loop a
                // result that depends on each value.
                const int n = fendleDecompress(h, FENDLE_DECODE_PAGES, code, length);
                int sum = 0;
                for (int i = 0; i < n; ++i)
                    sum += fendleRead(h, i);
                g_sink = sum;
            }
            const Clock::time_point d1 = Clock::now();
            fendleClose(h);

            // The whole span is divided by the rounds, which hides the clock's own cost: 2000
            // rounds in 5 ms print as 2.50 us.
            const double compressUs =
                std::chrono::duration<double, std::micro>(c1 - c0).count() / rounds;
            const double decodeUs =
                std::chrono::duration<double, std::micro>(d1 - d0).count() / rounds;
            std::printf("%-22s %-8s %6zu %6d %8.2f %12.2f %12.2f\n", t.name.c_str(),
                        methods[method], t.values.size(), length,
                        static_cast<double>(length) / static_cast<double>(t.values.size()),
                        compressUs, decodeUs);
        }
    }
    return 0;
}
