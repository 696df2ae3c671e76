// What a preview costs when an installation has hundreds of transmitters: the frame pool's
// memory follows the frames it carries, a tile that nobody can see holds no drawing objects
// and decodes next to nothing, and a transmitter that turns every connection away is not
// asked again in a tight loop.
#include "preview/FrameBufferPool.h"
#include "preview/StreamPlayer.h"
#include "tests/preview/WindowTestUtil.h"
#include "tools/siminstall/TransmitterServer.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace previewtest;
using namespace testsupport;

namespace {

std::string StreamUrl(const std::string& address) { return "http://" + address + "/stream"; }

void EnsureWinsock() {
    static bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    ASSERT_TRUE(started);
}

TransmitterConfig Small(const char* address, SimMisbehaviour misbehave = SimMisbehaviour::None) {
    TransmitterConfig c;
    c.name = address;
    c.address = address;
    c.width = 320;
    c.height = 180;
    c.fps = 25;
    c.cycleFrames = 6;
    c.misbehave = misbehave;
    return c;
}

std::vector<unsigned char> Frame(int length) { return std::vector<unsigned char>(length, 0x5A); }

}  // namespace

// A player whose play thread keeps up carries one frame at a time: the pool holds that
// frame's worth, not 30 buffers of the largest frame. A lagging one holds what waits, and
// a buffer grows only when a larger frame comes.
TEST(FramePool_Memory, HeldByTheFramesCarried) {
    CFrameBufferPool pool;
    FrameBuffer* work = CreateFrameBuffer();
    ASSERT_NE(work, nullptr);
    pool.AllocateBuffers();
    EXPECT_EQ(pool.GetBufferCount(), CFrameBufferPool::kBufferCount);
    EXPECT_EQ(pool.GetAllocatedBytes(), 0u);

    const std::vector<unsigned char> small = Frame(3000), large = Frame(50000);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(pool.PutFrame(small.data(), 3000), 0);
        ASSERT_EQ(pool.GetFrame(work), 0);
    }
    EXPECT_EQ(pool.GetAllocatedBytes(), size_t(CFrameBufferPool::kGrowStep)) << "one frame in flight, one buffer";

    for (int i = 0; i < 5; ++i) ASSERT_EQ(pool.PutFrame(small.data(), 3000), 0);
    EXPECT_EQ(pool.GetAllocatedBytes(), 5u * CFrameBufferPool::kGrowStep) << "five frames waiting";
    for (int i = 0; i < 5; ++i) ASSERT_EQ(pool.GetFrame(work), 0);

    ASSERT_EQ(pool.PutFrame(large.data(), 50000), 0);
    ASSERT_EQ(pool.GetFrame(work), 0);
    EXPECT_EQ(work->m_nLength, 50000);
    EXPECT_EQ(pool.GetAllocatedBytes(), 4u * CFrameBufferPool::kGrowStep + CFrameBufferPool::kBufferSize);
    EXPECT_EQ(pool.GetBufferCount(), CFrameBufferPool::kBufferCount);
    pool.FreeBuffers();
    DeleteFrameBuffer(work);
}

// A source tile on a page of its list that is not shown lies outside the list. Its player
// takes its first frame (the tile may be dragged as soon as its page shows), then lets the
// stream wait, and holds no drawing objects; once the tile is moved into the list it draws
// at the stream's rate. A hidden list costs its players their drawing objects too, while
// their streams go on at one frame a second.
TEST(Player_Unseen, TileOutsideItsListWaitsWithoutDrawingObjects) {
    EnsureWinsock();
    CSimTransmitter tx;
    std::string error;
    ASSERT_TRUE(tx.Start(Small("127.0.3.10"), &error)) << error;
    HWND main = CreateTestWindow(0, 0, 900, 400, true);
    HWND list = CreateTestWindow(20, 20, 600, 200, true, main);
    HWND tile = CreateTestWindow(700, 20, 192, 133, true, list);   // the list's next page
    CStreamPlayer player;
    player.Start(StreamUrl("127.0.3.10").c_str(), tile);
    EXPECT_EQ(player.GetDrawingRendererCount(), 0) << "nothing is set up before a picture";
    ASSERT_TRUE(PumpUntil([&] { return player.m_bFrameReceived == 1 && player.IsParked(); }, 10000));
    const long accepted = player.m_nFramesAccepted;
    PumpFor(800);   // 20 frames of the stream, were it read
    EXPECT_LE(player.m_nFramesAccepted, accepted + 2) << "the stream goes on for nobody";
    EXPECT_EQ(player.m_bFrameReceived, 1);
    EXPECT_FALSE(player.IsSeen());
    EXPECT_EQ(player.GetDrawingRendererCount(), 0);
    EXPECT_LE(player.m_nFramesDecoded, 2);
    EXPECT_LE(player.GetPoolBytes(), size_t(CFrameBufferPool::kBufferSize));

    ::MoveWindow(tile, 10, 20, 192, 133, TRUE);   // its page is shown
    const long decoded = player.m_nFramesDecoded;
    EXPECT_TRUE(PumpUntil([&] { return player.GetDrawingRendererCount() == 1 && player.m_nFramesDecoded >= decoded + 20; },
                          10000))
        << "drawing " << player.GetDrawingRendererCount() << ", decoded " << player.m_nFramesDecoded - decoded;
    EXPECT_TRUE(player.IsSeen());
    EXPECT_FALSE(player.IsParked());

    ::ShowWindow(list, SW_HIDE);   // the whole list goes, as while the node reconnects
    EXPECT_TRUE(PumpUntil([&] { return player.GetDrawingRendererCount() == 0 && !player.IsSeen(); }, 5000));
    const long before = player.m_nFramesDecoded, acceptedBefore = player.m_nFramesAccepted;
    PumpFor(1500);
    EXPECT_FALSE(player.IsParked());
    EXPECT_GT(player.m_nFramesAccepted, acceptedBefore + 20) << "a hidden tile's stream goes on";
    EXPECT_LE(player.m_nFramesDecoded, before + 3) << "about one frame a second is decoded for a hidden tile";
    player.Stop();
    ::DestroyWindow(main);
    tx.Stop();
}

// A transmitter that accepts and at once closes every connection, and one that accepts and
// never answers, are both asked again at the pace of the socket's time-out (about two
// connections a second), not as fast as the connections can be made.
TEST(Player_Retry, TransmitterThatSendsNothingIsAskedAtOnePace) {
    EnsureWinsock();
    const struct {
        const char* name;
        const char* address;
        SimMisbehaviour misbehave;
    } cases[] = {
        { "closes at once", "127.0.3.11", SimMisbehaviour::CloseAtOnce },
        { "silent", "127.0.3.12", SimMisbehaviour::Silent },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSimTransmitter tx;
        std::string error;
        ASSERT_TRUE(tx.Start(Small(c.address, c.misbehave), &error)) << error;
        CStreamPlayer player;
        const ULONGLONG start = ::GetTickCount64();
        player.Start(StreamUrl(c.address).c_str(), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return tx.Connections() >= 5; }, 20000)) << tx.Connections() << " connections";
        const ULONGLONG took = ::GetTickCount64() - start;
        // Four pauses of a socket time-out lie between the first connection and the fifth.
        EXPECT_GE(took, 4u * CStreamPlayer::kSocketTimeoutMs - 200) << "five connections in " << took << " ms";
        player.Stop();
        tx.Stop();
    }
}
