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
// own HOME, and Wine passes no user name). Only a user id that was read and is not root's
// excuses a refused port: whatever cannot be found out counts as root, so a broken reading
// fails the fixed-port tests instead of skipping them.
inline std::string PrivilegedPortRefusalReason() {
    typedef WCHAR*(CDECL * DosFileName)(const char*);
    const DosFileName dosFileName = reinterpret_cast<DosFileName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!dosFileName) return std::string();
    WCHAR* path = dosFileName("/proc/self/status");
    if (!path) return std::string();
    HANDLE h = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ::HeapFree(::GetProcessHeap(), 0, path);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    std::string status;
    char buf[4096];
    DWORD got = 0;
    while (::ReadFile(h, buf, sizeof(buf), &got, nullptr) && got) status.append(buf, got);
    ::CloseHandle(h);
    const size_t uid = status.find("\nUid:");
    if (uid == std::string::npos) return std::string();
    const char* real = status.c_str() + uid + 5;
    char* end = nullptr;
    std::strtoul(real, &end, 10);
    if (end == real) return std::string();
    const char* effectiveText = end;
    const unsigned long effective = std::strtoul(effectiveText, &end, 10);
    if (end == effectiveText || effective == 0) return std::string();
    return "not running as root (effective uid " + std::to_string(effective) + "), which the node's ports need";
}

}  // namespace uitest

// In a test body: when `listening` is false, skips for the reason above, or fails where
// the port must be available (everywhere but a host user that is known not to be root).
#define REQUIRE_PRIVILEGED_LISTEN(listening, what)                                          \
    if (!(listening)) {                                                                     \
        const std::string whyRefused = uitest::PrivilegedPortRefusalReason();              \
        if (whyRefused.empty()) FAIL() << "cannot listen on " << (what) << " as root under Wine"; \
        GTEST_SKIP() << "cannot listen on " << (what) << ": " << whyRefused;               \
    }
