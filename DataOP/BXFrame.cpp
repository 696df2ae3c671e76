/*
 * Turns numbers and texts into the wire form of request frames, reads a frame's header back and
 * decides whether buffered bytes hold a whole frame. The length word comes first, so the builders
 * work out the total before they append the fields in wire order. A builder's sum and its list of
 * appended fields must therefore change together. The wall layout text is collected piece by piece
 * in a fixed buffer before it goes into a frame as an ordinary text.
 */
#include "DataOP/BXFrame.h"
#include "DataOP/BeReader.h"
#include <cstdio>
#include <cstring>

BXFrameHeader BXReadHeader(const char* data) {
    BXFrameHeader h;
    CBeReader r(data, kBXHeaderSize);
    r.U32(&h.length);
    r.U32(&h.msgId);
    r.U32(&h.word2);
    r.U32(&h.word3);
    r.U32(&h.word4);
    r.U32(&h.word5);
    return h;
}

void BXPutU32(std::string* out, uint32_t value) {
    // Shifting puts the high byte first whatever the host's byte order: 0x1128 becomes 00 00 11
    // 28.
    char b[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    out->append(b, 4);
}

void BXPutHeader(std::string* out, uint32_t length, uint32_t msgId) {
    BXPutU32(out, length);
    BXPutU32(out, msgId);
    BXPutU32(out, 1);
    BXPutU32(out, 1);
    BXPutU32(out, 0);
    BXPutU32(out, 0);
}

void BXTextField::Serialize(std::string* out) const {
    BXPutU32(out, Length());
    out->append(m_text);
}

BXFrameState BXCheckFrame(const char* data, size_t count, size_t capacity, uint32_t* length) {
    if (count < kBXHeaderSize) return BXFrameState::kIncomplete;
    uint32_t len = BXReadHeader(data).length;
    // Below the header a frame could never be consumed; above the capacity it could never
    // complete, and the link would wait for it forever.
    if (len < kBXHeaderSize || len > capacity) return BXFrameState::kMalformed;
    if (count < len) return BXFrameState::kIncomplete;
    *length = len;
    return BXFrameState::kComplete;
}

std::string BXBuildHeaderOnly(uint32_t msgId) {
    std::string out;
    BXPutHeader(&out, kBXHeaderSize, msgId);
    return out;
}

std::string BXBuildLogin(const std::string& text1, const std::string& text2, const SYSTEMTIME& t,
                         const char* identity16) {
    BXTextField f1, f2;
    f1.Set(text1);
    f2.Set(text2);
    char stamp[18];
    // The remainders hold each number to its width (month 3 becomes 03), so the text is 14 digits
    // and GMT, 17 characters that just fill stamp with the terminator.
    snprintf(stamp, sizeof(stamp), "%04d%02d%02d%02d%02d%02dGMT", t.wYear % 10000, t.wMonth % 100, t.wDay % 100,
             t.wHour % 100, t.wMinute % 100, t.wSecond % 100);
    std::string out;
    // 17 and 16 are the stamp and the identity. Texts ab and c give 6 + 5 + 24 + 17 + 16 = 68.
    BXPutHeader(&out, f1.Length() + f2.Length() + kBXHeaderSize + 17 + 16, 0x1001);
    f1.Serialize(&out);
    f2.Serialize(&out);
    out.append(stamp, 17);
    char identity[16];
    // An identity shorter than 16 bytes is filled up with the character 0, and one of 16 needs no
    // terminator.
    memset(identity, '0', sizeof(identity));
    memcpy(identity, identity16, strnlen(identity16, sizeof(identity)));
    out.append(identity, 16);
    return out;
}

std::string BXBuildWallLayout(const char* text1, const char* text2, int32_t number, const char* localAddress,
                              const char* layout) {
    BXTextField f1, f2, f3, f4;
    f1.Set(text1);
    f2.Set(text2);
    f3.Set(localAddress);
    f4.Set(layout);
    std::string out;
    // 28 is the 24-byte header and the four bytes of number.
    BXPutHeader(&out, f1.Length() + f2.Length() + f3.Length() + f4.Length() + 28, 0x1128);
    f1.Serialize(&out);
    f2.Serialize(&out);
    BXPutU32(&out, static_cast<uint32_t>(number));
    f3.Serialize(&out);
    f4.Serialize(&out);
    return out;
}

BXWallLayoutText::BXWallLayoutText(int wallNumber, int layout1, int layout2, int width, int height) {
    m_text[0] = 0;
    char piece[kCapacity];
    int n = snprintf(piece, sizeof(piece), "%d_%d_%d_%d_%d;", wallNumber, layout1, layout2, width, height);
    Append(piece, n);
}

bool BXWallLayoutText::AddWindow(const char* sourceNameUtf8, int left, int top, int width, int height) {
    if (!m_ok) return false;
    char piece[kCapacity];
    int n = snprintf(piece, sizeof(piece), "%s_%d_%d_%d_%d;", sourceNameUtf8 ? sourceNameUtf8 : "", left, top,
                     width, height);
    return Append(piece, n);
}

bool BXWallLayoutText::Append(const char* piece, int n) {
    // snprintf reports the length it wanted, so a piece cut by its own buffer is caught too.
    if (n < 0 || static_cast<size_t>(n) >= kCapacity || m_len + static_cast<size_t>(n) >= kCapacity) {
        // A refusal is final: AddWindow checks m_ok first, so a later, shorter item cannot slip in
        // after a missing one.
        m_ok = false;
        m_len = 0;
        m_text[0] = 0;
        return false;
    }
    memcpy(m_text + m_len, piece, static_cast<size_t>(n));
    m_len += static_cast<size_t>(n);
    m_text[m_len] = 0;
    return true;
}
