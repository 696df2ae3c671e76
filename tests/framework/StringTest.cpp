/*
 * Checks the CString and CStringA text classes through their results: formatted output, searching
 * and cutting, replacing and tokenizing, and direct writes through GetBuffer. Each test builds its
 * own strings, so none depends on another.
 */
#include <gtest/gtest.h>
#include "framework/String.h"

// Wide Format follows the platform's wide printf: %s takes a wide text.
TEST(CString_Format, WideAndNarrow) {
    CString w;
    w.Format(L"%s-%d", L"Wall", 3);
    EXPECT_EQ(w, L"Wall-3");
    CStringA a;
    a.Format("%s %04d", "log", 7);
    EXPECT_EQ(a, "log 0007");
    CString big;
    big.Format(L"%s", std::wstring(5000, L'x').c_str());
    EXPECT_EQ(big.GetLength(), 5000);
}

TEST(CString_Edit, FindMidReplaceTokenize) {
    CString s(L"Hall-2x2-Main");
    EXPECT_EQ(s.Find(L'-'), 4);
    EXPECT_EQ(s.Find(L"-", 5), 8);
    EXPECT_EQ(s.Left(4), L"Hall");
    EXPECT_EQ(s.Mid(5), L"2x2-Main");
    EXPECT_EQ(s.Mid(5, 3), L"2x2");
    EXPECT_EQ(s.Mid(50), L"");
    EXPECT_EQ(s.Right(4), L"Main");
    EXPECT_EQ(s.ReverseFind(L'-'), 8);
    CString r(L"a,b,,c,");
    EXPECT_EQ(r.Replace(L",", L";"), 4);
    EXPECT_EQ(r, L"a;b;;c;");
    int pos = 0;
    std::vector<CString> tokens;
    // Tokenize moves pos along and sets it below zero once no token is left, so the loop condition
    // drops that last result. The empty field in "a;b;;c;" yields no token, which leaves a, b and
    // c.
    for (CString t = r.Tokenize(L";", pos); pos >= 0; t = r.Tokenize(L";", pos)) tokens.push_back(t);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[2], L"c");
    CString t(L"  x y \r\n");
    EXPECT_EQ(t.Trim(), L"x y");
}

TEST(CString_Buffer, GetAndReleaseBuffer) {
    CString s(L"abc");
    wchar_t* b = s.GetBuffer(10);
    wcscpy(b, L"longer");
    s.ReleaseBuffer();
    EXPECT_EQ(s, L"longer");
    b = s.GetBuffer(0);
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, L"lo");
}
