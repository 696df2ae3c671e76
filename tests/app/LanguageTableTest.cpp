#include <gtest/gtest.h>
#include <windows.h>
#include "app/Helpers.h"
#include "app/IniFile.h"
#include "app/LanguageTable.h"
#include "app/StdioFileEx.h"
#include "tests/support/TempFolder.h"
#include <set>
#include <string>

using apptest::ReadBytes;
using apptest::TempFolder;
using apptest::Utf16Bytes;
using apptest::WriteBytes;

namespace {

// Lines a hand-edited language file may hold; the expected table follows the reader's
// rules: first "=" splits, nothing is trimmed around it, the first line of a key wins.
const wchar_t kSample[] =
    L"; comment line\r\n"
    L"[Text]\r\n"
    L"UI_CONNECT=Connect\r\n"
    L"   UI_SETTING=Settings\r\n"
    L"UI_CANCEL =Cancel\r\n"
    L"UI_VERSION= Version\r\n"
    L"NOTIFY_APPLY_PRESET=Apply %s=now?\r\n"
    L"UI_CONNECT=Second text\r\n"
    L"line without equals sign\r\n"
    L"=starts with equals\r\n"
    L"  ; indented comment=not a pair\r\n"
    L"\r\n"
    L"UI_WARNING=Caf\x00E9\r\n"
    L"LAST=no line end";

const LanguageTable kExpected = {
    { L"UI_CONNECT", L"Connect" },
    { L"UI_SETTING", L"Settings" },
    { L"UI_CANCEL ", L"Cancel" },
    { L"UI_VERSION", L" Version" },
    { L"NOTIFY_APPLY_PRESET", L"Apply %s=now?" },
    { L"UI_WARNING", L"Caf\x00E9" },
    { L"LAST", L"no line end" },
};

LanguageTable LoadTable(const std::wstring& path) {
    CIniFile ini;
    LanguageTable table = { { L"stale", L"entry" } };
    EXPECT_EQ(ini.Load(path), 1);
    ini.ReadPairs(table);
    return table;
}

std::wstring ExeDir() {
    wchar_t buf[MAX_PATH];
    ::GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring p(buf);
    return p.substr(0, p.rfind(L'\\') + 1);
}

}  // namespace

// The same lines saved as UTF-16LE with its mark or in the ANSI code page (CR LF or LF line
// ends) must give the same table.
TEST(LanguageTable_Encodings, SameTableFromEveryEncoding) {
    TempFolder tmp(L"lang-enc");
    std::wstring lf(kSample);
    for (size_t p; (p = lf.find(L"\r\n")) != std::wstring::npos;) lf.erase(p, 1);
    struct Case { const char* name; std::string bytes; } cases[] = {
        { "utf-16le crlf", Utf16Bytes(kSample, true) },
        { "utf-16le lf", Utf16Bytes(lf, true) },
        { "ansi crlf", WStringToAnsi(kSample) },
        { "ansi lf", WStringToAnsi(lf) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(tmp / L"Language_ENG.ini", c.bytes));
        EXPECT_EQ(LoadTable(tmp / L"Language_ENG.ini"), kExpected);
    }
}

// The lookup answers exact keys only; a key stored with a trailing blank is not found
// without it.
TEST(LanguageTable_Lookup, ExactKeysAndEmptyForMissing) {
    LanguageTable t = kExpected;
    EXPECT_EQ(GetLanguageText(t, L"UI_CONNECT"), L"Connect");
    EXPECT_EQ(GetLanguageText(t, L"UI_CANCEL"), L"");
    EXPECT_EQ(GetLanguageText(t, L"UI_CANCEL "), L"Cancel");
    EXPECT_EQ(GetLanguageText(t, L"ui_connect"), L"");
    EXPECT_EQ(t, kExpected);
}

// An ANSI line is read in pieces of 4095 bytes; a UTF-16LE line of any length comes whole.
TEST(LanguageTable_Encodings, LongLines) {
    TempFolder tmp(L"lang-long");
    std::string ansiLine = "LONG=" + std::string(4995, 'a');
    ASSERT_TRUE(WriteBytes(tmp / L"ansi.ini", ansiLine + "\r\nNEXT=x\r\n"));
    CStdioFileEx f;
    ASSERT_TRUE(f.Open((tmp / L"ansi.ini").c_str(), CFile::modeRead | CFile::typeText));
    EXPECT_FALSE(f.IsFileUnicodeText());
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line.GetLength(), 4095);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line.GetLength(), 5000 - 4095);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, L"NEXT=x");
    EXPECT_FALSE(f.ReadString(line));
    f.Close();
    LanguageTable ansi = LoadTable(tmp / L"ansi.ini");
    EXPECT_EQ(ansi[L"LONG"].size(), 4090u);
    EXPECT_EQ(ansi.size(), 2u);   // the rest holds no "=", so only LONG and NEXT

    std::wstring wideLine = L"LONG=" + std::wstring(20000, L'\x5927');
    ASSERT_TRUE(WriteBytes(tmp / L"wide.ini", Utf16Bytes(wideLine + L"\r\nNEXT=x\r\n", true)));
    LanguageTable wide = LoadTable(tmp / L"wide.ini");
    EXPECT_EQ(wide[L"LONG"], std::wstring(20000, L'\x5927'));
    EXPECT_EQ(wide[L"NEXT"], L"x");
}

// A missing file (or the wrong locale's file missing) leaves every text empty without a
// crash, and the English file is never taken in place of the Chinese one.
TEST(LanguageTable_Load, MissingFileLeavesTableAsItWas) {
    TempFolder tmp(L"lang-missing");
    LanguageTable t;
    EXPECT_EQ(LoadLanguageFile(t, tmp.Path(), 1), 1);
    EXPECT_TRUE(t.empty());
    ASSERT_TRUE(WriteBytes(tmp / L"Language_ENG.ini", "UI_CONNECT=Connect\r\n"));
    EXPECT_EQ(LoadLanguageFile(t, tmp.Path(), 2), 1);
    EXPECT_EQ(GetLanguageText(t, L"UI_CONNECT"), L"");
    EXPECT_EQ(LoadLanguageFile(t, tmp.Path(), 7), 1);
    EXPECT_EQ(GetLanguageText(t, L"UI_CONNECT"), L"Connect");
    EXPECT_EQ(LoadLanguageFile(t, tmp / L"nowhere\\", 1), 1);
    EXPECT_EQ(GetLanguageText(t, L"UI_CONNECT"), L"Connect");
}

// The writer: UTF-16LE with one mark at the start, or the code page with "#" for what it
// cannot hold; the reader gets back what was written.
TEST(LanguageTable_StdioFileEx, WriteStringBothForms) {
    TempFolder tmp(L"lang-write");
    {
        CStdioFileEx f;
        ASSERT_TRUE(f.Open((tmp / L"u.ini").c_str(), CFile::modeWrite | CFile::modeCreate | CStdioFileEx::modeWriteUnicode));
        f.WriteString(L"A=\x5927\n");
        f.WriteString(L"B=\x0A0A\r\n");
    }
    EXPECT_EQ(ReadBytes(tmp / L"u.ini"), Utf16Bytes(L"A=\x5927\nB=\x0A0A\r\n", true));
    LanguageTable u = LoadTable(tmp / L"u.ini");
    EXPECT_EQ(u[L"A"], L"\x5927");
    EXPECT_EQ(u[L"B"], L"\x0A0A");
    {
        CStdioFileEx f;
        ASSERT_TRUE(f.Open((tmp / L"a.ini").c_str(), CFile::modeWrite | CFile::modeCreate | CFile::typeBinary));
        f.SetCodePage(1252);
        f.WriteString(L"K=caf\x00E9 \x5927");
    }
    EXPECT_EQ(ReadBytes(tmp / L"a.ini"), "K=caf\xE9 #");
}

// The files that ship beside the program: every key the client looks up has a text in
// both languages, in the encoding the reader expects, and the texts that are formatted
// carry exactly one "%s".
TEST(LanguageTable_ShippedFiles, EveryKeyInBothLanguages) {
    static const wchar_t* const keys[] = {
        L"DISC_CONN_CENTER_DEV_FAIL", L"DISC_SOURCE_LIST", L"DISC_VERSION", L"ERROR", L"ERROR_IP_ERROR", L"NOTIFY",
        L"Notify", L"NOTIFY_APPLY_PRESET", L"NOTIFY_CONN_CENTER_DEV", L"NOTIFY_CONN_CENTER_DEV_FAIL",
        L"NOTIFY_CONN_CENTER_DEV_SUCC", L"NOTIFY_CONN_FAIL_DESC", L"NOTIFY_CONVERT_PRESET", L"NOTIFY_EXIT_MSGBOX",
        L"NOTIFY_PSW_ERROR", L"NOTIFY_PSW_NO_SAME", L"NOTIFY_PSW_SAVE", L"NOTIFY_PSW_SAVE_FAIL",
        L"NOTIFY_SAVE_BEFORE_SAVE_PRESET",
        L"NOTIFY_SCREEN_RESOLUTION_MISMATCH", L"NOTIFY_TURN_OFF_ALL_DSP", L"NOTIFY_TURN_OFF_GROUP_DSP",
        L"NOTIFY_TURN_ON_ALL_DSP", L"NOTIFY_TURN_ON_GROUP_DSP", L"UI_BTN_ENVIRO_CTRL", L"UI_BTN_FULL_TX",
        L"UI_BTN_PRESET1", L"UI_BTN_PRESET2", L"UI_BTN_PRESET3", L"UI_BTN_TO_ALL_SCREENS", L"UI_CANCEL",
        L"UI_CFG_ADV_SET", L"UI_CFG_CONFIRM_PSW", L"UI_CFG_ENVIRO_SET", L"UI_CFG_GROUP_SET", L"UI_CFG_NEW_PSW",
        L"UI_CFG_OLD_PSW", L"UI_CFG_PSW", L"UI_CFG_PSW_APLY", L"UI_CFG_PSW_CANCEL", L"UI_CFG_PSW_EDT",
        L"UI_CFG_SELECT_SMART_SRC", L"UI_CFG_SET_ENVIRO", L"UI_CFG_SET_SMART_SRC", L"UI_CFG_TX_SET", L"UI_CONNECT",
        L"UI_CONN_SET", L"UI_CTRL_DEV_IP", L"UI_DSP_OFF", L"UI_DSP_ON", L"UI_MODIFY_SETTING", L"UI_PRESET_SAVE",
        L"UI_RECONNECT", L"UI_SETTING", L"UI_TV_INFO_LAYOUT", L"UI_VERSION", L"UI_WARNING",
    };
    const std::set<std::wstring> formatted = { L"NOTIFY_APPLY_PRESET", L"NOTIFY_CONVERT_PRESET",
                                               L"NOTIFY_TURN_ON_GROUP_DSP", L"NOTIFY_TURN_OFF_GROUP_DSP" };
    std::wstring folder = ExeDir() + L"Language\\";
    EXPECT_EQ(ReadBytes(folder + L"Language_CHS.ini").substr(0, 2), "\xFF\xFE");
    for (int language : { 1, 2 }) {
        SCOPED_TRACE(language);
        LanguageTable t;
        LoadLanguageFile(t, folder, language);
        EXPECT_EQ(t.size(), sizeof(keys) / sizeof(keys[0]));
        for (const wchar_t* key : keys) {
            SCOPED_TRACE(WStringToUtf8(key));
            std::wstring text = GetLanguageText(t, key);
            EXPECT_FALSE(text.empty());
            size_t first = text.find(L'%');
            if (formatted.count(key)) {
                ASSERT_NE(first, std::wstring::npos);
                EXPECT_EQ(text.substr(first, 2), L"%s");
                EXPECT_EQ(text.find(L'%', first + 1), std::wstring::npos);
            } else {
                EXPECT_EQ(first, std::wstring::npos);
            }
        }
        // The status line tells the three connection states apart by their texts.
        std::set<std::wstring> states = { GetLanguageText(t, L"NOTIFY_CONN_CENTER_DEV"),
                                          GetLanguageText(t, L"NOTIFY_CONN_CENTER_DEV_SUCC"),
                                          GetLanguageText(t, L"NOTIFY_CONN_CENTER_DEV_FAIL") };
        EXPECT_EQ(states.size(), 3u);
    }
}
