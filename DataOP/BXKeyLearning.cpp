#include "DataOP/BXKeyLearning.h"
#include <algorithm>
#include <cstring>

std::string CBXKeyLearning::OrderBytes() const {
    std::string bytes;
    bytes.reserve(m_name.size() + 1 + m_keyText.size());
    bytes += m_name;
    bytes += static_cast<char>(m_keyNumber);
    bytes += m_keyText;
    return bytes;
}

bool CBXKeyLearning::operator<(const CBXKeyLearning& other) const {
    if (this == &other) return false;
    const std::string a = OrderBytes();
    const std::string b = other.OrderBytes();
    const size_t n = std::min(a.size(), b.size());
    const int c = n ? memcmp(a.data(), b.data(), n) : 0;   // memcmp compares as unsigned char
    if (c != 0) return c < 0;
    return a.size() < b.size();
}
