#include <gtest/gtest.h>
#include <windows.h>
#include <dbghelp.h>
#include <shlobj.h>
#include "app/CrashDump.h"
#include "app/PexoraApp.h"
#include "tests/support/TempFolder.h"
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using apptest::DataDir;
using apptest::Exists;
using apptest::ExeDir;
using apptest::ReadBytes;

namespace {

struct ChildResult {
    bool ended;
    DWORD exitCode;
};

// Runs the crash child with its output thrown away; a
// child that does not end within the limit is ended and reported as hung.
ChildResult RunChild(const char* mode, const wchar_t* program = L"app_crash_child.exe") {
    SECURITY_ATTRIBUTES sa = { sizeof(sa), nullptr, TRUE };
    HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                               OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW si = { sizeof(si) };
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = nul;
    PROCESS_INFORMATION pi;
    std::wstring exe = ExeDir() + program;
    std::wstring cmd = L"\"" + exe + L"\" " + std::wstring(mode, mode + strlen(mode));
    ChildResult r = { false, 0 };
    BOOL started = ::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::CloseHandle(nul);
    if (!started) return r;
    // A hang detector, not a speed check: Wine writes a dump of this large program slowly,
    // and on a loaded machine very slowly.
    r.ended = ::WaitForSingleObject(pi.hProcess, 180000) == WAIT_OBJECT_0;
    if (!r.ended) ::TerminateProcess(pi.hProcess, 99);
    ::GetExitCodeProcess(pi.hProcess, &r.exitCode);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return r;
}

std::set<DWORD> FaultThreads() {
    std::istringstream in(ReadBytes(DataDir() + L"fault-threads.txt"));
    std::set<DWORD> ids;
    for (unsigned long id; in >> id;) ids.insert(id);
    return ids;
}

// Checks that the bytes are a whole minidump (every stream inside the file) and returns
// the exception stream's thread id and code.
void ExpectWholeDump(const std::string& dump, DWORD* threadId, DWORD* code) {
    *threadId = 0;
    *code = 0;
    ASSERT_GE(dump.size(), sizeof(MINIDUMP_HEADER));
    ASSERT_EQ(dump.substr(0, 4), "MDMP");
    MINIDUMP_HEADER header;
    memcpy(&header, dump.data(), sizeof(header));
    ASSERT_LE(header.StreamDirectoryRva + static_cast<uint64_t>(header.NumberOfStreams) * sizeof(MINIDUMP_DIRECTORY),
              dump.size());
    bool sawException = false;
    for (ULONG32 i = 0; i < header.NumberOfStreams; ++i) {
        MINIDUMP_DIRECTORY dir;
        memcpy(&dir, dump.data() + header.StreamDirectoryRva + i * sizeof(dir), sizeof(dir));
        EXPECT_LE(static_cast<uint64_t>(dir.Location.Rva) + dir.Location.DataSize, dump.size()) << "stream " << i;
        if (dir.StreamType == ExceptionStream && dir.Location.DataSize >= sizeof(MINIDUMP_EXCEPTION_STREAM)) {
            MINIDUMP_EXCEPTION_STREAM ex;
            memcpy(&ex, dump.data() + dir.Location.Rva, sizeof(ex));
            *threadId = ex.ThreadId;
            *code = ex.ExceptionRecord.ExceptionCode;
            sawException = true;
        }
    }
    EXPECT_TRUE(sawException);
}

class CrashDumpTest : public ::testing::Test {
protected:
    // Wine starts its debugger for every unhandled fault, and under load the debugger can
    // take longer to attach and print than any bound on the child; with no debugger named
    // the system ends the faulting process at once, as Windows does without one. The
    // test's prefix is its own, so the change stays there.
    static void SetUpTestSuite() {
        ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug",
                             L"Debugger");
    }
    void SetUp() override {
        ::CreateDirectoryW(DataDir().c_str(), nullptr);
        ::DeleteFileW(Dump().c_str());
        ::DeleteFileW((DataDir() + L"fault-threads.txt").c_str());
    }
    static std::wstring Dump() { return DataDir() + L"PexoraError.dmp"; }
};

}  // namespace

// A processor fault on the user-interface thread (inside a window procedure), on a worker
// thread, on two threads at the same moment, or under a catch-all handler must each end
// the process with a failure and leave a whole dump of the fault in the data folder.
TEST_F(CrashDumpTest, Fault_LeavesWholeDumpAndEndsProcess) {
    const char* modes[] = { "ui", "worker", "two", "catchall" };
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        SetUp();
        ChildResult r = RunChild(mode);
        ASSERT_TRUE(r.ended) << "the child hung (crash dialog or debugger waiting?)";
        EXPECT_NE(r.exitCode, 0u);
        std::set<DWORD> faulting = FaultThreads();
        ASSERT_FALSE(faulting.empty());
        std::string dump = ReadBytes(Dump());
        DWORD thread = 0, code = 0;
        ExpectWholeDump(dump, &thread, &code);
        EXPECT_EQ(code, 0xC0000005u);
        EXPECT_EQ(faulting.count(thread), 1u) << "the dump names thread " << thread;
    }
}

// Without DbgHelp there is no dump, and the process still ends as the system ends it.
// Wine: an empty DllOverrides entry of the program's AppDefaults key switches a DLL off;
// the test's prefix is its own, so the key stays there.
TEST_F(CrashDumpTest, Fault_WithoutDbgHelpEndsWithoutDump) {
    const wchar_t key[] = L"Software\\Wine\\AppDefaults\\app_crash_child_nodbghelp.exe\\DllOverrides";
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key, L"dbghelp", REG_SZ, L"", sizeof(wchar_t)), ERROR_SUCCESS);
    ChildResult r = RunChild("worker", L"app_crash_child_nodbghelp.exe");
    ASSERT_TRUE(r.ended);
    EXPECT_NE(r.exitCode, 0u);
    EXPECT_FALSE(FaultThreads().empty());
    EXPECT_FALSE(Exists(Dump()));
}

// Without exception pointers the dump file holds the fixed note instead.
TEST_F(CrashDumpTest, WriteMiniDump_NullPointersLeavesNote) {
    ChildResult r = RunChild("nullpointers");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(ReadBytes(Dump()), "_EXCEPTION_POINTERS is null");
}

// The filter writes one dump per process: a fault that reaches it after the first one
// must not replace the dump of the first.
TEST_F(CrashDumpTest, CrashFilter_OnlyFirstFaultWrites) {
    theApp.m_strDataDir = DataDir();
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = 0xC0000005;
    CONTEXT context;
    ::RtlCaptureContext(&context);
    EXCEPTION_POINTERS pointers = { &record, &context };
    EXPECT_EQ(CrashFilter(&pointers), EXCEPTION_CONTINUE_SEARCH);
    std::string first = ReadBytes(Dump());
    ASSERT_EQ(first.substr(0, 4), "MDMP");
    ::DeleteFileW(Dump().c_str());

    LONG second = -1;
    HANDLE t = ::CreateThread(nullptr, 0, [](void* p) -> DWORD {
        EXCEPTION_RECORD rec = {};
        rec.ExceptionCode = 0xC0000094;
        CONTEXT ctx;
        ::RtlCaptureContext(&ctx);
        EXCEPTION_POINTERS ptrs = { &rec, &ctx };
        *static_cast<LONG*>(p) = CrashFilter(&ptrs);
        return 0;
    }, &second, 0, nullptr);
    ASSERT_EQ(::WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
    ::CloseHandle(t);
    EXPECT_EQ(second, EXCEPTION_CONTINUE_SEARCH);
    EXPECT_FALSE(Exists(Dump()));
}
