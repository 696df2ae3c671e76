#include "DataOP/BXMessages.h"
#include <cstring>

std::atomic<long> BXNoticeRecord::s_live{0};

namespace {
std::atomic<long> g_liveTexts{0};
// WM_USER up to here is private to the window class; WM_APP and above belongs to the
// application as a whole, registered messages to the system.
constexpr uint64_t kLastPrivateMessage = 0x7FFF;
}  // namespace

bool BXParameterMessageId(uint32_t parameter, UINT* message) {
    const uint64_t id = uint64_t(WM_BX_DEVICE_PARAMETER_BASE) + parameter;
    if (id <= WM_BX_RSP_2801 || id > kLastPrivateMessage || id == WM_BX_POWER_CONSUMPTION_RSP) return false;
    *message = static_cast<UINT>(id);
    return true;
}

char* BXNewPostedText(const char* text, size_t length, size_t capacity) {
    if (capacity < length + 1) capacity = length + 1;
    char* copy = new char[capacity]();
    if (length) memcpy(copy, text, length);
    ++g_liveTexts;
    return copy;
}

void BXFreePostedText(LPARAM text) {
    if (!text) return;
    delete[] reinterpret_cast<char*>(text);
    --g_liveTexts;
}

long BXLivePostedTextCount() { return g_liveTexts; }
