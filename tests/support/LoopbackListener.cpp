#include "tests/support/LoopbackListener.h"

namespace testsupport {

void StartWinsock() {
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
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
