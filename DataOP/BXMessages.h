#pragma once
// Window messages of the binary protocol client and the payloads that travel with them.
// A payload changes owner with a successful post: the receiver frees it on every path
// (texts with BXFreePostedText, the status block with BXFreeStatusBlock, notice records
// with delete, or any of them with BXFreePayload); when the post fails the sender frees it
// at once. DrainPostedTexts (DataOP/PostText.h) frees those still waiting for a window.
#include <windows.h>
#include <atomic>
#include <cstdint>
#include <string>

constexpr UINT WM_BX_LOGIN_RSP = 3025;                  // wParam: login result
constexpr UINT WM_BX_TEXT_RSP = 3026;                   // lParam: posted text or null
constexpr UINT WM_BX_DB_URL_RSP = 3027;                 // lParam: posted "ftp://" text
constexpr UINT WM_BX_RSP_2008 = 3028;                   // wParam: header word 4, lParam 1
constexpr UINT WM_BX_STATUS_QUERY_RSP = 3029;           // wParam: device type, lParam: status value
constexpr UINT WM_BX_KEY_LEARNING_RSP = 3030;           // wParam: result, 0 or 0xFFFFFFFF
constexpr UINT WM_BX_STATUS_CHANGE_NOTICE = 3032;       // wParam: device type, lParam: malloc block
constexpr UINT WM_BX_DEVICE_PARAMETER_SET_RSP = 3033;   // wParam: result
constexpr UINT WM_BX_DEVICE_PARAMETER_BASE = 3034;      // + parameter number; wParam: device handle, lParam: value
constexpr UINT WM_BX_VARIABLE_VALUE_RSP = 3035;         // wParam: variable number, lParam: result
constexpr UINT WM_BX_RSP_211E = 3036;                   // wParam: number, lParam: result
constexpr UINT WM_BX_STATE_RSP = 3037;                  // wParam: result (1 when not recognised), lParam: kind 0-4
constexpr UINT WM_BX_RSP_2803 = 3039;                   // lParam: BXNoticeRecord*
constexpr UINT WM_BX_RSP_2801 = 3040;                   // lParam: BXNoticeRecord*
constexpr UINT WM_BX_POWER_CONSUMPTION_RSP = 4026;      // wParam: device type, lParam: value

// The message for parameter number p of a device parameter reply, or false when 3034 + p
// would wrap, leave the private message range or land on one of the client's own
// messages (3025-3040, 4026): several of those carry pointers that the receiver frees,
// so a peer must never be able to choose them.
bool BXParameterMessageId(uint32_t parameter, UINT* message);

// Payload of WM_BX_RSP_2801 and WM_BX_RSP_2803; the receiver deletes it.
struct BXNoticeRecord {
    BXNoticeRecord() { ++s_live; }
    ~BXNoticeRecord() { --s_live; }
    BXNoticeRecord(const BXNoticeRecord&) = delete;
    BXNoticeRecord& operator=(const BXNoticeRecord&) = delete;

    std::string text1;
    uint32_t number1 = 0;
    uint32_t number2 = 0;
    uint32_t number3 = 0;
    std::string text2;

    // Records made and not yet deleted, for tests and diagnostics.
    static long LiveCount() { return s_live; }

private:
    static std::atomic<long> s_live;
};

// A new[] text of capacity bytes (at least length + 1), zero-filled, holding the first
// length bytes of text. Freed with BXFreePostedText, which is delete[].
char* BXNewPostedText(const char* text, size_t length, size_t capacity);
void BXFreePostedText(LPARAM text);
// Texts made and not yet freed, for tests and diagnostics.
long BXLivePostedTextCount();

// The status-change block: a C runtime allocation of size bytes (null when it failed),
// freed with BXFreeStatusBlock, which is free().
unsigned char* BXNewStatusBlock(size_t size);
void BXFreeStatusBlock(LPARAM block);
// Blocks made and not yet freed, for tests and diagnostics.
long BXLiveStatusBlockCount();

// Frees the payload of a message that carries one (3026, 3027, 3032, 3039, 3040) the way
// its kind was made; a null payload and any other message are left alone. For receivers
// that have no use for a payload, and for the drain.
void BXFreePayload(UINT message, LPARAM lParam);
