#pragma once
// The tests' loopback TCP listener: the simulator's own listener with each connection's
// work handed in. A connection's handler runs on a thread of its own; Stop (or the
// destructor) stops listening, shuts every connection down and waits for its handler.
#include <winsock2.h>
#include <windows.h>
#include "tools/siminstall/SimListener.h"
#include <functional>
#include <string>

namespace testsupport {

// Winsock for the whole test program, started on first use.
void StartWinsock();
// Sends all bytes; false when the peer went away.
inline bool SendAll(SOCKET s, const void* data, size_t size) { return CSimListener::SendAll(s, data, size); }
inline bool SendAll(SOCKET s, const std::string& bytes) { return SendAll(s, bytes.data(), bytes.size()); }

class CLoopbackListener : public CSimListener {
public:
    using Handler = std::function<void(SOCKET, int /*connection index*/)>;
    CLoopbackListener();
    ~CLoopbackListener() override;
    // Listens on address:port (0: a port of the system's choosing, then Port()). Unlike
    // the simulator it does not wait for a port that is taken: a test double learns at
    // once that it cannot listen.
    bool Start(const std::string& address, int port, Handler handler);
    void Stop();

protected:
    void Serve(SOCKET s, int index) override;

private:
    Handler m_handler;
};

}  // namespace testsupport
