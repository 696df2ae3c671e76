#include "preview/StreamPlayer.h"
#include <gtest/gtest.h>
#include <string>

namespace {

struct Case {
    const char* name;
    std::string block;
    int expected;            // kPartNone, kPartFound, kPartIncomplete
    long long length;        // when found
    int headerLength;        // when found
};

const std::string kPartHeader = "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: 1234\r\n\r\n";

// What the download thread relies on in a transmitter's stream: the length line somewhere
// in the part header and the JPEG bytes right behind the header's blank line; every other
// header line is skipped, wherever it stands.
TEST(ParseContentLength, Table) {
    const Case cases[] = {
        { "typical_part", kPartHeader + "\xFF\xD8", kPartFound, 1234, static_cast<int>(kPartHeader.size()) },
        { "length_line_only", "Content-Length: 7\r\n\r\n", kPartFound, 7, 21 },
        // Field names are case-insensitive; one common writer sends "Content-length".
        { "lower_case_name", "content-length: 99\r\n\r\n", kPartFound, 99, 22 },
        { "mixed_case_name", "CONTENT-LENGTH: 99\r\n\r\n", kPartFound, 99, 22 },
        { "no_blank_after_colon", "Content-Length:42\r\n\r\n", kPartFound, 42, 21 },
        { "blanks_and_sign", "Content-Length:   +42\r\n\r\n", kPartFound, 42, 25 },
        { "negative", "Content-Length: -5\r\n\r\n", kPartFound, -5, 22 },
        { "empty_value", "Content-Length: \r\n\r\n", kPartFound, 0, 20 },
        { "not_a_number", "Content-Length: abc\r\n\r\n", kPartFound, 0, 23 },
        // Far beyond 32 bits: kept in 64 bits, and saturated rather than wrapped.
        { "beyond_32_bits", "Content-Length: 4294967297\r\n\r\n", kPartFound, 4294967297LL, 30 },
        { "saturates", "Content-Length: 99999999999999999999999\r\n\r\n", kPartFound, 0x7FFFFFFFFFFFFFFFLL, 43 },
        // Transmitters differ in the order of their header lines: the part starts behind
        // the blank line, not four bytes past the length's CR.
        { "length_first", "Content-Length: 5\r\nContent-Type: image/jpeg\r\n\r\n\xFF\xD8", kPartFound, 5, 47 },
        { "length_in_the_middle", "--frame\r\nContent-Length: 5\r\nContent-Type: image/jpeg\r\n\r\n", kPartFound, 5, 56 },
        { "length_last", "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: 5\r\n\r\n", kPartFound, 5, 56 },
        { "extra_lines_after_length",
          "--frame\r\nContent-Length: 5\r\nX-Timestamp: 1718000000.123\r\nX-Frame: 7\r\n\r\n", kPartFound, 5, 71 },
        // Only the first blank line ends the header; one further on belongs to the data.
        { "first_blank_line_ends", "Content-Length: 5\r\nX-Y: 1\r\n\r\nab\r\n\r\n", kPartFound, 5, 29 },
        { "blank_line_after_extra_lines_cut", "Content-Length: 5\r\nX-Y: 1\r\n", kPartIncomplete, 0, 0 },
        // A zero byte before the blank line: no header of a part.
        { "zero_before_blank_line", std::string("Content-Length: 5\r\nX\x00\r\n\r\n", 25), kPartNone, 0, 0 },
        { "no_part", "--frame\r\nContent-Type: image/jpeg\r\n", kPartNone, 0, 0 },
        { "no_c_at_all", "xxxxxxxxxxxxxxxxxxxxxxxxxxx", kPartNone, 0, 0 },
        // The search is text: a zero byte before the header hides it.
        { "zero_before_header", std::string("\xFF\xD8\x00junk", 7) + "Content-Length: 5\r\n\r\n", kPartNone, 0, 0 },
        { "zero_in_value", std::string("Content-Length: 5\x00\r\n\r\n", 21), kPartNone, 0, 0 },
        // Cut by the end of what has arrived: more bytes are needed, nothing is dropped.
        { "name_cut", "--frame\r\nContent-Le", kPartIncomplete, 0, 0 },
        { "one_letter", "\r\nC", kPartIncomplete, 0, 0 },
        { "value_cut", "Content-Length: 12", kPartIncomplete, 0, 0 },
        { "blank_line_cut", "Content-Length: 12\r\n\r", kPartIncomplete, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long long length = -999;
        int header = -999;
        int r = ParseContentLength(c.block.data(), static_cast<int>(c.block.size()), &length, &header);
        EXPECT_EQ(r, c.expected);
        if (c.expected == kPartFound) {
            EXPECT_EQ(length, c.length);
            EXPECT_EQ(header, c.headerLength);
        }
    }
    EXPECT_EQ(ParseContentLength(nullptr, 10, nullptr, nullptr), kPartNone);
    EXPECT_EQ(ParseContentLength("C", 0, nullptr, nullptr), kPartNone);
}

// The search never reads past the bytes it was given: a block cut right after the name's
// first letters is incomplete even when the memory behind it would complete the header.
TEST(ParseContentLength, StaysInsideTheBlock) {
    const std::string memory = "xxContent-Length: 10\r\n\r\n";
    long long length = 0;
    int header = 0;
    EXPECT_EQ(ParseContentLength(memory.data(), 9, &length, &header), kPartIncomplete);
    EXPECT_EQ(ParseContentLength(memory.data(), 23, &length, &header), kPartIncomplete);
    EXPECT_EQ(ParseContentLength(memory.data(), 24, &length, &header), kPartFound);
    EXPECT_EQ(length, 10);
    EXPECT_EQ(header, 24);
}

}  // namespace
