#include "tests/support/LoopbackListener.h"

namespace testsupport {

void StartWinsock() {
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

bool SendAll(SOCKET s, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        int n = ::send(s, p, static_cast<int>(size > 65536 ? 65536 : size), 0);
        if (n <= 0) return false;
        p += n;
        size -= n;
    }
    return true;
}

CLoopbackListener::CLoopbackListener() {
    StartWinsock();
    SetRetryBind(false);
}

// The handler must not run into a half-destroyed object: stop before the members go.
CLoopbackListener::~CLoopbackListener() { Stop(); }

bool CLoopbackListener::Start(const std::string& address, int port, Handler handler) {
    m_handler = std::move(handler);
    return Listen(address, port, nullptr);
}

void CLoopbackListener::Stop() { StopListening(); }

void CLoopbackListener::Serve(SOCKET s, int index) {
    if (m_handler) m_handler(s, index);
}

}  // namespace testsupport
