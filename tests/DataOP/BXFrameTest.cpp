// Frame building and cutting of the binary protocol, and the bounded reader all reply
// handlers share.
#include <gtest/gtest.h>

#include "DataOP/BXFrame.h"
#include "DataOP/BXMessages.h"
#include "DataOP/BXNetClient.h"
#include "DataOP/BeReader.h"
#include "tests/DataOP/BXTestSupport.h"

#include <cctype>

using bxtest::ReadU32;

namespace {

std::string Hex(const std::string& s) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

}  // namespace

// The login with the default texts must match the node's fixed layout byte for byte; only
// the time stamp varies, and the identity tail is a 16-character code of digits and
// capitals that every login repeats.
TEST(BXFrame, Login_DefaultTextsFixedBytes) {
    SYSTEMTIME t = {};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 7;
    t.wHour = 9;
    t.wMinute = 5;
    t.wSecond = 59;
    const std::string frame = BXBuildLogin("quiver", "quiver", t, HALVANE_BX_IDENTITY);
    ASSERT_EQ(77u, frame.size());
    EXPECT_EQ("0000004D" "00001001" "00000001" "00000001" "00000000" "00000000"
              "0000000A" "717569766572" "0000000A" "717569766572",
              Hex(frame.substr(0, 44)));
    EXPECT_EQ("20240307090559GMT", frame.substr(44, 17));
    const std::string tail = frame.substr(61, 16);
    EXPECT_EQ(HALVANE_BX_IDENTITY, tail);
    for (char c : tail) EXPECT_TRUE(isdigit(static_cast<unsigned char>(c)) || isupper(static_cast<unsigned char>(c)));
}

// Texts of other lengths move the stamp and the tail, and the length word follows.
TEST(BXFrame, Login_TextLengthsSetTheLengthWord) {
    SYSTEMTIME t = {};
    t.wYear = 2030;
    t.wMonth = 12;
    t.wDay = 31;
    t.wHour = 23;
    t.wMinute = 59;
    t.wSecond = 1;
    const std::string frame = BXBuildLogin("", "\xE5\xA4\xA7", t, HALVANE_BX_IDENTITY);
    ASSERT_EQ(24u + 4 + 7 + 17 + 16, frame.size());
    EXPECT_EQ(frame.size(), ReadU32(frame, 0));
    EXPECT_EQ(4u, ReadU32(frame, 24));
    EXPECT_EQ(7u, ReadU32(frame, 28));
    EXPECT_EQ("20301231235901GMT", frame.substr(35, 17));
}

// Four empty texts give the smallest wall layout: header, four length words and the number.
TEST(BXFrame, WallLayout_EmptyTextsAre44Bytes) {
    const std::string frame = BXBuildWallLayout("", nullptr, 3, "", "");
    ASSERT_EQ(44u, frame.size());
    EXPECT_EQ("0000002C" "00001128" "00000001" "00000001" "00000000" "00000000"
              "00000004" "00000004" "00000003" "00000004" "00000004",
              Hex(frame));
}

// The fields go out in the order the node reads them: text, text, number, address, layout.
TEST(BXFrame, WallLayout_FieldOrder) {
    const std::string frame = BXBuildWallLayout("W1", "abc", 7, "10.0.0.5", "1_2_3_4_5;");
    ASSERT_EQ(24u + 6 + 7 + 4 + 12 + 14, frame.size());
    EXPECT_EQ(frame.size(), ReadU32(frame, 0));
    EXPECT_EQ(std::string("\0\0\0\x06W1", 6), frame.substr(24, 6));
    EXPECT_EQ(std::string("\0\0\0\x07" "abc", 7), frame.substr(30, 7));
    EXPECT_EQ(7u, ReadU32(frame, 37));
    EXPECT_EQ(std::string("\0\0\0\x0C" "10.0.0.5", 12), frame.substr(41, 12));
    EXPECT_EQ(std::string("\0\0\0\x0E" "1_2_3_4_5;", 14), frame.substr(53, 14));
}

TEST(BXFrame, HeaderOnly_WordsOfARequest) {
    EXPECT_EQ("00000018" "00001003" "00000001" "00000001" "00000000" "00000000", Hex(BXBuildHeaderOnly(0x1003)));
}

// Where the cutting stands for each buffered prefix; the malformed lengths are the ones
// that would otherwise loop (below 24) or wait forever (beyond what the buffer holds).
TEST(BXFrame, CheckFrame_Table) {
    const std::string one = bxtest::FrameBuilder(0x2001).U32(0).Build();   // 28 bytes
    struct Case {
        const char* name;
        std::string bytes;
        size_t capacity;
        BXFrameState state;
        uint32_t length;
    } cases[] = {
        { "nothing", "", 0x1FFFF, BXFrameState::kIncomplete, 0 },
        { "23 bytes", one.substr(0, 23), 0x1FFFF, BXFrameState::kIncomplete, 0 },
        { "header only", bxtest::FrameBuilder(0x2009).Build(), 0x1FFFF, BXFrameState::kComplete, 24 },
        { "one frame less a byte", one.substr(0, 27), 0x1FFFF, BXFrameState::kIncomplete, 0 },
        { "one and a half frames", one + one.substr(0, 14), 0x1FFFF, BXFrameState::kComplete, 28 },
        { "length 0", bxtest::FrameBuilder(0x2001).U32(0).BuildWithLength(0), 0x1FFFF, BXFrameState::kMalformed, 0 },
        { "length 23", bxtest::FrameBuilder(0x2001).U32(0).BuildWithLength(23), 0x1FFFF, BXFrameState::kMalformed, 0 },
        { "length of the whole buffer", bxtest::FrameBuilder(0x2001).BuildWithLength(0x1FFFF), 0x1FFFF,
          BXFrameState::kIncomplete, 0 },
        { "length beyond the buffer", bxtest::FrameBuilder(0x2001).BuildWithLength(0x20000), 0x1FFFF,
          BXFrameState::kMalformed, 0 },
        { "length FFFFFFFF", bxtest::FrameBuilder(0x2001).BuildWithLength(0xFFFFFFFF), 0x1FFFF,
          BXFrameState::kMalformed, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t length = 0;
        EXPECT_EQ(c.state, BXCheckFrame(c.bytes.data(), c.bytes.size(), c.capacity, &length));
        if (c.state == BXFrameState::kComplete) {
            EXPECT_EQ(c.length, length);
        }
    }
}

// The layout text is built whole or refused whole: an entry is never cut, so a wall never
// receives half a window.
TEST(BXFrame, WallLayoutText_FitsOrRefusedWhole) {
    BXWallLayoutText text(2, 1, 4, 1920, 1080);
    EXPECT_TRUE(text.AddWindow("TX-1", 0, 0, 960, 540));
    EXPECT_TRUE(text.AddWindow("\xE5\xA4\xA7", -5, 10, 100, 200));
    EXPECT_STREQ("2_1_4_1920_1080;TX-1_0_0_960_540;\xE5\xA4\xA7_-5_10_100_200;", text.c_str());

    BXWallLayoutText full(1, 0, 0, 10, 10);   // "1_0_0_10_10;" is 12 bytes
    const std::string name(1023 - 12 - 9, 'n');  // + "_0_0_1_1;" leaves exactly the terminator
    EXPECT_TRUE(full.AddWindow(name.c_str(), 0, 0, 1, 1));
    EXPECT_EQ(1023u, full.size());
    EXPECT_FALSE(full.AddWindow("x", 0, 0, 1, 1));
    EXPECT_FALSE(full.Ok());
    EXPECT_STREQ("", full.c_str());
}

// Parameter numbers whose message would collide with the client's own messages (some of
// which carry pointers the receiver frees), wrap, or leave the private range are refused.
TEST(BXFrame, ParameterMessageId_Table) {
    struct Case {
        const char* name;
        uint32_t parameter;
        bool ok;
        UINT id;
    } cases[] = {
        { "p 0 is the base itself", 0, false, 0 },
        { "p 1 lands on 3035", 1, false, 0 },
        { "p 5 lands on 3039 (a record pointer)", 5, false, 0 },
        { "p 6 lands on 3040 (a record pointer)", 6, false, 0 },
        { "p 7 is the first free id", 7, true, 3041 },
        { "p 10", 10, true, 3044 },
        { "p 992 lands on 4026", 992, false, 0 },
        { "p 993", 993, true, 4027 },
        { "last private id", 0x7FFF - 3034, true, 0x7FFF },
        { "first id past the private range", 0x8000 - 3034, false, 0 },
        { "wraps to WM_USER + 100", 0xFFFFFFFFu - 3034 + 1 + 0x464, false, 0 },
        { "largest number", 0xFFFFFFFFu, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UINT id = 0;
        EXPECT_EQ(c.ok, BXParameterMessageId(c.parameter, &id));
        if (c.ok) {
            EXPECT_EQ(c.id, id);
        }
    }
}

// The reader never reads past its bytes, and after one failure every later read fails,
// so a handler that checks once at the end cannot act on a half-read layout.
TEST(BeReader, OverrunFailsAndStaysFailed) {
    const std::string bytes = std::string("\0\0\0\x09" "hello", 9) + std::string("\x01\x02\x03", 3);
    struct Case {
        const char* name;
        std::function<bool(CBeReader&)> read;
        bool ok;
    } cases[] = {
        { "text then three bytes", [](CBeReader& r) { std::string s; uint8_t b; return r.Text(&s) && r.U8(&b) && r.U8(&b) && r.U8(&b); }, true },
        { "text then a word", [](CBeReader& r) { std::string s; uint32_t w; return r.Text(&s) && r.U32(&w); }, false },
        { "bytes to the end exactly", [](CBeReader& r) { std::string s; return r.Bytes(12, &s); }, true },
        { "one byte too many", [](CBeReader& r) { std::string s; return r.Bytes(13, &s); }, false },
        { "seek to the end", [](CBeReader& r) { return r.Seek(12) && r.Left() == 0; }, true },
        { "seek past the end", [](CBeReader& r) { return r.Seek(13); }, false },
        { "huge skip", [](CBeReader& r) { return r.Skip(SIZE_MAX); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBeReader r(bytes.data(), bytes.size());
        EXPECT_EQ(c.ok, c.read(r));
        EXPECT_EQ(c.ok, r.Ok());
        if (!c.ok) {
            uint8_t b = 0;
            EXPECT_FALSE(r.Seek(0) && r.U8(&b));
        }
    }
}

// A text's length word counts its own four bytes: 0 to 3 can never be a text, and a
// length that reaches past the end is an overrun, not a short text.
TEST(BeReader, TextLengthWords) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::string text;
    } cases[] = {
        { "empty text", std::string("\0\0\0\x04", 4), true, "" },
        { "length 0", std::string("\0\0\0\0", 4), false, "" },
        { "length 3", std::string("\0\0\0\x03", 4), false, "" },
        { "length past the end", std::string("\0\0\0\x08" "abc", 7), false, "" },
        { "length FFFFFFFF", std::string("\xFF\xFF\xFF\xFF" "abc", 7), false, "" },
        { "text with a NUL", std::string("\0\0\0\x07" "a\0b", 7), true, std::string("a\0b", 3) },
        { "no length word", std::string("\0\0", 2), false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBeReader r(c.bytes.data(), c.bytes.size());
        std::string text;
        EXPECT_EQ(c.ok, r.Text(&text));
        if (c.ok) {
            EXPECT_EQ(c.text, text);
        }
    }
}
