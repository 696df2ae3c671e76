#pragma once
// Shared pieces of the preview tests: a loopback TCP server whose connections are served
// on threads of their own, a capture of the client's log, and small socket helpers.
#include <winsock2.h>
#include <windows.h>
#include "app/LogFile.h"
#include "tests/support/LoopbackListener.h"
#include <string>

namespace previewtest {

inline void EnsureWinsock() { testsupport::StartWinsock(); }

using testsupport::SendAll;
inline bool SendText(SOCKET s, const std::string& text) { return SendAll(s, text); }

// Reads up to the blank line that ends a request; the bytes read, empty on time-out.
inline std::string ReadRequest(SOCKET s, int timeoutMs = 2000) {
    DWORD t = timeoutMs;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&t), sizeof(t));
    std::string request;
    char c;
    while (request.size() < 8192 && ::recv(s, &c, 1, 0) == 1) {
        request += c;
        if (request.size() >= 4 && request.compare(request.size() - 4, 4, "\r\n\r\n") == 0) break;
    }
    return request;
}

// A TCP server on address:port; each accepted connection runs a handler on its own thread.
// Stop (or the destructor) closes the listener and waits for every handler.
using LoopbackServer = testsupport::CLoopbackListener;

// Points the client's log at a file of its own and reads it back.
class LogCapture {
public:
    LogCapture() {
        wchar_t dir[MAX_PATH], file[MAX_PATH];
        ::GetTempPathW(MAX_PATH, dir);
        ::GetTempFileNameW(dir, L"pvl", 0, file);
        m_path = file;
        CLogFile::GetInstance()->SetPathW(m_path.c_str());
    }
    ~LogCapture() {
        CLogFile::GetInstance()->SetPathW(L"");
        ::DeleteFileW(m_path.c_str());
    }
    std::string Text() const {
        std::string text;
        HANDLE h = ::CreateFileW(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return text;
        char buf[65536];
        DWORD n = 0;
        while (::ReadFile(h, buf, sizeof(buf), &n, nullptr) && n > 0) text.append(buf, n);
        ::CloseHandle(h);
        return text;
    }
    int Count(const std::string& needle) const {
        std::string text = Text();
        int count = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
            ++count;
        return count;
    }

private:
    std::wstring m_path;
};

inline std::wstring ModuleDir() {
    wchar_t path[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    return dir.substr(0, dir.find_last_of(L"\\/") + 1);
}

}  // namespace previewtest
