#include "DataOP/BXKeyLearning.h"
#include <algorithm>
#include <cstring>

namespace {
// Negative, zero or positive like memcmp, with the shorter text first on a common prefix.
int CompareBytes(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    int c = n ? memcmp(a.data(), b.data(), n) : 0;   // memcmp compares as unsigned char
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
}  // namespace

bool CBXKeyLearning::operator<(const CBXKeyLearning& other) const {
    if (this == &other) return false;
    int c = CompareBytes(m_name, other.m_name);
    if (c != 0) return c < 0;
    if (m_keyNumber != other.m_keyNumber) return m_keyNumber < other.m_keyNumber;
    return CompareBytes(m_keyText, other.m_keyText) < 0;
}
