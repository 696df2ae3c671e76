// Helpers shared by the Fendle tests: compress a vector, decode a code into a
// vector, rebuild a checksum after editing a code.
#pragma once

#include <cstdint>
#include <vector>

#include "fendle/fendle.h"

namespace fendletest
{

using Bytes = std::vector<uint8_t>;

// Value source over a vector; counts how often the library asked.
struct VectorSource
{
    const std::vector<int>* values = nullptr;
    size_t next = 0;
    int calls = 0;
};

inline int NextValue(void* user, int /*count*/)
{
    auto* source = static_cast<VectorSource*>(user);
    ++source->calls;
    if (source->next >= source->values->size())
        return -1;
    return (*source->values)[source->next++];
}

// The code, or an empty vector when fendleCompress fails; *result receives
// its return value.
inline Bytes Compress(int method, const std::vector<int>& values, int tolerance,
                      int outsize = FENDLE_CODE_BOUND, int* result = nullptr)
{
    VectorSource source;
    source.values = &values;
    Bytes out(static_cast<size_t>(outsize > 0 ? outsize : 1));
    const int length = fendleCompress(method, out.data(), outsize, tolerance, NextValue, &source,
                                      0);
    if (result)
        *result = length;
    if (length < 0)
        return Bytes();
    out.resize(static_cast<size_t>(length));
    return out;
}

inline void FixChecksum(Bytes& code)
{
    if (code.empty())
        return;
    uint8_t x = 0;
    for (size_t i = 1; i < code.size(); ++i)
        x ^= code[i];
    code[0] = x;
}

// All values of a code through a library-owned handle (fendleRead of every
// index); an empty vector with *count -1 when decompression fails.
inline std::vector<int> Decode(const Bytes& code, int flags, int* count = nullptr)
{
    std::vector<int> values;
    fendleHandle* handle = fendleOpen(nullptr, nullptr, 0);
    const int n = fendleDecompress(handle, flags, code.data(), static_cast<int>(code.size()));
    if (count)
        *count = n;
    for (int i = 0; i < n; ++i)
        values.push_back(fendleRead(handle, i));
    fendleClose(handle);
    return values;
}

} // namespace fendletest
