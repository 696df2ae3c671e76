#include "tools/siminstall/SimListener.h"

CSimListener::~CSimListener() { StopListening(); }

bool CSimListener::SendAll(SOCKET s, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        int n = ::send(s, p, static_cast<int>(size > 65536 ? 65536 : size), 0);
        if (n <= 0) return false;
        p += n;
        size -= n;
    }
    return true;
}

bool CSimListener::Listen(const std::string& address, int port, std::string* error) {
    if (!m_stopEvent) m_stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(port));
    a.sin_addr.s_addr = ::inet_addr(address.c_str());
    // A simulator started right after another one finds the port still held for a moment
    // (a process that is ending, connections in TIME_WAIT): it tries again for two seconds.
    const int attempts = m_retryBind ? 20 : 1;
    int why = 0;
    for (int attempt = 0; attempt < attempts && a.sin_addr.s_addr != INADDR_NONE; ++attempt) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        BOOL reuse = TRUE;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof(reuse));
        // The accept loop waits for a connection or the stop rather than polling: a simulated
        // site has hundreds of listeners, and under Wine every poll is a request to the one
        // wineserver that the simulator, the client under test and all their threads share.
        // The event is set up here, so that a listener that could not have it fails with the
        // socket layer's reason instead of accepting nothing.
        if (m_listener != INVALID_SOCKET && ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
            ::listen(m_listener, 32) == 0 && (m_ready = ::WSACreateEvent()) != WSA_INVALID_EVENT &&
            ::WSAEventSelect(m_listener, m_ready, FD_ACCEPT) == 0) {
            sockaddr_in bound = {};
            int length = sizeof(bound);
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &length);
            m_port = ntohs(bound.sin_port);
            m_stop = false;
            m_acceptor = std::thread([this] { AcceptLoop(); });
            return true;
        }
        why = ::WSAGetLastError();
        if (m_ready != WSA_INVALID_EVENT) ::WSACloseEvent(m_ready);
        m_ready = WSA_INVALID_EVENT;
        if (m_listener != INVALID_SOCKET) ::closesocket(m_listener);
        m_listener = INVALID_SOCKET;
        if (m_retryBind) ::Sleep(100);
    }
    // The socket layer's reason (WSAGetLastError), as the node's own listener reports it.
    // Wine gives 10013 also for an address that another socket holds.
    if (error) *error = "cannot listen on " + address + ":" + std::to_string(port) + " (error " + std::to_string(why) + ")";
    return false;
}

void CSimListener::AcceptLoop() {
    HANDLE wake[] = { m_stopEvent, m_ready };
    while (!m_stop && ::WaitForMultipleObjects(2, wake, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        ::WSAResetEvent(m_ready);
        // Every connection waiting now; the listener does not block, so none is left behind.
        for (SOCKET s; !m_stop && (s = ::accept(m_listener, nullptr, nullptr)) != INVALID_SOCKET;) {
            // An accepted socket inherits the listener's event selection: cleared, so that
            // the connection's own thread reads and writes it blocking.
            ::WSAEventSelect(s, nullptr, 0);
            u_long blocking = 0;
            ::ioctlsocket(s, FIONBIO, &blocking);
            int index = m_connections++;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open.push_back(s);
            m_workers.emplace_back([this, s, index] {
                Serve(s, index);
                std::lock_guard<std::mutex> inner(m_mutex);
                for (auto it = m_open.begin(); it != m_open.end(); ++it) {
                    if (*it == s) {
                        m_open.erase(it);
                        break;
                    }
                }
                ::closesocket(s);
            });
        }
    }
    ::WSAEventSelect(m_listener, nullptr, 0);
}

void CSimListener::StopListening() {
    if (!m_stopEvent) return;
    m_stop = true;
    ::SetEvent(m_stopEvent);
    if (m_acceptor.joinable()) m_acceptor.join();
    if (m_listener != INVALID_SOCKET) ::closesocket(m_listener);
    m_listener = INVALID_SOCKET;
    if (m_ready != WSA_INVALID_EVENT) ::WSACloseEvent(m_ready);
    m_ready = WSA_INVALID_EVENT;
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (SOCKET s : m_open) ::shutdown(s, SD_BOTH);
        workers.swap(m_workers);
    }
    for (std::thread& t : workers) t.join();
    ::CloseHandle(m_stopEvent);
    m_stopEvent = nullptr;
}
