#pragma once
// Real parts for the node-link tests: a loopback TCP peer run by the test, a hidden window
// that records the client's posted messages (and frees their texts), a link owner that
// records status reports and a temporary log file. Waiting comes from the shared test
// support.
#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DataOP/Messages.h"
#include "DataOP/NetTcpC.h"
#include "DataOP/PostText.h"
#include "app/LogFile.h"
#include "framework/Wnd.h"
#include "tests/support/Wait.h"
#include "tests/support/LoopbackListener.h"

namespace linktest {

using testsupport::StartWinsock;

using testsupport::WaitFor;

// A TCP socket bound to address:port (0: a port of the system's choosing, stored in
// *boundPort), not listening; INVALID_SOCKET when the bind failed.
inline SOCKET BoundSocket(const char* address, int port, int* boundPort, int receiveBuffer = 0) {
    StartWinsock();
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    BOOL reuse = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof(reuse));
    if (receiveBuffer)
        ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer), sizeof(receiveBuffer));
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = ::inet_addr(address);
    addr.sin_port = ::htons(static_cast<u_short>(port));
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    int len = sizeof(addr);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    if (boundPort) *boundPort = ::ntohs(addr.sin_port);
    return s;
}

// A port of 127.0.0.1 that refuses every connect for as long as the object lives: bound,
// so that no other socket of the machine can take it, and never listening.
class CRefusedPort {
public:
    CRefusedPort() : m_sock(BoundSocket("127.0.0.1", 0, &m_port)) {}
    ~CRefusedPort() {
        if (m_sock != INVALID_SOCKET) ::closesocket(m_sock);
    }
    CRefusedPort(const CRefusedPort&) = delete;
    CRefusedPort& operator=(const CRefusedPort&) = delete;
    int Port() const { return m_sock != INVALID_SOCKET ? m_port : 0; }

private:
    int m_port = 0;
    SOCKET m_sock;
};

// A TCP peer on 127.0.0.1 with a port of the system's choosing. It accepts every
// connection, keeps what each one sent, and sends, closes or stops reading on request.
// Unlike the shared loopback listener it serves all connections on one thread: the link
// tests count the process's threads to show that a client left none behind, and a thread
// per accepted connection would be counted with them. It also refuses connects while its
// port stays bound, which a listener that closes its socket cannot do.
class CLoopbackPeer {
public:
    // A small receive buffer (bytes, 0 for the system's) lets a test fill the link quickly.
    explicit CLoopbackPeer(int receiveBuffer = 0) : m_receiveBuffer(receiveBuffer) {
        StartWinsock();
        Listen(0);
        m_thread = std::thread([this] { Run(); });
    }
    ~CLoopbackPeer() {
        m_stop = true;
        m_thread.join();
        std::lock_guard<std::mutex> lock(m_lock);
        for (Conn& c : m_conns)
            if (c.sock != INVALID_SOCKET) ::closesocket(c.sock);
        if (m_listen != INVALID_SOCKET) ::closesocket(m_listen);
        if (m_held != INVALID_SOCKET) ::closesocket(m_held);
    }

    int Port() const { return m_port; }

    // Stops accepting (connects are refused) or starts again on the same port. While
    // stopped the port stays bound, without listening, so that nothing else of the
    // machine can take it in between.
    void StopListening() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ::closesocket(m_listen);
            m_listen = INVALID_SOCKET;
        }
        // Wine: a listening socket closed while the peer's thread may still wait on it in
        // select can hold its port a few milliseconds longer (seen here: one 5 ms retry),
        // so the port is taken again as soon as it is free.
        SOCKET held = INVALID_SOCKET;
        for (int i = 0; i < 200 && held == INVALID_SOCKET; ++i) {
            held = BoundSocket("127.0.0.1", m_port, nullptr);
            if (held == INVALID_SOCKET) ::Sleep(5);
        }
        std::lock_guard<std::mutex> lock(m_lock);
        m_held = held;
    }
    bool ListenAgain() {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_held == INVALID_SOCKET || ::listen(m_held, 8) != 0) return false;
        m_listen = m_held;
        m_held = INVALID_SOCKET;
        return true;
    }

    int Accepted() {
        std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<int>(m_conns.size());
    }
    std::vector<DWORD> AcceptTimes() {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<DWORD> times;
        for (const Conn& c : m_conns) times.push_back(c.acceptedAt);
        return times;
    }
    // What connection i (0 = first) sent so far.
    std::string Received(int i) {
        std::lock_guard<std::mutex> lock(m_lock);
        return i < static_cast<int>(m_conns.size()) ? m_conns[i].received : std::string();
    }
    std::string ReceivedLast() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_conns.empty() ? std::string() : m_conns.back().received;
    }
    // True once connection i was closed by the client.
    bool ClosedByClient(int i) {
        std::lock_guard<std::mutex> lock(m_lock);
        return i < static_cast<int>(m_conns.size()) && m_conns[i].peerClosed;
    }
    bool WaitAccepted(int count, DWORD timeoutMs) {
        return WaitFor([&] { return Accepted() >= count; }, timeoutMs);
    }
    bool WaitReceived(int i, const std::string& bytes, DWORD timeoutMs) {
        return WaitFor([&] { return Received(i).find(bytes) != std::string::npos; }, timeoutMs);
    }

    // Sends to the newest connection.
    bool Send(const std::string& bytes) {
        SOCKET s;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_conns.empty()) return false;
            s = m_conns.back().sock;
        }
        return testsupport::SendAll(s, bytes);
    }
    void CloseNewest() {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_conns.empty() || m_conns.back().sock == INVALID_SOCKET) return;
        ::closesocket(m_conns.back().sock);
        m_conns.back().sock = INVALID_SOCKET;
    }
    // Every later connection is closed as soon as it is accepted.
    void SetCloseOnAccept(bool on) { m_closeOnAccept = on; }
    void SetReading(bool on) { m_reading = on; }

private:
    struct Conn {
        SOCKET sock;
        DWORD acceptedAt;
        std::string received;
        bool peerClosed = false;
    };

    bool Listen(int port) {
        m_listen = BoundSocket("127.0.0.1", port, &m_port, m_receiveBuffer);
        if (m_listen != INVALID_SOCKET && ::listen(m_listen, 8) != 0) {
            ::closesocket(m_listen);
            m_listen = INVALID_SOCKET;
        }
        return m_listen != INVALID_SOCKET;
    }

    void Run() {
        std::vector<char> buf(65536);
        while (!m_stop) {
            fd_set set;
            FD_ZERO(&set);
            SOCKET listen;
            std::vector<std::pair<size_t, SOCKET>> reading;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                listen = m_listen;
                if (listen != INVALID_SOCKET) FD_SET(listen, &set);
                if (m_reading)
                    for (size_t i = 0; i < m_conns.size(); ++i)
                        if (m_conns[i].sock != INVALID_SOCKET && !m_conns[i].peerClosed) {
                            FD_SET(m_conns[i].sock, &set);
                            reading.push_back({i, m_conns[i].sock});
                        }
            }
            timeval tv = {0, 5000};
            if (set.fd_count == 0) {
                ::Sleep(5);
                continue;
            }
            if (::select(0, &set, nullptr, nullptr, &tv) <= 0) continue;
            std::lock_guard<std::mutex> lock(m_lock);
            if (listen != INVALID_SOCKET && listen == m_listen && FD_ISSET(listen, &set)) {
                SOCKET s = ::accept(listen, nullptr, nullptr);
                if (s != INVALID_SOCKET) {
                    Conn c;
                    c.sock = s;
                    c.acceptedAt = ::GetTickCount();
                    if (m_closeOnAccept) {
                        ::closesocket(s);
                        c.sock = INVALID_SOCKET;
                    }
                    m_conns.push_back(c);
                }
            }
            for (const auto& r : reading) {
                Conn& c = m_conns[r.first];
                if (c.sock != r.second || !FD_ISSET(r.second, &set)) continue;
                int n = ::recv(c.sock, buf.data(), static_cast<int>(buf.size()), 0);
                if (n > 0)
                    c.received.append(buf.data(), static_cast<size_t>(n));
                else
                    c.peerClosed = true;
            }
        }
    }

    int m_receiveBuffer;
    SOCKET m_listen = INVALID_SOCKET;
    SOCKET m_held = INVALID_SOCKET;  // the port while not listening
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closeOnAccept{false};
    std::atomic<bool> m_reading{true};
    std::mutex m_lock;
    std::vector<Conn> m_conns;
    std::thread m_thread;
};

// A hidden top-level window on the test's thread that records the client's messages.
// Texts are copied into the record and freed as the main window's handlers free them.
class CMessageRecorder {
public:
    struct Record {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::string text;  // the posted text, for the text messages
    };

    CMessageRecorder() {
        static const wchar_t* kClass = L"HalvaneLinkTestRecorder";
        static ATOM atom = [] {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = &CMessageRecorder::Proc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = kClass;
            return ::RegisterClassW(&wc);
        }();
        (void)atom;
        m_hwnd = ::CreateWindowExW(0, kClass, L"recorder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), this);
        m_wnd.Attach(m_hwnd);
    }
    ~CMessageRecorder() { Destroy(); }

    void Destroy() {
        if (!m_hwnd) return;
        m_wnd.Detach();
        DrainPostedTexts(m_hwnd);
        ::DestroyWindow(m_hwnd);
        m_hwnd = nullptr;
    }

    HWND Hwnd() const { return m_hwnd; }
    CWnd* Wnd() { return &m_wnd; }

    void Pump() { testsupport::PumpMessages(); }
    // Pumps until the condition holds or the time is up.
    bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
        return testsupport::PumpUntil(condition, timeoutMs);
    }
    size_t Count(UINT message) const {
        size_t n = 0;
        for (const Record& r : records)
            if (r.message == message) ++n;
        return n;
    }
    bool PumpUntilCount(UINT message, size_t count, DWORD timeoutMs) {
        return PumpUntil([&] { return Count(message) >= count; }, timeoutMs);
    }
    const Record* Last(UINT message) const {
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            if (it->message == message) return &*it;
        return nullptr;
    }
    std::vector<UINT> Messages() const {
        std::vector<UINT> ids;
        for (const Record& r : records) ids.push_back(r.message);
        return ids;
    }

    std::vector<Record> records;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_NCCREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        }
        auto* self = reinterpret_cast<CMessageRecorder*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && msg >= WM_REMOVE_WALL_WINDOW && msg <= WM_REFRESH_VIEWS) {
            Record r{msg, wp, lp, std::string()};
            if (IsPostedTextMessage(msg)) {
                CPostedText text(wp);
                r.text = text.c_str();
            }
            self->records.push_back(r);
            return 0;
        }
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }

    HWND m_hwnd = nullptr;
    CWnd m_wnd;
};

// Records what the client reports as the link's state.
class CStatusRecorder : public INodeLinkOwner {
public:
    void SetConnectStatus(int state) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_states.push_back(state);
    }
    std::vector<int> States() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_states;
    }
    size_t Count() { return States().size(); }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_states.clear();
    }

private:
    std::mutex m_lock;
    std::vector<int> m_states;
};

// Points the process's log at a fresh temporary file for one test and back at nothing.
class CTempLog {
public:
    CTempLog() {
        wchar_t dir[MAX_PATH], file[MAX_PATH];
        ::GetTempPathW(MAX_PATH, dir);
        ::GetTempFileNameW(dir, L"hlk", 0, file);
        m_path = file;
        CLogFile::GetInstance()->SetPathW(m_path.c_str());
    }
    ~CTempLog() {
        CLogFile::GetInstance()->SetPathW(L"");
        ::DeleteFileW(m_path.c_str());
    }
    std::string Text() const {
        std::string text;
        // The writer holds the file exclusively while it appends a line.
        FILE* f = nullptr;
        for (int i = 0; i < 200 && !f; ++i) {
            f = _wfopen(m_path.c_str(), L"rb");
            if (!f) ::Sleep(5);
        }
        if (!f) return text;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
        fclose(f);
        return text;
    }
    bool Contains(const std::string& s) const { return Text().find(s) != std::string::npos; }
    size_t CountOf(const std::string& s) const {
        const std::string text = Text();
        size_t n = 0;
        for (size_t p = text.find(s); p != std::string::npos; p = text.find(s, p + 1)) ++n;
        return n;
    }

private:
    std::wstring m_path;
};

// Threads of this process, for checks that a client left none behind.
inline int ThreadCount() {
    HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 te;
    te.dwSize = sizeof(te);
    int n = 0;
    const DWORD pid = ::GetCurrentProcessId();
    for (BOOL ok = ::Thread32First(snap, &te); ok; ok = ::Thread32Next(snap, &te))
        if (te.th32OwnerProcessID == pid) ++n;
    ::CloseHandle(snap);
    return n;
}

// Timings for tests: the product's rules at a pace a test can wait for.
inline NetTcpTimings FastTimings() {
    NetTcpTimings t;
    t.connectTimeoutMs = 1000;
    t.connectSettleMs = 0;
    t.heartbeatIdleMs = 300;
    t.silenceLimitMs = 900;
    t.sendStallLimitMs = 500;
    t.reconnectPauseMs = 250;
    t.disconnectPollMs = 20;
    t.disconnectPolls = 50;
    t.connectServerSettleMs = 0;
    return t;
}

}  // namespace linktest
