#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include "tests/support/TempFolder.h"
#include <string>
#include <vector>

using apptest::DataDir;
using apptest::Exists;
using apptest::ExeDir;
using apptest::ReadBytes;
using apptest::WriteBytes;

#ifndef HALVANE_DEFAULT_PASSWORD
#error "HALVANE_DEFAULT_PASSWORD comes from the build, as for the program"
#endif

// Starts the real program in this test's own Documents folder and looks at what its
// configuration handling leaves there: the default document on a fresh start, a reset by
// the "Clear" marker, and the fatal message with a failure exit for a broken file.
namespace {

std::vector<std::wstring> LogFiles() {
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((DataDir() + L"*.log").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do out.push_back(DataDir() + fd.cFileName); while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    return out;
}

struct Found { DWORD pid; std::vector<HWND> windows; };

BOOL CALLBACK CollectVisible(HWND w, LPARAM lp) {
    Found* f = reinterpret_cast<Found*>(lp);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    if (pid == f->pid && ::IsWindowVisible(w)) f->windows.push_back(w);
    return TRUE;
}

BOOL CALLBACK CollectTexts(HWND w, LPARAM lp) {
    wchar_t text[512];
    if (::GetWindowTextW(w, text, 512) > 0) reinterpret_cast<std::vector<std::wstring>*>(lp)->push_back(text);
    return TRUE;
}

struct StartResult {
    bool ended = false;
    DWORD exitCode = 0;
    std::vector<std::wstring> boxTexts;   // texts inside every window the program showed
};

// Runs Halvane.exe and ends it as an operator would, closing every window it shows, until
// it has ended; the texts of the windows seen on the way are kept.
StartResult StartAndClose() {
    StartResult r;
    std::wstring exe = ExeDir() + L"Halvane.exe";
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si = { sizeof(si) };
    PROCESS_INFORMATION pi;
    if (!::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return r;
    for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < 60000;) {
        if (::WaitForSingleObject(pi.hProcess, 300) == WAIT_OBJECT_0) {
            r.ended = true;
            break;
        }
        Found f = { pi.dwProcessId, {} };
        ::EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&f));
        for (HWND w : f.windows) {
            ::EnumChildWindows(w, CollectTexts, reinterpret_cast<LPARAM>(&r.boxTexts));
            ::PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
    if (!r.ended) ::TerminateProcess(pi.hProcess, 99);
    ::GetExitCodeProcess(pi.hProcess, &r.exitCode);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return r;
}

void ClearDataFolder() {
    apptest::RemoveTree(DataDir().substr(0, DataDir().size() - 1));
}

bool Contains(const std::vector<std::wstring>& texts, const std::wstring& text) {
    for (const std::wstring& t : texts) {
        if (t == text) return true;
    }
    return false;
}

}  // namespace

// A first start writes the default document, with the password protected: the password this
// build sets must appear in the clear neither in the file nor in the log.
TEST(ConfigStartup_FreshPrefix, WritesDefaultDocumentWithoutClearPassword) {
    const std::string password = HALVANE_DEFAULT_PASSWORD;
    ASSERT_EQ(password.size(), 5u);
    ClearDataFolder();
    StartResult r = StartAndClose();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0u);
    std::string xml = ReadBytes(DataDir() + L"Pexora.xml");
    EXPECT_NE(xml.find("<IP>169.254.1.1</IP>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Psw>dpapi:"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<AdvCfg DevIp=\"169.254.1.1\">"), std::string::npos) << xml;
    EXPECT_EQ(xml.find(password), std::string::npos) << xml;
    std::vector<std::wstring> logs = LogFiles();
    ASSERT_FALSE(logs.empty());
    for (const std::wstring& log : logs) EXPECT_EQ(ReadBytes(log).find(password), std::string::npos);
}

// A "Clear" marker beside a configuration makes the next start reset it and spend the marker.
TEST(ConfigStartup_ClearMarker, ResetsOnNextStart) {
    ClearDataFolder();
    ::CreateDirectoryW(DataDir().c_str(), nullptr);
    ASSERT_TRUE(WriteBytes(DataDir() + L"Pexora.xml",
                           "<Local><IP>10.9.8.7</IP><Language>1</Language><Psw>plain</Psw>"
                           "<AdvCfg DevIp=\"10.9.8.7\"><AutoSwitch>0</AutoSwitch><Enviro>1</Enviro><TX>A,</TX>"
                           "<Group/><Preset/><EnviroSet/></AdvCfg></Local>"));
    ASSERT_TRUE(WriteBytes(DataDir() + L"Clear", ""));
    StartResult r = StartAndClose();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_FALSE(Exists(DataDir() + L"Clear"));
    std::string xml = ReadBytes(DataDir() + L"Pexora.xml");
    EXPECT_NE(xml.find("<IP>169.254.1.1</IP>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("10.9.8.7"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("plain"), std::string::npos) << xml;
}

// A configuration that cannot be parsed shows the fixed message and ends the program with a
// failure code before its main window, leaving the file for the user to mend.
TEST(ConfigStartup_MalformedFile, ShowsMessageAndExitsNonZero) {
    ClearDataFolder();
    ::CreateDirectoryW(DataDir().c_str(), nullptr);
    const char broken[] = "<Local><IP>10.0.0.1</IP>";
    ASSERT_TRUE(WriteBytes(DataDir() + L"Pexora.xml", broken));
    StartResult r = StartAndClose();
    ASSERT_TRUE(r.ended);
    EXPECT_NE(r.exitCode, 0u);
    EXPECT_NE(r.exitCode, 99u) << "ended by the test, not by itself";
    EXPECT_TRUE(Contains(r.boxTexts, L"Load config file fail!"));
    EXPECT_EQ(ReadBytes(DataDir() + L"Pexora.xml"), broken);
    for (const std::wstring& log : LogFiles()) EXPECT_EQ(ReadBytes(log).find("Pexora App start"), std::string::npos);
}
