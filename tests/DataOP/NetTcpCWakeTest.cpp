// The receive thread's wait between two passes. Its step is made far longer than any test
// waits (ten minutes), so whatever happens within a test's wait happened because the wait
// was ended early: by bytes queued, by the peer's data or close, or by a stop.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DataOP/NetTcpC.h"
#include "tests/DataOP/LinkTestUtil.h"

using namespace linktest;

namespace {

const DWORD kLongStepMs = 10 * 60 * 1000;
// How long a test waits for the outcome; a tenth of a step would do as well.
const DWORD kWaitMs = 10000;

NetTcpTimings LongStep() {
    NetTcpTimings t = FastTimings();
    t.selectStepMs = kLongStepMs;
    // Neither the keep-alive nor the silence limit may end a wait during a test.
    t.heartbeatIdleMs = kLongStepMs * 2;
    t.silenceLimitMs = kLongStepMs * 2;
    return t;
}

// One frame per "\n", recorded in order.
class CLineLink : public CNetTcpC {
public:
    CLineLink() { SetTimings(LongStep()); }
    ~CLineLink() override { Shutdown(); }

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
        std::lock_guard<std::mutex> lock(m_lock);
        m_frames.push_back(frame);
        return 1;
    }
    void Heartbeat() override {}
    void OnDisconnect() override { ++m_disconnects; }

    size_t FrameCount() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_frames.size();
    }
    int Disconnects() const { return m_disconnects; }

private:
    DWORD m_frameEnd = 0;
    std::mutex m_lock;
    std::vector<std::string> m_frames;
    std::atomic<int> m_disconnects{0};
};

// Connected, with the receive thread past its first pass and waiting: a frame from the
// peer has been handled, and the thread went on into its next step's wait (it does so at
// once; the test notices the frame only after polling).
void ConnectAndSettle(CLineLink& link, CLoopbackPeer& peer) {
    ASSERT_EQ(1, link.Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(peer.WaitAccepted(1, kWaitMs));
    ASSERT_TRUE(peer.Send("hello\n"));
    ASSERT_TRUE(WaitFor([&] { return link.FrameCount() == 1; }, kWaitMs));
}

}  // namespace

// Commands queued while the receive thread waits go out at once, not at the end of its
// step, byte for byte and in the order queued, from whichever thread queued them.
TEST(NetTcpC_Wait, QueuedBytesEndTheWait) {
    // The peer goes first, so a link whose thread still waits loses it and ends.
    CLineLink link;
    CLoopbackPeer peer;
    ConnectAndSettle(link, peer);
    ASSERT_EQ(1, link.SendData(12, "matrix get\r\n"));
    EXPECT_TRUE(peer.WaitReceived(0, "matrix get\r\n", kWaitMs)) << "the queued bytes waited for the step";

    // Another thread queues two more while this one waits for them.
    std::thread other([&] {
        link.SendData(16, "param get Hall\r\n");
        link.SendData(12, "matrix get\r\n");
    });
    other.join();
    EXPECT_TRUE(peer.WaitReceived(0, "matrix get\r\nparam get Hall\r\nmatrix get\r\n", kWaitMs));
    EXPECT_EQ(peer.Received(0), "matrix get\r\nparam get Hall\r\nmatrix get\r\n");
    EXPECT_EQ(link.GetSendCount(), 0u);
}

// The peer's data and its close end the wait as before: a frame is handled, a closed link
// is found lost.
TEST(NetTcpC_Wait, PeerDataAndCloseEndTheWait) {
    // The peer goes first, so a link whose thread still waits loses it and ends.
    CLineLink link;
    CLoopbackPeer peer;
    ConnectAndSettle(link, peer);
    ASSERT_TRUE(peer.Send("report\n"));
    EXPECT_TRUE(WaitFor([&] { return link.FrameCount() == 2; }, kWaitMs)) << "the frame waited for the step";
    peer.CloseNewest();
    EXPECT_TRUE(WaitFor([&] { return link.Disconnects() == 1; }, kWaitMs)) << "the close waited for the step";
    EXPECT_EQ(link.GetThreadState(), CNetTcpC::kNoThread);
}

// Stopping ends the wait: Disconnect returns with the thread ended, and Shutdown joins it,
// though a step would last ten minutes.
TEST(NetTcpC_Wait, StopEndsTheWait) {
    struct Case {
        const char* name;
        bool shutdown;
    } cases[] = { { "Disconnect", false }, { "Shutdown", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLineLink link;
        CLoopbackPeer peer;
        ConnectAndSettle(link, peer);
        std::atomic<bool> stopped{ false };
        std::thread stopper([&] {
            if (c.shutdown)
                link.Shutdown();
            else
                link.Disconnect();
            stopped = true;
        });
        EXPECT_TRUE(WaitFor([&] { return stopped.load(); }, kWaitMs)) << "the stop waited for the step";
        // Disconnect gives up polling after its bound; the thread must have ended by then.
        EXPECT_EQ(link.GetThreadState(), CNetTcpC::kNoThread) << "the thread still waits for its step";
        // A thread that still waits is released by the peer's close, so that a failing
        // case ends rather than sit out the step.
        peer.CloseNewest();
        stopper.join();
    }
}
