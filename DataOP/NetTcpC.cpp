#include "DataOP/NetTcpC.h"

#include <mmsystem.h>
#include <process.h>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "app/LogFile.h"
#include "framework/Wnd.h"

namespace {

void LogSentBytes(int bytes) {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    CLogFile::GetInstance()->Write("\n %.4u-%.2u-%.2u %.2u:%.2u:%.2u.%.3u: Send data len = %d \n",
                                   unsigned(t.wYear), unsigned(t.wMonth), unsigned(t.wDay), unsigned(t.wHour),
                                   unsigned(t.wMinute), unsigned(t.wSecond), unsigned(t.wMilliseconds), bytes);
}

// Waits at most ms for the socket to become readable.
bool WaitReadable(SOCKET s, DWORD ms) {
    fd_set readSet;
    FD_ZERO(&readSet);
    FD_SET(s, &readSet);
    timeval tv;
    tv.tv_sec = static_cast<long>(ms / 1000);
    tv.tv_usec = static_cast<long>((ms % 1000) * 1000);
    return ::select(0, &readSet, nullptr, nullptr, &tv) > 0 && FD_ISSET(s, &readSet);
}

}  // namespace

CNetTcpC::CNetTcpC() : m_pSendLock(new CCriticalSection), m_hWake(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    memset(m_szPeerAddr, 0, sizeof(m_szPeerAddr));
    memset(m_sendBuf, 0, sizeof(m_sendBuf));
    m_recvBuf = new char[kRecvBufferSize];
    m_nRecvCapacity = kRecvBufferSize;
    memset(m_recvBuf, 0, m_nRecvCapacity);
}

CNetTcpC::~CNetTcpC() {
    // A derived destructor has normally done this already; the base cannot go away while
    // a thread still runs in it.
    Shutdown();
    SOCKET s = m_sock.exchange(INVALID_SOCKET);
    if (s != 0 && s != INVALID_SOCKET) ::closesocket(s);
    delete m_pSendLock;
    delete[] m_recvBuf;
}

DWORD CNetTcpC::Now() const { return m_timings.clock ? m_timings.clock() : ::timeGetTime(); }

void CNetTcpC::SetTimings(const NetTcpTimings& timings) { m_timings = timings; }

void CNetTcpC::SetOwnerWnd(CWnd* owner) {
    CScopedLock lock(m_csOwner);
    m_pOwner = owner;
}

HWND CNetTcpC::GetOwnerHwnd() {
    CScopedLock lock(m_csOwner);
    return m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
}

void CNetTcpC::SetLinkOwner(INodeLinkOwner* owner) {
    CScopedLock lock(m_csOwner);
    m_pLinkOwner = owner;
}

void CNetTcpC::ReportConnectStatus(int state) {
    // Held during the call, so that clearing the owner waits for a report under way.
    CScopedLock lock(m_csOwner);
    if (m_pLinkOwner) m_pLinkOwner->SetConnectStatus(state);
}

DWORD CNetTcpC::GetSendCount() {
    CScopedLock lock(*m_pSendLock);
    return m_nSendLen;
}

int CNetTcpC::Reconnect() { return Connect(m_szPeerAddr, m_nPeerPort); }

int CNetTcpC::Connect(const char* address, int port) {
    CScopedLock connectLock(m_csConnect);
    // The field keeps 19 characters and its NUL; a longer text is no dotted IPv4 address
    // and fails below like any other wrong address.
    if (address != m_szPeerAddr) {
        size_t n = address ? strnlen(address, sizeof(m_szPeerAddr) - 1) : 0;
        memcpy(m_szPeerAddr, address ? address : "", n);
        m_szPeerAddr[n] = 0;
    }
    m_nPeerPort = port;
    if (m_bConnected == 1) return 0;

    CScopedSocket sock(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!sock) return 0;
    sockaddr_in peer;
    memset(&peer, 0, sizeof(peer));
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = ::inet_addr(m_szPeerAddr);
    peer.sin_port = ::htons(static_cast<u_short>(port));

    u_long nonBlocking = 1;
    if (::ioctlsocket(sock.Get(), FIONBIO, &nonBlocking) != 0) return 0;
    ::connect(sock.Get(), reinterpret_cast<const sockaddr*>(&peer), sizeof(peer));

    // Winsock reports a failed non-blocking connect in the except set; only a writable
    // socket without a pending error is connected (a refused port fails here at once).
    fd_set writeSet, errorSet;
    FD_ZERO(&writeSet);
    FD_ZERO(&errorSet);
    FD_SET(sock.Get(), &writeSet);
    FD_SET(sock.Get(), &errorSet);
    timeval tv;
    tv.tv_sec = static_cast<long>(m_timings.connectTimeoutMs / 1000);
    tv.tv_usec = static_cast<long>((m_timings.connectTimeoutMs % 1000) * 1000);
    if (::select(0, nullptr, &writeSet, &errorSet, &tv) <= 0 || !FD_ISSET(sock.Get(), &writeSet)) return 0;
    int soError = 0;
    int soLen = sizeof(soError);
    if (::getsockopt(sock.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &soLen) != 0 ||
        soError != 0)
        return 0;
    // The socket stays non-blocking: the receive thread sends without ever waiting on a
    // peer that stopped reading, and gives the link up when the queue cannot move.

    // Nothing of the previous connection may prefix this one's first reply or request.
    m_nRecvLen = 0;
    {
        CScopedLock lock(*m_pSendLock);
        m_nSendPos = 0;
        m_nSendLen = 0;
    }
    m_sock = sock.Release();
    m_bConnected = 1;
    int idle = kNoThread;
    if (m_nThreadState.compare_exchange_strong(idle, kThreadRunning) && !StartReceiveThread()) {
        m_nThreadState = kNoThread;
        m_bConnected = 0;
        SOCKET s = m_sock.exchange(INVALID_SOCKET);
        ::closesocket(s);
        return 0;
    }
    ::Sleep(m_timings.connectSettleMs);
    return 1;
}

bool CNetTcpC::StartReceiveThread() {
    // The previous receive thread has left its loop but may still be logging; it is
    // joined outside the lock, since it takes the lock on its way out.
    CScopedHandle previous;
    {
        CScopedLock lock(m_csThreads);
        previous = std::move(m_hReceiveThread);
    }
    if (previous) ::WaitForSingleObject(previous.Get(), INFINITE);
    HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CNetTcpC::ThreadServer, this, 0, nullptr));
    if (!h) return false;
    CScopedLock lock(m_csThreads);
    m_hReceiveThread.Reset(h);
    return true;
}

void CNetTcpC::StartReconnectThread() {
    // The previous reconnect thread has cleared its flag under this lock and touches
    // nothing afterwards.
    if (m_hReconnectThread) {
        ::WaitForSingleObject(m_hReconnectThread.Get(), INFINITE);
        m_hReconnectThread.Reset();
    }
    m_bReconnecting = 1;
    HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CNetTcpC::ReconnectThread, this, 0, nullptr));
    if (!h) {
        m_bReconnecting = 0;
        return;
    }
    m_hReconnectThread.Reset(h);
}

void CNetTcpC::Disconnect() {
    m_bAutoReconnect = 0;
    // Only a running receive thread is asked to stop: forcing 2 with no thread would
    // leave the state stuck and refuse every later send.
    int running = kThreadRunning;
    m_nThreadState.compare_exchange_strong(running, kThreadStopping);
    if (m_hWake) ::SetEvent(m_hWake.Get());
    for (DWORD i = 0; i < m_timings.disconnectPolls && m_nThreadState != kNoThread; ++i)
        ::Sleep(m_timings.disconnectPollMs);
}

void CNetTcpC::Shutdown() {
    m_bAutoReconnect = 0;
    for (;;) {
        CScopedHandle thread;
        {
            CScopedLock lock(m_csThreads);
            // The reconnect thread first: once it has ended, nothing starts a receive
            // thread any more.
            if (m_hReconnectThread) {
                thread = std::move(m_hReconnectThread);
            } else {
                int running = kThreadRunning;
                m_nThreadState.compare_exchange_strong(running, kThreadStopping);
                if (m_hWake) ::SetEvent(m_hWake.Get());
                if (m_hReceiveThread)
                    thread = std::move(m_hReceiveThread);
                else if (m_nThreadState == kNoThread)
                    return;
            }
        }
        if (thread)
            ::WaitForSingleObject(thread.Get(), INFINITE);
        else
            ::Sleep(1);  // Connect is starting a receive thread right now
    }
}

int CNetTcpC::SendData(int length, const char* data) {
    if (m_nThreadState != kThreadRunning) return 0;
    if (length < 0 || (length > 0 && !data)) return 0;
    {
        CScopedLock lock(*m_pSendLock);
        if (m_nSendLen + static_cast<DWORD>(length) >= kSendBufferSize) return 0;
        memcpy(m_sendBuf + m_nSendLen, data, static_cast<size_t>(length));
        m_nSendLen += static_cast<DWORD>(length);
    }
    if (m_hWake) ::SetEvent(m_hWake.Get());
    return 1;
}

bool CNetTcpC::FlushSendQueue(int& error) {
    DWORD pos, count;
    {
        CScopedLock lock(*m_pSendLock);
        pos = m_nSendPos;
        count = m_nSendLen;
    }
    if (count == 0) return false;
    SOCKET s = m_sock;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The bytes from pos to count are stable: SendData only appends behind count, and
        // only this thread moves pos or empties the queue.
        int sent = ::send(s, m_sendBuf + pos, static_cast<int>(count - pos), 0);
        if (sent < 0) {
            int code = ::WSAGetLastError();
            if (code != WSAEWOULDBLOCK) {
                error = code;
                return false;
            }
            // The peer's window is full. It may read again; when it does not for the
            // stall limit, the link counts as lost.
            DWORD now = Now();
            if (!m_bSendStalled) {
                m_bSendStalled = true;
                m_dwSendStallSince = now;
            } else if (now - m_dwSendStallSince > m_timings.sendStallLimitMs) {
                CLogFile::GetInstance()->Write("Send stalled for %u ms with %u bytes queued; the link is lost",
                                               unsigned(now - m_dwSendStallSince), unsigned(count - pos));
                error = code;
                return false;
            }
            return true;
        }
        m_bSendStalled = false;
        LogSentBytes(sent);
        CScopedLock lock(*m_pSendLock);
        m_nSendPos += static_cast<DWORD>(sent);
        if (m_nSendPos >= m_nSendLen) {
            m_nSendPos = 0;
            m_nSendLen = 0;
            return true;
        }
        pos = m_nSendPos;
        count = m_nSendLen;
    }
    return true;
}

bool CNetTcpC::ReserveReceive(DWORD needed) {
    if (needed <= m_nRecvCapacity) return true;
    // Doubling keeps a long reply that arrives in many chunks from being copied per chunk.
    DWORD capacity = m_nRecvCapacity;
    while (capacity < needed) capacity = capacity > kMaxReceiveBytes / 2 ? kMaxReceiveBytes : capacity * 2;
    char* grown = new (std::nothrow) char[capacity];
    if (!grown) return false;
    memcpy(grown, m_recvBuf, m_nRecvLen);
    delete[] m_recvBuf;
    m_recvBuf = grown;
    m_nRecvCapacity = capacity;
    return true;
}

void CNetTcpC::ShrinkReceive() {
    if (m_nRecvLen != 0 || m_nRecvCapacity <= kRecvBufferSize) return;
    char* small = new (std::nothrow) char[kRecvBufferSize];
    if (!small) return;   // the large one serves as well
    delete[] m_recvBuf;
    m_recvBuf = small;
    m_nRecvCapacity = kRecvBufferSize;
}

int CNetTcpC::ProcessReceived(const char* data, int length) {
    if (length <= 0) return 1;
    const DWORD needed = m_nRecvLen + static_cast<DWORD>(length);
    const bool tooLong = needed >= kMaxReceiveBytes;
    if (tooLong || !ReserveReceive(needed)) {
        // A reply must fit whole; dropping only this chunk would leave the rest of the
        // reply to be misread, so the link starts over.
        CLogFile::GetInstance()->Write("Receive buffer overflow: %u bytes held, %d received%s; dropping the link",
                                       unsigned(m_nRecvLen), length, tooLong ? "" : " (no memory for them)");
        m_nRecvLen = 0;
        ShrinkReceive();
        return -1;
    }
    memcpy(m_recvBuf + m_nRecvLen, data, static_cast<size_t>(length));
    m_nRecvLen = needed;
    int result = 1;
    while (char* frame = FindFrame()) {
        int goOn = HandleOneFrame(frame);
        ConsumeFrame();
        if (!goOn) {
            result = 0;
            break;
        }
    }
    ShrinkReceive();
    return result;
}

int CNetTcpC::HandleOneFrame(char* frame) {
    // The frame came from outside: whatever its handling throws must neither end the
    // receive thread (and with it the process) nor the link. The frame is dropped alone.
    try {
        return HandleFrame(frame);
    } catch (const std::exception& e) {
        CLogFile::GetInstance()->Write("A received frame could not be handled (%s); it is dropped", e.what());
    } catch (...) {
        CLogFile::GetInstance()->Write("A received frame could not be handled; it is dropped");
    }
    return 1;
}

unsigned __stdcall CNetTcpC::ThreadServer(void* param) {
    static_cast<CNetTcpC*>(param)->RunReceiveLoop();
    return 0;
}

unsigned __stdcall CNetTcpC::ReconnectThread(void* param) {
    static_cast<CNetTcpC*>(param)->RunReconnectLoop();
    return 0;
}

bool CNetTcpC::WaitStep(SOCKET s, HANDLE socketEvent) {
    const DWORD step = m_timings.selectStepMs;
    if (!socketEvent || !m_hWake) return WaitReadable(s, step);
    const HANDLE events[2] = { m_hWake.Get(), socketEvent };
    const DWORD start = ::GetTickCount();
    for (;;) {
        const DWORD waited = ::GetTickCount() - start;
        if (waited >= step) break;
        const DWORD woken = ::WaitForMultipleObjects(2, events, FALSE, step - waited);
        // A wake for bytes that the last pass sent already is no reason for a pass: such a
        // pass would send nothing, and one that sends nothing may send the keep-alive.
        if (woken == WAIT_OBJECT_0 && m_nThreadState == kThreadRunning && GetSendCount() == 0) continue;
        break;
    }
    // The events only end the wait early; readable is what the socket says now.
    return WaitReadable(s, 0);
}

void CNetTcpC::RunReceiveLoop() {
    const SOCKET s = m_sock;
    m_bSendStalled = false;
    // Arrived data (or the peer's close) ends a step's wait like queued bytes do. Without
    // the event the step waits in select alone, as before. The socket is non-blocking
    // already, which the event selection would make it; closing the socket ends the
    // selection.
    CScopedHandle socketEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (socketEvent && ::WSAEventSelect(s, socketEvent.Get(), FD_READ | FD_CLOSE) != 0) {
        CLogFile::GetInstance()->Write("The link waits without a socket event (error %d)", ::WSAGetLastError());
        socketEvent.Reset();
    }
    // One chunk per pass, allocated once per connection and kept off the stack of a
    // thread that also parses JSON.
    std::unique_ptr<char[]> chunkBuffer(new char[kRecvBufferSize]);
    char* const chunk = chunkBuffer.get();
    m_dwLastRecv = Now();
    // Why the loop ended, for the log: a link that ends by itself is otherwise a mystery.
    std::string why = "asked to stop";
    while (m_nThreadState == kThreadRunning) {
        const DWORD now = Now();
        if (now - m_dwLastRecv > m_timings.silenceLimitMs) {
            why = "nothing received for " + std::to_string(now - m_dwLastRecv) + " ms";
            m_nCloseReason = kCloseLost;
            break;
        }
        int error = 0;
        bool sent = FlushSendQueue(error);
        if (!sent && error >= 10000) {
            why = "send error " + std::to_string(error);
            m_nCloseReason = kCloseLost;
            break;
        }
        if (!sent && m_dwLastActive != 0 && now - m_dwLastActive > m_timings.heartbeatIdleMs) {
            Heartbeat();
            m_dwLastActive = m_dwLastRecv = Now();
        }
        if (!WaitStep(s, socketEvent.Get())) continue;

        m_dwLastRecv = m_dwLastActive = Now();
        int got = ::recv(s, chunk, static_cast<int>(kRecvBufferSize), 0);
        const int recvError = got < 0 ? ::WSAGetLastError() : 0;
        if (got < 0 && recvError == WSAEWOULDBLOCK) continue;
        if (got <= 0) {
            why = got == 0 ? "closed by the peer" : "receive error " + std::to_string(recvError);
            m_nCloseReason = kCloseLost;
            break;
        }
        int result = ProcessReceived(chunk, got);
        if (result < 0) {
            why = "receive buffer overflow";
            m_nCloseReason = kCloseLost;
            break;
        }
        if (result == 0) {
            why = "closed by a frame handler";
            m_nCloseReason = kCloseByHandler;
            break;
        }
    }
    CLogFile::GetInstance()->Write("The link to the node ends: %s", why.c_str());

    // The socket goes first, so that a new Connect, which waits for connected to fall,
    // never has its own socket closed here.
    ::closesocket(s);
    m_sock = INVALID_SOCKET;
    m_dwLastActive = 0;
    m_nThreadState = kNoThread;
    m_bConnected = 0;
    if (m_nCloseReason == kCloseLost) {
        OnDisconnect();
        {
            CScopedLock lock(m_csThreads);
            if (m_bAutoReconnect == 1 && m_bReconnecting != 1) {
                ReportConnectStatus(0);
                StartReconnectThread();
            }
        }
        m_nCloseReason = kCloseNone;
    }
    CLogFile::GetInstance()->Write("\n The thread ThreadServer is exit! \n");
}

void CNetTcpC::RunReconnectLoop() {
    m_bReconnecting = 1;
    for (;;) {
        bool linked = false;
        while (m_bAutoReconnect == 1) {
            if (Reconnect()) {
                linked = true;
                break;
            }
            ::Sleep(m_timings.reconnectPauseMs);
        }
        CScopedLock lock(m_csThreads);
        // A link that this loop made and that was lost again before the loop ended found
        // the loop still running and left the reconnecting to it.
        if (m_bAutoReconnect == 1 && m_bConnected == 0) continue;
        m_bReconnecting = 0;
        // Still under the lock: a loss from here on finds no reconnect thread and reports
        // itself afterwards, so "up again" can never follow the report of a newer loss.
        if (linked && m_bConnected == 1) OnReconnected();
        return;
    }
}
