#pragma once
// Starting a test's child program (the simulated installation, the client itself).
#include <windows.h>
#include <string>

namespace testsupport {

// CreateProcessW for exe with the command line cmd; on failure *error holds the last error.
// Wine: on a machine loaded to its last core, starting a process now and then fails with
// ERROR_INTERNAL_ERROR (1359) while the new process sets itself up, and a second try starts
// it; any other error, or a third failure, is the caller's.
inline bool StartProcess(const std::wstring& exe, std::wstring cmd, BOOL inheritHandles, DWORD flags,
                         STARTUPINFOW* si, PROCESS_INFORMATION* pi, DWORD* error = nullptr) {
    DWORD last = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, inheritHandles, flags, nullptr, nullptr, si, pi))
            return true;
        last = ::GetLastError();
        if (last != ERROR_INTERNAL_ERROR) break;
    }
    if (error) *error = last;
    return false;
}

}  // namespace testsupport
