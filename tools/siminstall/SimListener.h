#pragma once
// The simulator's listening socket: it accepts on a thread of its own and serves each
// connection on a thread of its own; StopListening ends them all. The simulated servers
// and the tests' loopback doubles derive from it.
#include <winsock2.h>
#include <windows.h>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A listening socket on address:port whose connections are served on threads of their own.
class CSimListener {
public:
    virtual ~CSimListener();
    // Port 0 takes one of the system's choosing, which Port() then gives.
    bool Listen(const std::string& address, int port, std::string* error);
    void StopListening();
    int Connections() const { return m_connections; }
    bool Stopping() const { return m_stop; }
    int Port() const { return m_port; }
    // A simulator started right after another one finds the port still held for a moment,
    // so Listen tries again for two seconds; a test double that must know at once whether
    // its port is free turns that off.
    void SetRetryBind(bool retry) { m_retryBind = retry; }
    // Sends all bytes, in pieces the socket takes; false when the peer went away.
    static bool SendAll(SOCKET s, const void* data, size_t size);

protected:
    // Runs on the connection's own thread; the socket is closed when it returns.
    virtual void Serve(SOCKET s, int index) = 0;
    // Waits up to ms; true when the server is stopping.
    bool Pause(DWORD ms) const { return ::WaitForSingleObject(m_stopEvent, ms) == WAIT_OBJECT_0; }

private:
    void AcceptLoop();
    SOCKET m_listener = INVALID_SOCKET;
    HANDLE m_stopEvent = nullptr;
    WSAEVENT m_ready = WSA_INVALID_EVENT;  // set when a connection waits to be accepted
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    std::vector<SOCKET> m_open;
    std::atomic<bool> m_stop{ false };
    std::atomic<int> m_connections{ 0 };
    int m_port = 0;
    bool m_retryBind = true;
};
