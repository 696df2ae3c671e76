/*
 * Accepts connections, records the bytes of each and can answer, send or drop on demand. Each
 * connection runs Serve on its own listener thread, while the test calls the other methods. m_lock
 * guards the connection records, and m_changed wakes waiters on both sides whenever one changes.
 */
#include "tests/support/RecordingNode.h"

namespace testsupport {

CRecordingNode::CRecordingNode(const char* address, int port) {
    m_listening = m_listener.Start(address, port, [this](SOCKET s, int index) { Serve(s, index); });
}

CRecordingNode::~CRecordingNode() { Stop(); }

void CRecordingNode::Serve(SOCKET s, int index) {
    Conn* c = new Conn;
    c->s = s;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Threads may get here out of index order; the gaps hold null until filled, hence the null
        // checks elsewhere.
        if (m_conns.size() <= static_cast<size_t>(index)) m_conns.resize(index + 1);
        m_conns[index].reset(c);
        ++m_accepted;
    }
    m_changed.notify_all();
    if (!greeting.empty()) SendAll(s, greeting);
    char buf[4096];
    for (;;) {
        int n = ::recv(s, buf, sizeof(buf), 0);
        if (n <= 0) break;
        std::string reply;
        {
            std::lock_guard<std::mutex> g(m_lock);
            c->data.append(buf, n);
            // Gets everything received so far, not just the new bytes. It runs under m_lock, so it
            // must not call methods that take the lock.
            if (onData) reply = onData(c->data);
        }
        m_changed.notify_all();
        if (!reply.empty()) SendAll(s, reply);
    }
    // A connection the peer closed stays open on this side until the node drops it, as a
    // real node's would.
    std::unique_lock<std::mutex> g(m_lock);
    c->eof = true;
    m_changed.notify_all();
    m_changed.wait(g, [&] { return c->dropped || m_stopping; });
    c->served = true;
    m_changed.notify_all();
}

// The caller must hold m_lock.
CRecordingNode::Conn* CRecordingNode::At(int n) {
    return n >= 0 && n < static_cast<int>(m_conns.size()) ? m_conns[n].get() : nullptr;
}

int CRecordingNode::OpenCount() {
    std::lock_guard<std::mutex> g(m_lock);
    int n = 0;
    // A connection the peer closed still counts here until it is dropped; LiveCount leaves it out.
    for (const auto& c : m_conns) n += c && !c->dropped;
    return n;
}

int CRecordingNode::LiveCount() {
    std::lock_guard<std::mutex> g(m_lock);
    int n = 0;
    for (const auto& c : m_conns) n += c && !c->dropped && !c->eof;
    return n;
}

int CRecordingNode::CountReceived(const std::string& bytes) {
    std::lock_guard<std::mutex> g(m_lock);
    int n = 0;
    // Compares the connection's whole data, so further bytes after a match end the match.
    for (const auto& c : m_conns) n += c && c->data == bytes;
    return n;
}

std::string CRecordingNode::Received(int n) {
    std::lock_guard<std::mutex> g(m_lock);
    Conn* c = At(n);
    return c ? c->data : std::string();
}

bool CRecordingNode::WaitAccepted(int count, DWORD ms) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, std::chrono::milliseconds(ms), [&] { return m_accepted >= count; });
}

// Passing the length already seen as have yields only what is new: "abcdef" with have 4 gives
// "ef". An unknown connection returns at once, as closed.
std::string CRecordingNode::WaitMore(int n, size_t have, DWORD ms, bool* closed) {
    std::unique_lock<std::mutex> g(m_lock);
    m_changed.wait_for(g, std::chrono::milliseconds(ms), [&] {
        Conn* c = At(n);
        return !c || c->data.size() > have || c->eof;
    });
    Conn* c = At(n);
    if (closed) *closed = !c || c->eof;
    return c && c->data.size() > have ? c->data.substr(have) : std::string();
}

bool CRecordingNode::Send(int n, const std::string& bytes) {
    SOCKET s;
    {
        std::lock_guard<std::mutex> g(m_lock);
        Conn* c = At(n);
        if (!c || c->dropped) return false;
        s = c->s;
    }
    return SendAll(s, bytes);
}

void CRecordingNode::SendToAll(const std::string& bytes) {
    std::lock_guard<std::mutex> g(m_lock);
    for (const auto& c : m_conns)
        if (c && !c->dropped) SendAll(c->s, bytes);
}

void CRecordingNode::Drop(int n) {
    std::unique_lock<std::mutex> g(m_lock);
    Conn* c = At(n);
    if (!c || c->dropped) return;
    // Set before the shutdown, which ends recv in Serve; Serve then finds it set and finishes
    // instead of waiting.
    c->dropped = true;
    ::shutdown(c->s, SD_BOTH);
    m_changed.notify_all();
    // The listener closes the socket as soon as the connection's thread lets it go.
    m_changed.wait(g, [&] { return c->served; });
}

void CRecordingNode::DropAll() {
    size_t count;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Only the count is taken under the lock, since Drop locks for itself.
        count = m_conns.size();
    }
    for (size_t i = 0; i < count; ++i) Drop(static_cast<int>(i));
}

void CRecordingNode::Stop() {
    m_listening = false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Must come before the listener's Stop, which waits for the handlers: one whose peer has
        // closed sleeps until this is set.
        m_stopping = true;
    }
    m_changed.notify_all();
    m_listener.Stop();
    std::lock_guard<std::mutex> g(m_lock);
    // Only now has no handler a pointer to its record; Received gives empty strings from here on.
    m_conns.clear();
}

}  // namespace testsupport
