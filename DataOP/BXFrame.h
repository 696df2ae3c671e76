#pragma once
// Frames of the node's binary protocol: a header of six big-endian 32-bit words (total
// length, message id, then 1, 1, 0, 0 in requests) and a body of big-endian words and
// length-prefixed texts. Pure functions over bytes; any thread.
#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t kBXHeaderSize = 24;

struct BXFrameHeader {
    uint32_t length = 0;
    uint32_t msgId = 0;
    uint32_t word2 = 0;
    uint32_t word3 = 0;
    uint32_t word4 = 0;
    uint32_t word5 = 0;
};

// Reads the header at the start of at least kBXHeaderSize bytes.
BXFrameHeader BXReadHeader(const char* data);
void BXPutU32(std::string* out, uint32_t value);
void BXPutHeader(std::string* out, uint32_t length, uint32_t msgId);

// A text as it travels: a length word that counts its own four bytes, then the bytes
// without a terminator. An absent text is the length word 4 alone.
class BXTextField {
public:
    void Set(const char* text) { m_text = text ? text : ""; }
    void Set(const std::string& text) { m_text = text; }
    uint32_t Length() const { return static_cast<uint32_t>(m_text.size() + 4); }
    void Serialize(std::string* out) const;

private:
    std::string m_text;
};

// Where the buffered bytes stand: no whole frame yet, a whole frame of *length bytes at
// the start, or a header whose length can never be a frame here (below the header size,
// or more than the buffer can ever hold).
enum class BXFrameState { kIncomplete, kComplete, kMalformed };
BXFrameState BXCheckFrame(const char* data, size_t count, size_t capacity, uint32_t* length);

std::string BXBuildHeaderOnly(uint32_t msgId);
// The login request: both texts (UTF-8), the 17-byte local time stamp and the 16-byte
// identity field of this client.
std::string BXBuildLogin(const std::string& text1, const std::string& text2, const SYSTEMTIME& localTime,
                         const char* identity16);
std::string BXBuildWallLayout(const char* text1, const char* text2, int32_t number, const char* localAddress,
                              const char* layout);

// The wall layout text: one "%d_%d_%d_%d_%d;" head and one "%s_%d_%d_%d_%d;" item per
// dropped preview, all within 1024 bytes with the terminator. An item that does not fit
// refuses the whole text (Ok() false): a layout missing some windows would be wrong on
// the wall, so it is not sent at all. UI thread of the wall view.
class BXWallLayoutText {
public:
    static const size_t kCapacity = 1024;
    BXWallLayoutText(int wallNumber, int layout1, int layout2, int width, int height);
    bool AddWindow(const char* sourceNameUtf8, int left, int top, int width, int height);
    bool Ok() const { return m_ok; }
    // Empty once refused.
    const char* c_str() const { return m_ok ? m_text : ""; }
    size_t size() const { return m_ok ? m_len : 0; }

private:
    bool Append(const char* piece, int n);
    char m_text[kCapacity];
    size_t m_len = 0;
    bool m_ok = true;
};
