/*
 * Checks from outside, as a separate process, which answers to the dialog delete the data folder,
 * how the program exits, and what its version resource holds. The dialog tests first put the data
 * folder into a known state, then launch the program, find its dialog by polling the visible
 * windows of its process id, and post one answer. What was observed comes back in a result struct,
 * and the tests compare it with the files on disk. The folder is shared by the dialog tests, so
 * each sets up its own starting state.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include "tests/support/TempFolder.h"
#include <string>
#include <vector>

using apptest::Exists;
using apptest::ExeDir;
using apptest::WriteBytes;

// Runs the real Tidyrun.exe in this test's own Documents folder and answers its dialog as a
// user would: the check box, then OK, Cancel, Escape or Enter.
namespace {

std::wstring DataDir() {
    wchar_t docs[MAX_PATH] = { 0 };
    ::SHGetSpecialFolderPathW(nullptr, docs, CSIDL_PERSONAL, FALSE);
    return std::wstring(docs) + L"\\Pexora";
}

// The read-only file makes removal harder than for a plain tree, since DeleteFileW refuses a file
// with that attribute.
void MakeDataFolder() {
    std::wstring data = DataDir();
    ::CreateDirectoryW(data.c_str(), nullptr);
    ::CreateDirectoryW((data + L"\\logs").c_str(), nullptr);
    ASSERT_TRUE(WriteBytes(data + L"\\Pexora.xml", "<Local/>"));
    ASSERT_TRUE(WriteBytes(data + L"\\logs\\20210303103000.log", "log"));
    ::SetFileAttributesW((data + L"\\Pexora.xml").c_str(), FILE_ATTRIBUTE_READONLY);
}

// Carries the wanted process id into the EnumWindows callback and the matching handles out,
// through its single LPARAM.
struct Windows { DWORD pid; std::vector<HWND> found; };

BOOL CALLBACK CollectVisible(HWND w, LPARAM lp) {
    Windows* ws = reinterpret_cast<Windows*>(lp);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    if (pid == ws->pid && ::IsWindowVisible(w)) ws->found.push_back(w);
    // TRUE keeps the enumeration going; FALSE would stop it at this window.
    return TRUE;
}

std::vector<HWND> VisibleWindowsOf(DWORD pid) {
    Windows ws = { pid, {} };
    ::EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&ws));
    return ws.found;
}

enum class Answer { Ok, Cancel, Escape, Enter };

struct RunResult {
    bool sawDialog = false;
    bool ended = false;
    DWORD exitCode = 0;
    std::wstring caption;
    std::wstring boxText;
    bool boxInitiallyClear = false;
    // Starts true because the tests expect false, so a run that never reached the dialog cannot
    // pass this check.
    bool hasSystemMenu = true;
    // Counts sightings per poll, not distinct windows: one box open for a second adds about ten.
    // Only zero is meaningful.
    size_t windowsSeen = 0;
};

RunResult RunTidyrun(bool tick, Answer answer) {
    RunResult run;
    std::wstring exe = ExeDir() + L"Tidyrun.exe";
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si = { sizeof(si) };
    PROCESS_INFORMATION pi;
    // CreateProcessW may write into the command line, so it gets the string's own buffer. A failed
    // start returns the defaults, with sawDialog false.
    if (!::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return run;
    HWND dlg = nullptr;
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
    // gives 32 ms.
    for (DWORD start = ::GetTickCount(); !dlg && ::GetTickCount() - start < 30000;) {
        // The wait is also the polling delay, and it ends the search early if the process exits
        // without a dialog.
        if (::WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0) break;
        for (HWND w : VisibleWindowsOf(pi.dwProcessId)) {
            // The dialog is recognised by its child control 1000, the check box, so its caption
            // can be tested separately.
            if (::GetDlgItem(w, 1000)) dlg = w;
        }
    }
    if (dlg) {
        run.sawDialog = true;
        wchar_t text[256];
        ::GetWindowTextW(dlg, text, 256);
        run.caption = text;
        HWND box = ::GetDlgItem(dlg, 1000);
        ::GetWindowTextW(box, text, 256);
        run.boxText = text;
        run.boxInitiallyClear = ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_UNCHECKED;
        run.hasSystemMenu = (::GetWindowLongW(dlg, GWL_STYLE) & WS_SYSMENU) != 0;
        if (tick) ::SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
        switch (answer) {
        case Answer::Ok:
            ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dlg, 1001)));
            break;
        case Answer::Cancel:
            ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dlg, 1003)));
            break;
        case Answer::Escape:
        case Answer::Enter: {
            // Posted keys go through the program's message queue, where its message loop can
            // handle them as dialog keys; sent ones would go straight to the box.
            WPARAM key = answer == Answer::Escape ? VK_ESCAPE : VK_RETURN;
            ::PostMessageW(box, WM_KEYDOWN, key, 1);
            ::PostMessageW(box, WM_KEYUP, key, 0xC0000001);
            break;
        }
        }
    }
    // Whatever the program shows after the answer would count as a message to the user.
    for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < 20000;) {
        if (::WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0) {
            run.ended = true;
            break;
        }
        for (HWND w : VisibleWindowsOf(pi.dwProcessId)) {
            // The answered dialog may stay visible for a few polls while closing, so it is not
            // counted.
            if (w != dlg) ++run.windowsSeen;
        }
    }
    // A program still running after 20 seconds is killed so that it does not outlive the test;
    // ended stays false.
    if (!run.ended) ::TerminateProcess(pi.hProcess, 99);
    ::GetExitCodeProcess(pi.hProcess, &run.exitCode);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return run;
}

}  // namespace

// Only the ticked box with OK removes the data folder; the box clear, Cancel, Escape and
// Enter all close the program and keep it.
TEST(Tidyrun_Dialog, RemovesOnlyWhenTickedAndOk) {
    struct Case { const char* name; bool tick; Answer answer; bool removed; } cases[] = {
        { "ticked, OK", true, Answer::Ok, true },
        { "clear, OK", false, Answer::Ok, false },
        { "ticked, Cancel", true, Answer::Cancel, false },
        { "ticked, Escape", true, Answer::Escape, false },
        { "ticked, Enter", true, Answer::Enter, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDataFolder();
        RunResult run = RunTidyrun(c.tick, c.answer);
        // Stops here without a dialog, as the fields read from it would hold only defaults.
        ASSERT_TRUE(run.sawDialog);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.windowsSeen, 0u);
        EXPECT_EQ(run.caption, L"Notify");
        EXPECT_EQ(run.boxText, L"Remove config file");
        EXPECT_TRUE(run.boxInitiallyClear);
        EXPECT_FALSE(run.hasSystemMenu);
        EXPECT_EQ(!Exists(DataDir()), c.removed);
        // A folder that still exists could have been emptied, so both files are checked too.
        if (!c.removed) {
            EXPECT_TRUE(Exists(DataDir() + L"\\Pexora.xml"));
            EXPECT_TRUE(Exists(DataDir() + L"\\logs\\20210303103000.log"));
        }
    }
}

// With no data folder, ticked and OK simply closes: no message, no failure.
TEST(Tidyrun_Dialog, MissingFolderClosesSilently) {
    // The folder may be left from an earlier run that kept it.
    apptest::RemoveTree(DataDir());
    ASSERT_FALSE(Exists(DataDir()));
    RunResult run = RunTidyrun(true, Answer::Ok);
    ASSERT_TRUE(run.sawDialog);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.windowsSeen, 0u);
    EXPECT_FALSE(Exists(DataDir()));
}

// The program carries its version block: 2.5.12.0 with the debug flag.
TEST(Tidyrun_Resources, VersionBlock) {
    std::wstring exe = ExeDir() + L"Tidyrun.exe";
    DWORD handle = 0;
    DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> data(size);
    ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, data.data()));
    // VerQueryValueW returns pointers into data, so fixed and name are valid only while that
    // buffer lives and are not freed.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
    // MAKELONG takes the low word first: (5, 2) is 0x00020005, major 2 in the high word and minor
    // 5 in the low.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(5, 2));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 12));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(5, 2));
    EXPECT_TRUE(fixed->dwFileFlags & VS_FF_DEBUG);
    wchar_t* name = nullptr;
    ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\StringFileInfo\\080404b0\\CompanyName", reinterpret_cast<void**>(&name), &len));
    EXPECT_STREQ(name, L"Tidyrun");
}
