#include <gtest/gtest.h>
#include <winsock2.h>
#include "app/PexoraApp.h"
#include "framework/Wnd.h"
#include "tests/support/TempFolder.h"
#include <windows.h>
#include <string>
#include <vector>

using apptest::Exists;
using apptest::TempFolder;

namespace {

// What the stand-in for the shell's Documents lookup answers.
BOOL g_lookupResult = TRUE;
std::wstring g_documents;
BOOL FakeDocumentsLookup(wchar_t* path) {
    wcsncpy(path, g_documents.c_str(), MAX_PATH - 1);
    return g_lookupResult;
}

std::vector<std::wstring> g_boxTexts;
std::vector<int> g_exitCodes;
int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT) {
    g_boxTexts.push_back(text ? text : L"");
    return IDOK;
}
void RecordExit(int code) { g_exitCodes.push_back(code); }

// Runs the folder set-up of start-up against the stand-in lookup, in a working folder on the
// prefix's own drive, so that a folder made at "the root of the current drive" lands there
// and is found; theApp's folders are put back afterwards.
class AppFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_boxTexts.clear();
        g_exitCodes.clear();
        AfxSetMessageBoxHook(RecordBox);
        CPexoraApp::SetStartupHooks(FakeDocumentsLookup, RecordExit);
        wchar_t cwd[MAX_PATH];
        ::GetCurrentDirectoryW(MAX_PATH, cwd);
        m_savedCwd = cwd;
        ASSERT_TRUE(::SetCurrentDirectoryW(m_tmp.Path().c_str()));
        m_savedDataDir = theApp.m_strDataDir;
    }
    void TearDown() override {
        ::SetCurrentDirectoryW(m_savedCwd.c_str());
        CPexoraApp::SetStartupHooks(nullptr, nullptr);
        AfxSetMessageBoxHook(nullptr);
        theApp.m_strDataDir = m_savedDataDir;
    }

    TempFolder m_tmp{ L"app-folders" };
    std::wstring m_savedCwd;
    std::wstring m_savedDataDir;
};

}  // namespace

// Only an absolute Documents folder from a lookup that succeeded gives a data folder.
TEST(AppFolders_MakeDataDir, OnlyBelowAnAbsoluteDocumentsFolder) {
    struct Case { const char* name; BOOL ok; const wchar_t* docs; const wchar_t* expected; } cases[] = {
        { "documents", TRUE, L"C:\\users\\me\\Documents", L"C:\\users\\me\\Documents\\Pexora\\" },
        { "trailing backslash", TRUE, L"D:\\Docs\\", L"D:\\Docs\\Pexora\\" },
        { "network share", TRUE, L"\\\\server\\home\\me", L"\\\\server\\home\\me\\Pexora\\" },
        { "lookup failed", FALSE, L"C:\\users\\me\\Documents", L"" },
        { "empty", TRUE, L"", L"" },
        { "null", TRUE, nullptr, L"" },
        { "root of current drive", TRUE, L"\\", L"" },
        { "relative", TRUE, L"Documents", L"" },
        { "drive without root", TRUE, L"C:", L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeDataDir(c.ok, c.docs), c.expected);
    }
}

// A failed lookup must stop the start with a message and a failure code, and never make
// "\Pexora\" at the root of the drive, which every user of the machine would share.
TEST_F(AppFoldersTest, NoDocumentsFolderRefusesToStart) {
    std::wstring rootFolder = m_tmp.Path().substr(0, 3) + L"Pexora";
    ASSERT_FALSE(Exists(rootFolder)) << "left by an earlier run; remove it by hand";
    struct Case { const char* name; BOOL result; const wchar_t* documents; } cases[] = {
        { "lookup failed", FALSE, L"" },
        { "lookup failed, buffer written", FALSE, L"C:\\users\\me\\Documents" },
        { "empty answer", TRUE, L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_boxTexts.clear();
        g_exitCodes.clear();
        g_lookupResult = c.result;
        g_documents = c.documents;
        EXPECT_FALSE(theApp.InitAppFolders());
        bool made = Exists(rootFolder);
        if (made) ::RemoveDirectoryW(rootFolder.c_str());
        EXPECT_FALSE(made) << "a data folder was made at the root of the drive";
        EXPECT_EQ(theApp.m_strDataDir, L"");
        ASSERT_EQ(g_boxTexts.size(), 1u);
        EXPECT_EQ(g_boxTexts[0], CPexoraApp::kNoDocumentsText);
        ASSERT_EQ(g_exitCodes.size(), 1u);
        EXPECT_EQ(g_exitCodes[0], CPexoraApp::kExitNoDocuments);
        EXPECT_NE(g_exitCodes[0], 0);
    }
}

// A Documents folder the shell gives gets the data folder below it, made on the spot.
TEST_F(AppFoldersTest, DataFolderIsMadeBelowDocuments) {
    for (const std::wstring& docs : { m_tmp / L"Documents", m_tmp / L"Documents\\" }) {
        SCOPED_TRACE(std::string(docs.begin(), docs.end()));
        apptest::RemoveTree(m_tmp / L"Documents");
        ASSERT_TRUE(::CreateDirectoryW((m_tmp / L"Documents").c_str(), nullptr));
        g_lookupResult = TRUE;
        g_documents = docs;
        EXPECT_TRUE(theApp.InitAppFolders());
        EXPECT_EQ(theApp.m_strDataDir, m_tmp / L"Documents\\Pexora\\");
        EXPECT_TRUE(Exists(m_tmp / L"Documents\\Pexora"));
        EXPECT_TRUE(g_boxTexts.empty());
        EXPECT_TRUE(g_exitCodes.empty());
    }
}
