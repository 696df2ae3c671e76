// The TCP client base against a real loopback peer: connecting, the send queue, the
// heartbeat and silence rules, losses and reconnection, a peer that stops reading, and
// stopping and deleting a client with its threads. Timings are shortened through the
// timing record; the rules are the product's.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <mmsystem.h>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "DataOP/NetTcpC.h"
#include "tests/DataOP/LinkTestUtil.h"

using namespace linktest;

namespace {

// A client of the base with line framing: one frame per "\n"; the frame "bye" asks to
// close, "slow" keeps the receive thread busy for a second, "throw" makes its handler throw.
class CLineClient : public CNetTcpC {
public:
    explicit CLineClient(const NetTcpTimings& timings = FastTimings()) { SetTimings(timings); }
    ~CLineClient() override { Shutdown(); }

    char* FindFrame() override {
        void* nl = memchr(m_recvBuf, '\n', m_nRecvLen);
        if (!nl) return nullptr;
        *static_cast<char*>(nl) = 0;
        m_frameEnd = static_cast<DWORD>(static_cast<char*>(nl) - m_recvBuf) + 1;
        return m_recvBuf;
    }
    void ConsumeFrame() override {
        memmove(m_recvBuf, m_recvBuf + m_frameEnd, m_nRecvLen - m_frameEnd);
        m_nRecvLen -= m_frameEnd;
    }
    int HandleFrame(char* frame) override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_frames.push_back(frame);
        }
        if (strcmp(frame, "slow") == 0) ::Sleep(1000);
        if (strcmp(frame, "throw") == 0) throw std::runtime_error("frame refused by the test");
        return strcmp(frame, "bye") != 0;
    }
    void Heartbeat() override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_heartbeats.push_back(::GetTickCount());
        }
        SendData(3, "hb\n");
    }
    void OnDisconnect() override { ++m_disconnects; }
    int Reconnect() override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_attempts.push_back(::GetTickCount());
        }
        return CNetTcpC::Reconnect();
    }

    std::vector<std::string> Frames() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_frames;
    }
    std::vector<DWORD> Heartbeats() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_heartbeats;
    }
    std::vector<DWORD> Attempts() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_attempts;
    }
    int Disconnects() const { return m_disconnects; }
    DWORD Buffered() const { return m_nRecvLen; }
    // A small send buffer makes a peer that stops reading fill the link quickly.
    void SetSocketSendBuffer(int bytes) {
        SOCKET s = m_sock;
        ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&bytes), sizeof(bytes));
    }

private:
    DWORD m_frameEnd = 0;
    std::mutex m_lock;
    std::vector<std::string> m_frames;
    std::vector<DWORD> m_heartbeats;
    std::vector<DWORD> m_attempts;
    std::atomic<int> m_disconnects{0};
};

size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// Connects the client to the peer as the node link runs it: reporting its losses to the
// owner and reconnecting after them.
void ConnectOwned(CLineClient& client, CStatusRecorder& status, CLoopbackPeer& peer) {
    client.SetLinkOwner(&status);
    client.SetAutoReconnect(1);
    ASSERT_EQ(1, client.Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(peer.WaitAccepted(1, 2000));
}

// A clock that wraps round zero shortly after the test starts.
DWORD g_clockOffset = 0;
DWORD WrappingClock() { return ::timeGetTime() + g_clockOffset; }

}  // namespace

// A connect counts only when the socket reports no error: a refused port fails at once,
// well inside the time-out; texts that are no address fail too. The address field keeps
// at most 19 characters whatever it is given.
TEST(Connect_Outcome, OnlyAnErrorFreeSocketConnects) {
    CLoopbackPeer peer;
    CRefusedPort refusedPort;
    const int refused = refusedPort.Port();
    ASSERT_NE(0, refused);
    const std::string longAddress(40, '1');
    struct Case {
        const char* name;
        const char* address;
        int port;
        int result;
        std::string storedAddress;
        DWORD maxMs;  // texts that are no address may take the whole time-out
    };
    const Case cases[] = {
        {"listening peer", "127.0.0.1", peer.Port(), 1, "127.0.0.1", 1000},
        {"refused port", "127.0.0.1", refused, 0, "127.0.0.1", 1000},
        {"not an address", "node.example", refused, 0, "node.example", 2500},
        {"address of 40 characters", longAddress.c_str(), refused, 0, std::string(19, '1'), 2500},
        {"null address", nullptr, refused, 0, "", 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetTcpTimings timings = FastTimings();
        timings.connectTimeoutMs = 2000;
        CLineClient client(timings);
        const DWORD start = ::GetTickCount();
        EXPECT_EQ(c.result, client.Connect(c.address, c.port));
        EXPECT_LT(::GetTickCount() - start, c.maxMs);
        EXPECT_EQ(c.storedAddress, client.GetPeerAddress());
        EXPECT_EQ(c.port, client.GetPeerPort());
        EXPECT_EQ(c.result, client.IsConnected());
        EXPECT_EQ(c.result ? 1 : 0, client.GetThreadState());
    }
}

// A connected client refuses a second Connect and keeps its link, but takes the new
// address and port for its next reconnect.
TEST(Connect_WhileConnected, RefusedButStoresAddress) {
    CLoopbackPeer peer;
    CLineClient client;
    ASSERT_EQ(1, client.Connect("127.0.0.1", peer.Port()));
    EXPECT_EQ(0, client.Connect("127.0.0.9", 4321));
    EXPECT_STREQ("127.0.0.9", client.GetPeerAddress());
    EXPECT_EQ(4321, client.GetPeerPort());
    EXPECT_EQ(1, client.SendData(6, "still\n"));
    EXPECT_TRUE(peer.WaitReceived(0, "still\n", 2000));
    EXPECT_EQ(1, peer.Accepted());
}

// The queue holds at most 0xFFFE bytes and only while a receive thread runs; what it
// takes arrives whole.
TEST(SendData_Queue, LimitAndThreadState) {
    CLoopbackPeer peer;
    CLineClient client;
    const std::string big(0xFFFF, 'q');
    EXPECT_EQ(0, client.SendData(10, big.data())) << "no receive thread yet";
    ASSERT_EQ(1, client.Connect("127.0.0.1", peer.Port()));
    struct Case {
        const char* name;
        int length;
        int result;
    };
    const Case cases[] = {
        {"0xFFFE bytes", 0xFFFE, 1},
        {"0xFFFF bytes", 0xFFFF, 0},
        {"negative length", -1, 0},
        {"nothing", 0, 1},
    };
    size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WaitFor([&] { return client.GetSendCount() == 0; }, 2000));
        EXPECT_EQ(c.result, client.SendData(c.length, big.data()));
        if (c.result) expected += static_cast<size_t>(c.length);
    }
    EXPECT_TRUE(WaitFor([&] { return peer.Received(0).size() == expected; }, 3000));
    EXPECT_EQ(std::string(expected, 'q'), peer.Received(0));
}

// Before its first data a node that says nothing is dropped after the silence limit (no
// heartbeat is armed), reported and reconnected; the limit holds when the millisecond
// counter wraps round zero too.
TEST(ThreadServer_Silence, QuietNodeDroppedAndReconnected) {
    struct Case {
        const char* name;
        bool wrapping;
    };
    const Case cases[] = {{"system clock", false}, {"clock wrapping round zero", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempLog log;
        CLoopbackPeer peer;
        CStatusRecorder status;
        NetTcpTimings timings = FastTimings();
        if (c.wrapping) {
            g_clockOffset = 0xFFFFFFFFu - ::timeGetTime() - 300;
            timings.clock = &WrappingClock;
        }
        CLineClient client(timings);
        client.SetLinkOwner(&status);
        client.SetAutoReconnect(1);
        ASSERT_EQ(1, client.Connect("127.0.0.1", peer.Port()));
        ASSERT_TRUE(peer.WaitAccepted(2, 4000));
        const std::vector<DWORD> accepts = peer.AcceptTimes();
        EXPECT_GE(accepts[1] - accepts[0], timings.silenceLimitMs - 50);
        EXPECT_LT(accepts[1] - accepts[0], timings.silenceLimitMs + 1000);
        EXPECT_EQ(std::vector<int>{0}, status.States());
        EXPECT_EQ(1, client.Disconnects());
        EXPECT_TRUE(peer.Received(0).empty()) << "no heartbeat before the first data";
        EXPECT_TRUE(client.Heartbeats().empty());
        EXPECT_TRUE(log.Contains("The link to the node ends: nothing received for "));
    }
}

// Once data has arrived, a quiet node gets a heartbeat after each idle time, and each
// heartbeat restarts the silence limit: the link outlives the limit many times over.
TEST(ThreadServer_Heartbeat, KeepsAQuietLinkAlive) {
    CLoopbackPeer peer;
    CLineClient client;
    ASSERT_EQ(1, client.Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(peer.WaitAccepted(1, 2000));
    peer.Send("hello\n");
    ::Sleep(3 * client.GetTimings().silenceLimitMs);
    EXPECT_EQ(1, peer.Accepted());
    EXPECT_EQ(1, client.IsConnected());
    const std::vector<DWORD> beats = client.Heartbeats();
    ASSERT_GE(beats.size(), 3u);
    for (size_t i = 1; i < beats.size(); ++i) EXPECT_GE(beats[i] - beats[i - 1], client.GetTimings().heartbeatIdleMs);
    EXPECT_TRUE(WaitFor([&] { return CountOf(peer.Received(0), "hb\n") >= beats.size(); }, 1000));
}

// A pass that sends queued data sends no heartbeat: while the queue has something in
// every pass, no heartbeat goes out, however long the node has been quiet.
TEST(ThreadServer_Heartbeat, NotInAPassThatSentData) {
    CLoopbackPeer peer;
    NetTcpTimings timings = FastTimings();
    timings.silenceLimitMs = 10000;
    CLineClient client(timings);
    ASSERT_EQ(1, client.Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(peer.WaitAccepted(1, 2000));
    peer.Send("hello\n");
    ASSERT_TRUE(WaitFor([&] { return client.Frames().size() == 1; }, 2000));
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < 4 * timings.heartbeatIdleMs) {
        client.SendData(2, "d\n");
        ::Sleep(5);
    }
    EXPECT_TRUE(client.Heartbeats().empty());
    EXPECT_TRUE(WaitFor([&] { return !client.Heartbeats().empty(); }, 2 * timings.heartbeatIdleMs));
}

// A frame handler that returns 0 closes the link after its frame was consumed, without
// the disconnect handling and without reconnecting.
TEST(ThreadServer_HandlerClose, ClosesWithoutReconnect) {
    CTempLog log;
    CLoopbackPeer peer;
    CStatusRecorder status;
    CLineClient client;
    ASSERT_NO_FATAL_FAILURE(ConnectOwned(client, status, peer));
    peer.Send("one\nbye\nafter\n");
    ASSERT_TRUE(WaitFor([&] { return client.GetThreadState() == 0; }, 2000));
    EXPECT_EQ((std::vector<std::string>{"one", "bye"}), client.Frames());
    EXPECT_EQ(6u, client.Buffered()) << "only the frame after the closing one is left";
    EXPECT_EQ(CNetTcpC::kCloseByHandler, client.GetCloseReason());
    EXPECT_TRUE(WaitFor([&] { return peer.ClosedByClient(0); }, 2000));
    ::Sleep(3 * client.GetTimings().reconnectPauseMs);
    EXPECT_EQ(1, peer.Accepted());
    EXPECT_EQ(0, client.Disconnects());
    EXPECT_TRUE(status.States().empty());
    EXPECT_EQ(0, client.IsReconnectRunning());
    EXPECT_TRUE(log.Contains("The link to the node ends: closed by a frame handler"));
}

// A frame whose handling throws is dropped alone: the exception leaves neither the
// receive thread nor the link, and the frames behind it are handled as usual.
TEST(ThreadServer_HandlerThrows, FrameDroppedLinkKept) {
    CTempLog log;
    CLoopbackPeer peer;
    CStatusRecorder status;
    CLineClient client;
    ASSERT_NO_FATAL_FAILURE(ConnectOwned(client, status, peer));
    peer.Send("one\nthrow\ntwo\n");
    ASSERT_TRUE(WaitFor([&] { return client.Frames().size() == 3; }, 2000));
    EXPECT_EQ((std::vector<std::string>{"one", "throw", "two"}), client.Frames());
    EXPECT_EQ(0u, client.Buffered());
    EXPECT_TRUE(log.Contains("A received frame could not be handled (frame refused by the test); it is dropped"));
    EXPECT_EQ(1, client.SendData(6, "still\n"));
    EXPECT_TRUE(peer.WaitReceived(0, "still\n", 2000));
    EXPECT_EQ(1, client.IsConnected());
    EXPECT_EQ(1, peer.Accepted());
    EXPECT_TRUE(status.States().empty());
}

// After a loss the first attempt follows at once; while the node refuses, each further
// attempt waits the pause after the previous one; when the node is back the link is.
TEST(ReconnectThread_Pause, AttemptsSpacedWhileRefused) {
    CTempLog log;
    CLoopbackPeer peer;
    CStatusRecorder status;
    CLineClient client;
    ASSERT_NO_FATAL_FAILURE(ConnectOwned(client, status, peer));
    peer.StopListening();
    const DWORD lostAt = ::GetTickCount();
    peer.CloseNewest();
    ASSERT_TRUE(WaitFor([&] { return client.Attempts().size() >= 4; }, 5000));
    ASSERT_TRUE(peer.ListenAgain());
    ASSERT_TRUE(peer.WaitAccepted(2, 3000));
    EXPECT_TRUE(WaitFor([&] { return client.IsConnected() == 1 && client.IsReconnectRunning() == 0; }, 2000));

    const std::vector<DWORD> attempts = client.Attempts();
    const DWORD pause = client.GetTimings().reconnectPauseMs;
    EXPECT_LT(attempts[0] - lostAt, pause) << "the first attempt follows the loss";
    for (size_t i = 1; i < attempts.size(); ++i) EXPECT_GE(attempts[i] - attempts[i - 1] + 20, pause);
    EXPECT_EQ(std::vector<int>{0}, status.States());
    EXPECT_EQ(1, client.SendData(6, "again\n"));
    EXPECT_TRUE(peer.WaitReceived(1, "again\n", 2000));
    EXPECT_TRUE(log.Contains("The link to the node ends: closed by the peer"));
}

// A link that the reconnect thread made and that is lost again while that thread is
// still finishing must be reconnected too, not left dead with auto-reconnect on.
TEST(ReconnectThread_QuickLoss, LinkLostDuringReconnectIsReconnected) {
    CLoopbackPeer peer;
    NetTcpTimings timings = FastTimings();
    timings.connectSettleMs = 300;  // the product's pause, during which the thread still runs
    CLineClient client(timings);
    client.SetAutoReconnect(1);
    ASSERT_EQ(1, client.Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(peer.WaitAccepted(1, 2000));
    peer.SetCloseOnAccept(true);
    peer.CloseNewest();
    ASSERT_TRUE(peer.WaitAccepted(3, 5000));
    peer.SetCloseOnAccept(false);
    EXPECT_TRUE(WaitFor([&] { return client.IsConnected() == 1 && client.IsReconnectRunning() == 0; }, 5000));
    EXPECT_EQ(1, client.SendData(3, "ok\n"));
    EXPECT_TRUE(WaitFor([&] { return peer.ReceivedLast() == "ok\n"; }, 2000));
}

// A node that stops reading fills the link; the receive thread goes on handling what
// the node sends, gives the link up after the stall limit and reconnects, and the new
// connection starts with an empty queue.
TEST(ThreadServer_StoppedReader, DoesNotFreezeAndDropsTheLink) {
    CLoopbackPeer peer(4096);
    CStatusRecorder status;
    CTempLog log;
    CLineClient client;
    ASSERT_NO_FATAL_FAILURE(ConnectOwned(client, status, peer));
    client.SetSocketSendBuffer(4096);
    peer.SetReading(false);

    const std::string block(0x8000, 'z');
    const DWORD start = ::GetTickCount();
    int ticks = 0;
    while (status.Count() == 0 && ::GetTickCount() - start < 20000) {
        client.SendData(static_cast<int>(block.size()), block.data());
        if (ticks < 1000) {
            peer.Send("tick\n");
            ++ticks;
        }
        ::Sleep(10);
    }
    ASSERT_EQ(std::vector<int>{0}, status.States()) << "the link was never given up";
    EXPECT_TRUE(log.Contains("Send stalled for"));
    // Frames kept arriving while the queue was stuck.
    EXPECT_GT(client.Frames().size(), 10u);

    peer.SetReading(true);
    ASSERT_TRUE(peer.WaitAccepted(2, 3000));
    ASSERT_TRUE(WaitFor([&] { return client.GetThreadState() == 1; }, 2000));
    EXPECT_EQ(1, client.SendData(6, "fresh\n"));
    EXPECT_TRUE(peer.WaitReceived(1, "fresh\n", 2000));
    EXPECT_EQ("fresh\n", peer.Received(1));
}

// Disconnect never forces the stopping state without a receive thread, so a later
// Connect starts one and sends work.
TEST(Disconnect_NoReceiveThread, LeavesTheStateAlone) {
    CLoopbackPeer peer;
    CLineClient client;
    client.Disconnect();
    EXPECT_EQ(0, client.GetThreadState());
    ASSERT_EQ(1, client.Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(peer.WaitAccepted(1, 2000));
    peer.CloseNewest();
    ASSERT_TRUE(WaitFor([&] { return client.GetThreadState() == 0; }, 2000));
    client.Disconnect();
    EXPECT_EQ(0, client.GetThreadState());
    ASSERT_EQ(1, client.Connect("127.0.0.1", peer.Port()));
    EXPECT_EQ(1, client.SendData(2, "x\n"));
    EXPECT_TRUE(peer.WaitReceived(1, "x\n", 2000));
}

// Disconnect gives up waiting after its bound even when the receive thread is busy; the
// client is still deleted safely right after, because deleting joins the thread.
TEST(Disconnect_TimeOut, DeleteStillWaitsForTheThread) {
    CLoopbackPeer peer;
    const int baseline = ThreadCount();
    NetTcpTimings timings = FastTimings();
    timings.disconnectPolls = 5;  // 100 ms
    auto* client = new CLineClient(timings);
    ASSERT_EQ(1, client->Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(peer.WaitAccepted(1, 2000));
    peer.Send("slow\n");
    ASSERT_TRUE(WaitFor([&] { return client->Frames().size() == 1; }, 2000));
    const DWORD start = ::GetTickCount();
    client->Disconnect();
    const DWORD took = ::GetTickCount() - start;
    EXPECT_GE(took, 90u);
    EXPECT_LT(took, 600u);
    EXPECT_EQ(CNetTcpC::kThreadStopping, client->GetThreadState());
    delete client;
    EXPECT_EQ(baseline, ThreadCount());
    EXPECT_TRUE(peer.ClosedByClient(0) || WaitFor([&] { return peer.ClosedByClient(0); }, 1000));
}

// Repeated connect, Disconnect and delete, with the link up, lost and reconnecting, or
// never made: Disconnect returns within its bound and no thread outlives its client.
TEST(Disconnect_DeleteCycles, NoThreadOutlivesItsClient) {
    CLoopbackPeer peer;
    {
        // The first traffic makes the system start threads of its own, once, and the
        // first trace makes GoogleTest start its thread-local watcher.
        SCOPED_TRACE("warm-up");
        CLineClient warmUp;
        ASSERT_EQ(1, warmUp.Connect("127.0.0.1", peer.Port()));
        warmUp.SendData(4, "hey\n");
        ASSERT_TRUE(peer.WaitReceived(0, "hey\n", 2000));
        peer.Send("yo\n");
        ASSERT_TRUE(WaitFor([&] { return warmUp.Frames().size() == 1; }, 2000));
    }
    DWORD handlesBefore = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &handlesBefore);
    const int baseline = ThreadCount();
    const NetTcpTimings timings = FastTimings();
    const DWORD bound = timings.disconnectPolls * timings.disconnectPollMs + 500;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        auto* client = new CLineClient(timings);
        client->SetAutoReconnect(1);
        const int accepted = peer.Accepted();
        switch (i % 3) {
        case 0:  // connected and talking
            ASSERT_EQ(1, client->Connect("127.0.0.1", peer.Port()));
            client->SendData(4, "hey\n");
            ASSERT_TRUE(peer.WaitAccepted(accepted + 1, 2000));
            peer.Send("yo\n");
            break;
        case 1:  // lost, with the reconnect thread refused and pausing
            ASSERT_EQ(1, client->Connect("127.0.0.1", peer.Port()));
            ASSERT_TRUE(peer.WaitAccepted(accepted + 1, 2000));
            peer.StopListening();
            peer.CloseNewest();
            ASSERT_TRUE(WaitFor([&] { return client->Attempts().size() >= 1; }, 3000));
            break;
        default:  // never connected
            break;
        }
        const DWORD start = ::GetTickCount();
        client->Disconnect();
        EXPECT_LT(::GetTickCount() - start, bound);
        delete client;
        EXPECT_EQ(baseline, ThreadCount());
        if (i % 3 == 1) {
            ASSERT_TRUE(peer.ListenAgain());
        }
    }
    // Thread handles and sockets of the clients are all closed; the peer keeps the
    // sockets of its accepted connections, which it closes only at its end.
    DWORD handlesAfter = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &handlesAfter);
    EXPECT_LE(handlesAfter, handlesBefore + static_cast<DWORD>(peer.Accepted()) + 2);
}

// Once the owner has cleared the link owner, a loss reports to nobody.
TEST(ReportConnectStatus_Cleared, NoReportAfterTheOwnerLeft) {
    CLoopbackPeer peer;
    CStatusRecorder status;
    CLineClient client;
    ASSERT_NO_FATAL_FAILURE(ConnectOwned(client, status, peer));
    peer.CloseNewest();
    ASSERT_TRUE(peer.WaitAccepted(2, 3000));
    client.SetLinkOwner(nullptr);
    peer.CloseNewest();
    ASSERT_TRUE(peer.WaitAccepted(3, 3000));
    EXPECT_EQ(std::vector<int>{0}, status.States());
}
