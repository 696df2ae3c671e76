#pragma once
// CNetTcpC: the base of the control-node clients. It owns one IPv4 TCP connection, the
// queue of bytes waiting to be sent, the bytes received and not yet handled, and two
// worker threads whose handles it keeps: the receive thread (sends the queue, receives,
// cuts frames, keeps the link alive) and the reconnect thread. A derived client supplies
// the framing, the handling of one frame and the keep-alive request.
//
// Threads: Connect from any one thread at a time (a connect thread or the reconnect
// thread); SendData, Disconnect and the setters from any thread; the frame operations run
// on the receive thread only. A derived class's destructor must call Shutdown() first,
// because the threads call its virtual operations.
#include <winsock2.h>
#include <windows.h>
#include <atomic>
#include "framework/CriticalSection.h"
#include "framework/ScopedHandle.h"

class CWnd;

// Where a link reports its state (-1 failed, 0 connecting, 1 connected): the main window.
// Called on the client's own threads; an implementation only records the state and asks
// for a repaint, and never waits for the user-interface thread, which may itself be
// waiting for that thread to end.
class INodeLinkOwner {
public:
    virtual void SetConnectStatus(int state) = 0;

protected:
    ~INodeLinkOwner() = default;
};

// The link's timings. The product keeps these defaults; tests shorten them (and may give
// a clock of their own) through SetTimings before the first Connect.
struct NetTcpTimings {
    DWORD (*clock)() = nullptr;          // millisecond counter; null means timeGetTime
    DWORD selectStepMs = 50;             // one pass of the receive thread
    DWORD connectTimeoutMs = 2000;       // non-blocking connect
    DWORD connectSettleMs = 300;         // pause after a successful Connect
    DWORD heartbeatIdleMs = 10000;       // keep-alive after this long without traffic
    DWORD silenceLimitMs = 30000;        // lost after this long without any received byte
    DWORD sendStallLimitMs = 5000;       // lost when the queue cannot move for this long
    DWORD reconnectPauseMs = 1000;       // between two reconnect attempts
    DWORD disconnectPollMs = 100;        // Disconnect polls the thread state this often...
    DWORD disconnectPolls = 50;          // ...at most this many times
    DWORD connectServerSettleMs = 500;   // pause of a derived client's connect operation
};

class CNetTcpC {
public:
    // The most one receive takes, and the receive buffer's size until a longer reply
    // arrives; the binary framing also keeps its frames below it.
    static const DWORD kRecvBufferSize = 0x20000;
    // The most the receive buffer grows to (it holds one byte less): a reply must fit into
    // it whole. The node sends its whole device and scene descriptions as single replies,
    // about 220 KB for 400 transmitters and 60 walls; this leaves room for the largest
    // installations while a peer that never ends its reply cannot take all memory.
    static const DWORD kMaxReceiveBytes = 16 * 1024 * 1024;
    static const DWORD kSendBufferSize = 0xFFFF;   // holds at most 0xFFFE bytes

    // Thread states.
    enum { kNoThread = 0, kThreadRunning = 1, kThreadStopping = 2 };
    // Why the receive thread left its loop.
    enum { kCloseNone = -1, kCloseLost = 0, kCloseByHandler = 1 };

    CNetTcpC();
    virtual ~CNetTcpC();
    CNetTcpC(const CNetTcpC&) = delete;
    CNetTcpC& operator=(const CNetTcpC&) = delete;

    // Called on the receive thread after the link was lost.
    virtual void OnDisconnect() {}
    // One reconnect attempt with the stored peer address and port: 1 connected, 0 not.
    virtual int Reconnect();
    // One complete frame at the start of the receive buffer, or null.
    virtual char* FindFrame() = 0;
    // Removes the frame FindFrame just returned from the front of the receive buffer.
    virtual void ConsumeFrame() = 0;
    // Nonzero to go on, 0 to close the connection (without reconnecting).
    virtual int HandleFrame(char* frame) = 0;
    // Queues one keep-alive request through SendData.
    virtual void Heartbeat() = 0;
    // Called on the reconnect thread once its attempt has brought a lost link back and the
    // link is still up; empty in the base.
    virtual void OnReconnected() {}

    // Connects to a dotted IPv4 address (no name resolution) within the connect time-out
    // and starts the receive thread: 1 or 0. The address (at most 19 characters are kept)
    // and port are stored whatever happens; a client that is connected refuses.
    int Connect(const char* address, int port);
    // Switches auto-reconnect off and asks the receive thread to stop; returns when it has
    // ended or after the poll limit (5 s). Shutdown (or the destructor) joins the threads.
    void Disconnect();
    // Auto-reconnect off, then stops and joins both threads. When it returns, no thread of
    // this client runs or can start on its own, so the owner may delete the client. Never
    // call it on one of the client's own threads.
    void Shutdown();

    // Queues bytes for the receive thread to send: 1 queued, 0 refused (no receive thread,
    // or the queue cannot take them all). Any thread; the receive thread is woken, so the
    // bytes go out at once rather than after its wait for readable data.
    int SendData(int length, const char* data);
    // Sends what is queued (receive thread only). True when something was pending and the
    // queue moved or is waiting for the socket; false when the queue is empty (error
    // unchanged) or the send failed (error set to the Winsock code).
    bool FlushSendQueue(int& error);

    // The window the derived client posts to. The owner clears it (null) before the window
    // object goes away; a post that is under way finishes first.
    void SetOwnerWnd(CWnd* owner);
    HWND GetOwnerHwnd();
    // Who is told that the link was lost; same clearing rule.
    void SetLinkOwner(INodeLinkOwner* owner);
    // Tells the link owner, if any; returns at once when there is none.
    void ReportConnectStatus(int state);

    void SetTimings(const NetTcpTimings& timings);
    const NetTcpTimings& GetTimings() const { return m_timings; }

    int GetThreadState() const { return m_nThreadState; }
    int IsConnected() const { return m_bConnected; }
    int IsReconnectRunning() const { return m_bReconnecting; }
    int GetAutoReconnect() const { return m_bAutoReconnect; }
    void SetAutoReconnect(int on) { m_bAutoReconnect = on ? 1 : 0; }
    int GetCloseReason() const { return m_nCloseReason; }
    const char* GetPeerAddress() const { return m_szPeerAddr; }
    int GetPeerPort() const { return m_nPeerPort; }
    DWORD GetSendCount();

    static unsigned __stdcall ThreadServer(void* param);
    static unsigned __stdcall ReconnectThread(void* param);

protected:
    DWORD Now() const;
    // Appends one received chunk and handles every complete frame in it, in order:
    // 1 go on, 0 a handler asked to close, -1 the chunk did not fit (buffer discarded).
    // A frame whose handler throws is logged and dropped, and the link goes on.
    int ProcessReceived(const char* data, int length);

    CWnd* m_pOwner = nullptr;                 // not owned; guarded by m_csOwner
    std::atomic<DWORD> m_dwLastActive{0};     // last data or heartbeat; 0 keeps the heartbeat off
    std::atomic<DWORD> m_dwLastRecv{0};       // start of the silence limit
    char m_szPeerAddr[20];
    int m_nPeerPort = 0;
    std::atomic<SOCKET> m_sock{0};            // 0 before the first connect
    std::atomic<int> m_nThreadState{kNoThread};
    std::atomic<int> m_bConnected{0};
    std::atomic<int> m_bReconnecting{0};
    std::atomic<int> m_bAutoReconnect{0};
    std::atomic<int> m_nCloseReason{kCloseNone};
    DWORD m_nRecvLen = 0;                     // receive thread only
    char* m_recvBuf = nullptr;                // m_nRecvCapacity bytes; receive thread only
    DWORD m_nRecvCapacity = 0;
    DWORD m_nSendPos = 0;                     // guarded by m_pSendLock
    DWORD m_nSendLen = 0;
    char m_sendBuf[kSendBufferSize];
    CCriticalSection* m_pSendLock;

private:
    // Makes the receive buffer hold at least `needed` bytes (below kMaxReceiveBytes),
    // keeping what it holds; false when that memory cannot be had.
    bool ReserveReceive(DWORD needed);
    // Gives a buffer that grew for one long reply back once it is empty again.
    void ShrinkReceive();
    int HandleOneFrame(char* frame);
    void RunReceiveLoop();
    void RunReconnectLoop();
    // Starts the receive thread for the socket just stored; false when it could not start.
    bool StartReceiveThread();
    // Caller holds m_csThreads.
    void StartReconnectThread();
    // One step's wait of the receive thread: at most the select step, ended early by bytes
    // queued (m_hWake) or by the socket's event (null: only the step's select). Whether
    // the socket is readable now.
    bool WaitStep(SOCKET s, HANDLE socketEvent);

    NetTcpTimings m_timings;
    // Set by SendData and by a stop, so that the receive thread does not sit out its step.
    CScopedHandle m_hWake;
    bool m_bSendStalled = false;              // receive thread only
    DWORD m_dwSendStallSince = 0;

    CCriticalSection m_csConnect;             // one Connect at a time
    CCriticalSection m_csThreads;             // both thread handles, reconnect start and end
    CScopedHandle m_hReceiveThread;
    CScopedHandle m_hReconnectThread;
    CCriticalSection m_csOwner;
    INodeLinkOwner* m_pLinkOwner = nullptr;   // guarded by m_csOwner
};
