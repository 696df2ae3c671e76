#pragma once
// Whether a test may skip when it cannot listen on the node's fixed ports (23, and 80 for
// the logo). Binding them needs root on the Linux host. CI and the development machines
// run the tests as root under Wine, where it always works: there a refused port is a
// failure like any other, never a reason to skip.
#include <windows.h>
#include <cstdlib>
#include <string>

namespace uitest {

// Empty when listening on a privileged port must work here, else why it may be refused.
// Under Wine (kernel32 exports wine_get_dos_file_name) the host process's effective user
// id is the second number of the "Uid:" line of /proc/self/status, read through Wine's
// mapping of the host's files; the environment gives no such hint (the tests set their
// own HOME, and Wine passes no user name).
inline std::string PrivilegedPortRefusalReason() {
    typedef WCHAR*(CDECL * DosFileName)(const char*);
    const DosFileName dosFileName = reinterpret_cast<DosFileName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!dosFileName) return "not running under Wine, where the tests run as root";
    WCHAR* path = dosFileName("/proc/self/status");
    if (!path) return "the host's process status cannot be found under Wine";
    HANDLE h = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ::HeapFree(::GetProcessHeap(), 0, path);
    if (h == INVALID_HANDLE_VALUE) return "the host's process status cannot be read under Wine";
    std::string status;
    char buf[4096];
    DWORD got = 0;
    while (::ReadFile(h, buf, sizeof(buf), &got, nullptr) && got) status.append(buf, got);
    ::CloseHandle(h);
    const size_t uid = status.find("\nUid:");
    if (uid == std::string::npos) return "the host's process status names no user";
    char* end = nullptr;
    std::strtoul(status.c_str() + uid + 5, &end, 10);         // real
    const unsigned long effective = std::strtoul(end, nullptr, 10);
    if (effective != 0)
        return "not running as root (effective uid " + std::to_string(effective) + "), which the node's ports need";
    return std::string();
}

}  // namespace uitest

// In a test body: when `listening` is false, skips for the reason above, or fails where
// the port must be available.
#define REQUIRE_PRIVILEGED_LISTEN(listening, what)                                          \
    if (!(listening)) {                                                                     \
        const std::string whyRefused = uitest::PrivilegedPortRefusalReason();              \
        if (whyRefused.empty()) FAIL() << "cannot listen on " << (what) << " as root under Wine"; \
        GTEST_SKIP() << "cannot listen on " << (what) << ": " << whyRefused;               \
    }
