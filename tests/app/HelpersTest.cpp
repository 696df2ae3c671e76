#include <gtest/gtest.h>
#include <winsock2.h>
#include "app/Helpers.h"
#include "tests/support/TempFolder.h"
#include <windows.h>
#include <string>

// The three text bridges must round-trip and turn empty or broken input into empty text.
TEST(Helpers_Conversions, Utf8AndWide) {
    struct Case { const char* name; const char* utf8; const wchar_t* wide; } cases[] = {
        { "empty", "", L"" },
        { "ascii", "Wall-1", L"Wall-1" },
        { "chinese", "\xE5\xA4\xA7\xE5\x8E\x85", L"\x5927\x5385" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToWString(c.utf8), c.wide);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
        EXPECT_EQ(WStringToUtf8(c.wide), c.utf8);
    }
    EXPECT_EQ(Utf8ToWString(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(WStringToUtf8(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(AnsiToWString(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(WStringToAnsi(static_cast<const wchar_t*>(nullptr)), "");
}

TEST(Helpers_Conversions, AnsiFollowsSystemCodePage) {
    EXPECT_EQ(AnsiToWString("Pexora"), L"Pexora");
    EXPECT_EQ(WStringToAnsi(L"Pexora"), "Pexora");
}

// The bytes of a non-ASCII character depend on the code page, so each page the client meets
// (Chinese 936 and Western 1252, see GUIDE) has its own pair; any other page says so.
TEST(Helpers_Conversions, AnsiNonAsciiInSystemCodePage) {
    struct Case { UINT codePage; const char* ansi; const wchar_t* wide; } cases[] = {
        { 936, "\xB4\xF3", L"\x5927" },
        { 1252, "\xE9", L"\x00E9" },
    };
    const UINT acp = ::GetACP();
    for (const Case& c : cases) {
        if (c.codePage != acp) continue;
        EXPECT_EQ(AnsiToWString(c.ansi), c.wide);
        EXPECT_EQ(WStringToAnsi(c.wide), c.ansi);
        return;
    }
    GTEST_SKIP() << "no non-ASCII sample for ANSI code page " << acp;
}

// Invalid UTF-8 must not produce garbage that later looks like a name: each byte that
// starts no valid sequence becomes one replacement character.
TEST(Helpers_Conversions, InvalidUtf8IsReplacedNotCrashing) {
    struct Case { const char* name; const char* utf8; const wchar_t* wide; } cases[] = {
        { "no valid byte", "\xFF\xFE\x80", L"\xFFFD\xFFFD\xFFFD" },
        { "between ASCII", "a\xFFz", L"a\xFFFDz" },
        { "cut sequence", "\xE5\xA4", L"\xFFFD" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToWString(c.utf8), c.wide);
    }
}

TEST(Helpers_IsUtf8Text, Cases) {
    struct Case { const char* name; const char* text; bool expected; } cases[] = {
        { "short", "ab", false },
        { "three ascii", "abc", false },
        { "two-byte only", "\xC3\xA9\xC3\xA9", false },
        { "one three-byte", "\xE5\xA4\xA7", true },
        { "three-byte among ascii", "a\xE5\xA4\xA7z", true },
        { "four-byte", "\xF0\x9F\x98\x80", true },
        { "cut by the end", "ab\xE5\xA4", false },
        { "bad continuation", "\xE5\x41\xA7", false },
        { "five leading ones", "ab\xF8\x80\x80\x80", false },
        { "empty", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsUtf8Text(c.text), c.expected);
    }
    EXPECT_FALSE(IsUtf8Text(nullptr));
}

// Folders are created level by level, and only up to the last backslash. Each run starts
// from a fresh folder, so a level left by an earlier run cannot pass for a created one.
TEST(Helpers_MakeDirPath, CreatesLevelsUpToLastBackslash) {
    apptest::TempFolder tmp(L"mkdir");
    std::string base = WStringToAnsi(tmp.Path());
    ASSERT_EQ(AnsiToWString(base), tmp.Path()) << "the temporary folder must be ANSI text";

    MakeDirPath((base + "a\\b\\").c_str());
    EXPECT_EQ(FileExists(AnsiToWString(base + "a\\b").c_str()), 1);
    MakeDirPath((base + "c\\d").c_str());
    EXPECT_EQ(FileExists(AnsiToWString(base + "c").c_str()), 1);
    EXPECT_EQ(FileExists(AnsiToWString(base + "c\\d").c_str()), 0);
}

// A data folder whose path the ANSI code page cannot express still gets made.
TEST(Helpers_MakeDirPathW, HandlesCharactersOutsideAnsiCodePage) {
    apptest::TempFolder tmp(L"mkdir-wide");
    std::wstring path = tmp / L"halvane-\x0416\x5927\x05D0\\Pexora\\";
    ASSERT_EQ(FileExists(path.substr(0, path.size() - 1).c_str()), 0);
    MakeDirPathW(path.c_str());
    EXPECT_EQ(FileExists(path.substr(0, path.size() - 1).c_str()), 1);
}

TEST(Helpers_GetModuleDir, EndsWithBackslashOfExeFolder) {
    std::string dir = GetModuleDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '\\');
    std::wstring wdir = GetModuleDirW();
    EXPECT_EQ(wdir.back(), L'\\');
    EXPECT_EQ(FileExists((wdir + L"app_foundation_tests.exe").c_str()), 1);
}

TEST(Helpers_ParseFtpUrl, AcceptedAndRefusedForms) {
    struct Case {
        const char* name; const char* url; int ok;
        const char* user; const char* password; const char* host; int port; const char* path;
    } cases[] = {
        { "all five", "ftp://admin:secret@10.0.0.5:2121/db/WQTD.db", 1, "admin", "secret", "10.0.0.5", 2121, "/db/WQTD.db" },
        { "host port path", "ftp://10.0.0.5:21/WQTD.db", 1, "", "", "10.0.0.5", 21, "/WQTD.db" },
        { "user host path", "ftp://u:p@host/WQTD.db", 1, "u", "p", "host", 21, "/WQTD.db" },
        { "host path", "ftp://host/dir/WQTD.db", 1, "", "", "host", 21, "/dir/WQTD.db" },
        { "capital scheme", "FTP://host/a", 1, "", "", "host", 21, "/a" },
        { "path ends at space", "ftp://host/a b", 1, "", "", "host", 21, "/a" },
        { "other scheme", "http://host/a", 0, "", "", "", 0, "" },
        { "host only", "ftp://host", 0, "", "", "", 0, "" },
        { "empty", "", 0, "", "", "", 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpUrlParts p;
        ASSERT_EQ(ParseFtpUrl(c.url, &p), c.ok);
        if (!c.ok) continue;
        EXPECT_STREQ(p.user, c.user);
        EXPECT_STREQ(p.password, c.password);
        EXPECT_STREQ(p.host, c.host);
        EXPECT_EQ(p.port, c.port);
        EXPECT_STREQ(p.path, c.path);
    }
}

// Fields come from the peer: one that would not fit in its 259 characters must make the
// address fail instead of overflowing.
TEST(Helpers_ParseFtpUrl, OverlongFieldsFail) {
    FtpUrlParts p;
    std::string longHost(300, 'h');
    EXPECT_EQ(ParseFtpUrl(("ftp://" + longHost + "/a").c_str(), &p), 0);
    std::string longPath = "/" + std::string(300, 'p');
    EXPECT_EQ(ParseFtpUrl(("ftp://host" + longPath).c_str(), &p), 0);
    std::string fits(259, 'h');
    EXPECT_EQ(ParseFtpUrl(("ftp://" + fits + "/a").c_str(), &p), 1);
    EXPECT_EQ(strlen(p.host), 259u);
}
