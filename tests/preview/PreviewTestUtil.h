#pragma once
// Shared pieces of the preview tests: a loopback TCP server whose connections are served
// on threads of their own, a capture of the client's log, and small socket helpers.
#include <winsock2.h>
#include <windows.h>
#include "app/LogFile.h"
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace previewtest {

inline void EnsureWinsock() {
    static bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

// Sends all bytes; false when the peer went away.
inline bool SendAll(SOCKET s, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        int n = ::send(s, p, static_cast<int>(size > 65536 ? 65536 : size), 0);
        if (n <= 0) return false;
        p += n;
        size -= n;
    }
    return true;
}
inline bool SendText(SOCKET s, const std::string& text) { return SendAll(s, text.data(), text.size()); }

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

// A TCP server on address:port; each accepted connection runs handler on its own thread.
// Stop (or the destructor) closes the listener and waits for every handler.
class LoopbackServer {
public:
    using Handler = std::function<void(SOCKET, int /*connection index*/)>;
    LoopbackServer() { EnsureWinsock(); }
    ~LoopbackServer() { Stop(); }

    bool Start(const char* address, int port, Handler handler) {
        m_handler = std::move(handler);
        m_listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (m_listener == INVALID_SOCKET) return false;
        BOOL reuse = TRUE;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof(reuse));
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<u_short>(port));
        a.sin_addr.s_addr = ::inet_addr(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(m_listener, 16) != 0) {
            ::closesocket(m_listener);
            m_listener = INVALID_SOCKET;
            return false;
        }
        m_stop = false;
        m_acceptor = std::thread([this] { AcceptLoop(); });
        return true;
    }

    void Stop() {
        if (m_listener == INVALID_SOCKET && !m_acceptor.joinable()) return;
        m_stop = true;
        if (m_listener != INVALID_SOCKET) ::closesocket(m_listener);
        m_listener = INVALID_SOCKET;
        if (m_acceptor.joinable()) m_acceptor.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (SOCKET s : m_open) ::shutdown(s, SD_BOTH);
            workers.swap(m_workers);
        }
        for (std::thread& t : workers) t.join();
    }

    int Connections() const { return m_connections; }
    bool Stopping() const { return m_stop; }

private:
    void AcceptLoop() {
        while (!m_stop) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(m_listener, &set);
            timeval tv = { 0, 50000 };
            if (::select(0, &set, nullptr, nullptr, &tv) <= 0) continue;
            SOCKET s = ::accept(m_listener, nullptr, nullptr);
            if (s == INVALID_SOCKET) continue;
            int index = m_connections++;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open.push_back(s);
            m_workers.emplace_back([this, s, index] {
                m_handler(s, index);
                {
                    std::lock_guard<std::mutex> inner(m_mutex);
                    for (auto it = m_open.begin(); it != m_open.end(); ++it)
                        if (*it == s) { m_open.erase(it); break; }
                }
                ::closesocket(s);
            });
        }
    }

    SOCKET m_listener = INVALID_SOCKET;
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
    std::vector<SOCKET> m_open;
    std::mutex m_mutex;
    Handler m_handler;
    std::atomic<bool> m_stop{ false };
    std::atomic<int> m_connections{ 0 };
};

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
