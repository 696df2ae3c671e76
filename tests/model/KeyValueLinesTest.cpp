#include <gtest/gtest.h>

#include <map>
#include <string>

#include "model/KeyValueLines.h"

// The "param info" body decides which layout each wall shows; every line
// shape the node (or a broken node) may send is read or skipped here.
TEST(ParseKeyValueLines, LineShapes)
{
    typedef std::map<std::string, std::string> Map;
    struct Case
    {
        const char* name;
        const char* text;
        Map expected;
    };
    const Case cases[] = {
        {"CR LF lines", "WallA Layout1\r\nWallB Layout2\r\n",
         {{"WallA", "Layout1"}, {"WallB", "Layout2"}}},
        {"LF only", "WallA L1\nWallB L2", {{"WallA", "L1"}, {"WallB", "L2"}}},
        {"CR only", "WallA L1\rWallB L2", {{"WallA", "L1"}, {"WallB", "L2"}}},
        {"runs of CR and LF", "\r\n\r\nWallA L1\n\r\r\nWallB L2\r\n\r\n",
         {{"WallA", "L1"}, {"WallB", "L2"}}},
        {"value keeps its blanks", "WallA Big layout  2", {{"WallA", "Big layout  2"}}},
        {"empty value", "WallA \r\n", {{"WallA", ""}}},
        {"no blank", "WallA\r\nWallB L2", {{"WallB", "L2"}}},
        {"leading blank", " WallA L1\r\nWallB L2", {{"WallB", "L2"}}},
        {"tab is no blank", "WallA\tL1", {}},
        {"repeated key keeps the first", "WallA L1\r\nWallA L2", {{"WallA", "L1"}}},
        {"UTF-8 text", "\xe5\xa2\x99 \xe5\xb8\x83\xe5\xb1\x80", {{"\xe5\xa2\x99", "\xe5\xb8\x83\xe5\xb1\x80"}}},
        {"empty text", "", {}},
        {"only line breaks", "\r\n\n\r", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Map map;
        ParseKeyValueLines(c.text, map);
        EXPECT_EQ(c.expected, map);
    }
}

// The store fills its map in place; entries it already holds are not
// overwritten, and a null text is no text.
TEST(ParseKeyValueLines, KeepsExistingEntriesAndIgnoresNull)
{
    std::map<std::string, std::string> map{{"WallA", "Old"}};
    ParseKeyValueLines("WallA New\r\nWallB L2", map);
    ParseKeyValueLines(nullptr, map);
    EXPECT_EQ((std::map<std::string, std::string>{{"WallA", "Old"}, {"WallB", "L2"}}), map);
}
