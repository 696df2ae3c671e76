#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include "tests/support/TempFolder.h"
#include <string>
#include <vector>

// Runs the real program in this test's own Documents folder and ends it as an operator
// would, through the system menu, then reads what start-up and shutdown left behind.
using apptest::DataDir;
using apptest::ExeDir;

namespace {

std::vector<std::wstring> LogFiles(const std::wstring& dir) {
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((dir + L"*.log").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do out.push_back(fd.cFileName); while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    return out;
}

struct CloseRequest { DWORD pid; int found; };

BOOL CALLBACK CloseWindowsOf(HWND w, LPARAM lp) {
    CloseRequest* req = reinterpret_cast<CloseRequest*>(lp);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    if (pid == req->pid && ::IsWindowVisible(w)) {
        ::PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        ++req->found;
    }
    return TRUE;
}

}  // namespace

TEST(Startup_RunAndClose, LogsStartAndExitInDataFolder) {
    std::wstring exe = ExeDir() + L"Halvane.exe";
    STARTUPINFOW si = { sizeof(si) };
    PROCESS_INFORMATION pi;
    std::wstring cmd = L"\"" + exe + L"\"";
    ASSERT_TRUE(::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));

    // Wait for the main window, then keep asking every window of the program to close
    // until it has ended (a dialog it shows on the way is closed the same way).
    bool sawWindow = false;
    DWORD start = ::GetTickCount();
    while (::WaitForSingleObject(pi.hProcess, 300) == WAIT_TIMEOUT && ::GetTickCount() - start < 60000) {
        HWND main = ::FindWindowW(nullptr, L"Pexora");
        if (main && ::IsWindowVisible(main)) {
            if (!sawWindow) {
                // The window exists before its initialisation has maximised it.
                RECT r = {};
                for (int i = 0; i < 50; ++i) {
                    ::GetWindowRect(main, &r);
                    if (r.right - r.left == ::GetSystemMetrics(SM_CXSCREEN)) break;
                    ::Sleep(100);
                }
                EXPECT_EQ(r.right - r.left, ::GetSystemMetrics(SM_CXSCREEN)) << "the main window fills the screen";
                sawWindow = true;
            }
            CloseRequest req = { pi.dwProcessId, 0 };
            ::EnumWindows(CloseWindowsOf, reinterpret_cast<LPARAM>(&req));
        }
    }
    DWORD code = 1;
    ::GetExitCodeProcess(pi.hProcess, &code);
    if (code == STILL_ACTIVE) ::TerminateProcess(pi.hProcess, 99);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    ASSERT_TRUE(sawWindow);
    EXPECT_EQ(code, 0u);

    std::wstring dir = DataDir();
    std::vector<std::wstring> logs = LogFiles(dir);
    ASSERT_EQ(logs.size(), 1u);
    // The name is the start's fourteen digits and ".log".
    EXPECT_EQ(logs[0].size(), 18u);
    EXPECT_EQ(logs[0].find_first_not_of(L"0123456789"), 14u);
    std::string log = apptest::ReadBytes(dir + logs[0]);
    size_t started = log.find("Pexora App start ...\r\n");
    size_t uninit = log.find("Uninit socket\r\n");
    size_t exited = log.find("Pexora App exit ...\r\n");
    ASSERT_NE(started, std::string::npos) << log;
    ASSERT_NE(uninit, std::string::npos) << log;
    ASSERT_NE(exited, std::string::npos) << log;
    EXPECT_LT(started, uninit);
    EXPECT_LT(uninit, exited);
}
