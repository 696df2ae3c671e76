/*
 * Creates and frees payloads that travel with posted messages and counts those still alive, so
 * that a leak shows as a count that does not return to zero. Each creating function pairs with the
 * freeing one that uses the matching allocator, and BXFreePayload picks the right way by message
 * number. Device parameter numbers are also mapped to message numbers here.
 */
#include "DataOP/BXMessages.h"
#include <cstdlib>
#include <cstring>

std::atomic<long> BXNoticeRecord::s_live{0};

namespace {
std::atomic<long> g_liveTexts{0};
std::atomic<long> g_liveBlocks{0};
// WM_USER up to here is private to the window class; WM_APP and above belongs to the
// application as a whole, registered messages to the system.
constexpr uint64_t kLastPrivateMessage = 0x7FFF;
}  // namespace

bool BXParameterMessageId(uint32_t parameter, UINT* message) {
    const uint64_t id = uint64_t(WM_BX_DEVICE_PARAMETER_BASE) + parameter;
    // The 64-bit sum cannot wrap. Parameter 6 gives 3040 and is refused, 7 gives 3041 and passes,
    // 992 gives 4026 and is refused.
    if (id <= WM_BX_RSP_2801 || id > kLastPrivateMessage || id == WM_BX_POWER_CONSUMPTION_RSP) return false;
    *message = static_cast<UINT>(id);
    return true;
}

char* BXNewPostedText(const char* text, size_t length, size_t capacity) {
    // The extra byte keeps the copy zero-terminated.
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

unsigned char* BXNewStatusBlock(size_t size) {
    // malloc(0) may return null, so one byte is asked for and null means failure alone.
    unsigned char* block = static_cast<unsigned char*>(malloc(size ? size : 1));
    if (block) ++g_liveBlocks;
    return block;
}

void BXFreeStatusBlock(LPARAM block) {
    if (!block) return;
    free(reinterpret_cast<void*>(block));
    --g_liveBlocks;
}

long BXLiveStatusBlockCount() { return g_liveBlocks; }

void BXFreePayload(UINT message, LPARAM lParam) {
    switch (message) {
    case WM_BX_TEXT_RSP:
    case WM_BX_DB_URL_RSP:
        BXFreePostedText(lParam);
        break;
    case WM_BX_STATUS_CHANGE_NOTICE:
        BXFreeStatusBlock(lParam);
        break;
    case WM_BX_RSP_2803:
    case WM_BX_RSP_2801:
        delete reinterpret_cast<BXNoticeRecord*>(lParam);
        break;
    default:
        break;
    }
}
