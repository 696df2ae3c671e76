#pragma once
// A node double on the loopback listener: it accepts every connection, records what each
// one sends, answers through onData, and sends, drops or stops on the test's word, to play
// a node that talks, drops the link or goes away. Any thread may call it.
#include "tests/support/LoopbackListener.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class CRecordingNode {
public:
    // Listens at once; IsListening tells whether the port could be had.
    CRecordingNode(const char* address, int port);
    ~CRecordingNode();
    CRecordingNode(const CRecordingNode&) = delete;
    CRecordingNode& operator=(const CRecordingNode&) = delete;

    bool IsListening() const { return m_listening; }
    int Port() const { return m_listener.Port(); }
    int AcceptCount() const { return m_accepted; }
    // Connections not dropped by the node (the peer may have closed its end).
    int OpenCount();
    // Connections the peer has not closed.
    int LiveCount();
    // Connections that received exactly these bytes so far.
    int CountReceived(const std::string& bytes);
    // Bytes received on connection n (0-based, in the order accepted), so far.
    std::string Received(int n);
    // Waits up to ms until count connections were accepted in all.
    bool WaitAccepted(int count, DWORD ms);
    // Waits up to ms until connection n has received more than have bytes or its peer
    // closed; the bytes after the first have. *closed: the peer has closed its end.
    std::string WaitMore(int n, size_t have, DWORD ms, bool* closed);
    // Sends all bytes on connection n; false when it is dropped or the peer went away.
    bool Send(int n, const std::string& bytes);
    // Sends bytes on every open connection.
    void SendToAll(const std::string& bytes);
    // Closes connection n, or every open one (the node drops the link).
    void Drop(int n);
    void DropAll();
    // Stops listening and drops everything (the node goes away).
    void Stop();

    // What to answer a connection right after accepting it and when data arrives (with
    // everything the connection received so far).
    std::function<std::string(const std::string& received)> onData;
    std::string greeting;

private:
    struct Conn {
        SOCKET s = INVALID_SOCKET;
        std::string data;
        bool eof = false;       // the peer closed its end
        bool dropped = false;   // the node closed it
        bool served = false;    // its thread is done with it
    };
    void Serve(SOCKET s, int index);
    Conn* At(int n);

    CLoopbackListener m_listener;
    std::atomic<bool> m_listening{ false };
    std::atomic<bool> m_stopping{ false };
    std::atomic<int> m_accepted{ 0 };
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<Conn>> m_conns;   // by connection index
};

}  // namespace testsupport
