#include "preview/StreamPlayer.h"
#include "tests/preview/PreviewTestUtil.h"
#include "tests/preview/WindowTestUtil.h"
#include "tools/siminstall/TransmitterServer.h"
#include <gtest/gtest.h>
#include "model/PXSceneInfo.h"
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace previewtest;
using namespace testsupport;

namespace {

// Stop's own waits are bounded by the socket time-outs (500 ms) and the one-second
// connection wait; a Stop that takes longer is stuck behind a thread.
const ULONGLONG kStopBoundMs = 4000;

ULONGLONG TimedStop(CStreamPlayer& player) {
    ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(player.Stop(), 0);
    ULONGLONG took = ::GetTickCount64() - start;
    EXPECT_LT(took, kStopBoundMs);
    EXPECT_FALSE(player.AreThreadsRunning());
    EXPECT_EQ(player.m_bFrameReceived, 0);
    return took;
}

std::string StreamUrl(const char* address) { return std::string("http://") + address + "/stream"; }

// A part the framer accepts: FF D8, filler, FF D9 (the decoder refuses it, which these
// framing tests do not mind).
std::string FakeJpeg(size_t length, char fill = 'j') {
    std::string jpeg(length, fill);
    jpeg[0] = '\xFF';
    jpeg[1] = '\xD8';
    jpeg[length - 2] = '\xFF';
    jpeg[length - 1] = '\xD9';
    return jpeg;
}

std::string Part(const std::string& jpeg, const char* lengthName = "Content-Length") {
    return std::string("--b\r\nContent-Type: image/jpeg\r\n") + lengthName + ": " + std::to_string(jpeg.size()) +
           "\r\n\r\n" + jpeg + "\r\n";
}

// A part whose header has lines before and after its length line (each ending in CR LF).
std::string PartAround(const std::string& before, const std::string& jpeg, const std::string& after) {
    return "--b\r\n" + before + "Content-Length: " + std::to_string(jpeg.size()) + "\r\n" + after + "\r\n" + jpeg +
           "\r\n";
}

const char kStreamHeader[] = "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=b\r\n\r\n";

// Serves one scripted byte stream per connection (script(index) gives it), then holds
// the connection open until the client goes.
struct ScriptedStream {
    explicit ScriptedStream(const char* address, std::function<std::string(int)> script,
                            std::function<void(SOCKET, const std::string&)> sender = nullptr) {
        EXPECT_TRUE(server.Start(address, 80, [script, sender](SOCKET s, int index) {
            if (ReadRequest(s).empty()) return;
            std::string bytes = script(index);
            if (sender) sender(s, bytes);
            else SendText(s, bytes);
            ReadRequest(s, 3000);   // hold until the client closes
        }));
    }
    LoopbackServer server;
};

struct Case {
    const char* name;
    std::string stream;
    long accepted;
    long rejected;
};

// The framer's rules against exact byte streams, all sent in one burst: small frames and
// bursts lose nothing, wrong lengths are judged before any byte is read, and the stream
// stays in step behind every rejected part.
TEST(StreamPlayer_Framing, BurstsAndLengthRules) {
    EnsureWinsock();
    std::string many;
    for (int i = 0; i < 20; ++i) many += Part(FakeJpeg(100 + i));
    const Case cases[] = {
        { "twenty_small_frames_in_one_send", many, 20, 0 },
        { "largest_frame_then_small", Part(FakeJpeg(50175)) + Part(FakeJpeg(40)), 2, 0 },
        { "one_byte_too_large_is_skipped_in_step", Part(FakeJpeg(50176)) + Part(FakeJpeg(40)), 1, 1 },
        { "zero_and_negative_lengths", "--b\r\nContent-Length: 0\r\n\r\n--b\r\nContent-Length: -5\r\n\r\n" +
                                            Part(FakeJpeg(60)), 1, 2 },
        { "lower_case_length_name", Part(FakeJpeg(70), "Content-length") + Part(FakeJpeg(70), "content-length"), 2, 0 },
        { "missing_jpeg_marks", Part(std::string(80, 'x')) + Part(FakeJpeg(80)), 1, 1 },
        // The length line first, in the middle and last, and among further lines of a
        // transmitter's own: every part is found behind its blank line.
        { "header_lines_in_any_order",
          PartAround("", FakeJpeg(90), "Content-Type: image/jpeg\r\n") +
              PartAround("Content-Type: image/jpeg\r\n", FakeJpeg(91), "X-Timestamp: 1718000000.123\r\n") +
              Part(FakeJpeg(92)) +
              PartAround("Content-Type: image/jpeg\r\nX-Frame: 4\r\n", FakeJpeg(93),
                         "X-Timestamp: 1718000000.456\r\nX-Resolution: 352x288\r\n"),
          4, 0 },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char address[32];
        snprintf(address, sizeof(address), "127.0.10.%d", 10 + index++);
        ScriptedStream server(address, [&c](int) { return kStreamHeader + c.stream; });
        CStreamPlayer player;
        player.Start(StreamUrl(address).c_str(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return player.m_nFramesAccepted + player.m_nPartsRejected >= c.accepted + c.rejected; },
                            5000));
        PumpFor(200);
        EXPECT_EQ(player.m_nFramesAccepted, c.accepted);
        EXPECT_EQ(player.m_nPartsRejected, c.rejected);
        TimedStop(player);
    }
}

// A length that a 32-bit reader would wrap to 1 is far too large: its part is consumed, not
// taken, until the connection ends; the next connection's frames are taken again.
TEST(StreamPlayer_Framing, LengthBeyond32BitsIsRejectedAndConsumed) {
    EnsureWinsock();
    ScriptedStream server("127.0.10.30", [](int index) {
        if (index == 0)
            return kStreamHeader + std::string("--b\r\nContent-Length: 4294967297\r\n\r\n") + Part(FakeJpeg(90)) +
                   Part(FakeJpeg(90));
        return kStreamHeader + Part(FakeJpeg(90)) + Part(FakeJpeg(90)) + Part(FakeJpeg(90));
    }, [](SOCKET s, const std::string& bytes) {
        SendText(s, bytes);
        if (bytes.find("4294967297") != std::string::npos) ::shutdown(s, SD_SEND);
    });
    CStreamPlayer player;
    player.Start(StreamUrl("127.0.10.30").c_str(), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return player.m_nFramesAccepted >= 3; }, 6000));
    EXPECT_EQ(player.m_nFramesAccepted, 3);
    EXPECT_EQ(player.m_nPartsRejected, 1);
    TimedStop(player);
}

// Headers and frames that trickle in, a few bytes per send, are kept across receives.
TEST(StreamPlayer_Framing, TrickledPartsAreAssembled) {
    EnsureWinsock();
    // The second part's blank line comes a line after its length: it arrives in a later
    // send than the length does.
    const std::string stream = kStreamHeader + Part(FakeJpeg(300)) +
                               PartAround("", FakeJpeg(3000), "Content-Type: image/jpeg\r\nX-Timestamp: 1718000000.5\r\n") +
                               Part(FakeJpeg(50));
    ScriptedStream server("127.0.10.31", [&](int) { return stream; }, [](SOCKET s, const std::string& bytes) {
        for (size_t at = 0; at < bytes.size(); at += 37) {
            SendText(s, bytes.substr(at, 37));
            ::Sleep(1);
        }
    });
    CStreamPlayer player;
    player.Start(StreamUrl("127.0.10.31").c_str(), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return player.m_nFramesAccepted >= 3; }, 6000));
    EXPECT_EQ(player.m_nFramesAccepted, 3);
    EXPECT_EQ(player.m_nPartsRejected, 0);
    TimedStop(player);
}

struct SimCase {
    const char* name;
    TransmitterConfig config;
};

TransmitterConfig Sim(const char* address, int w, int h, bool chroma422, SimMisbehaviour m = SimMisbehaviour::None,
                      int afterFrames = 10) {
    TransmitterConfig c;
    c.name = address;
    c.address = address;
    c.width = w;
    c.height = h;
    c.chroma422 = chroma422;
    c.cycleFrames = 10;
    c.misbehave = m;
    c.afterFrames = afterFrames;
    return c;
}

// Real streams of the simulated transmitters, in both chroma layouts and at the smallest
// and largest sizes: frames arrive, decode, and the tile may be dragged.
TEST(StreamPlayer_Sim, FramesArriveAndDecode) {
    EnsureWinsock();
    const SimCase cases[] = {
        { "cif_420", Sim("127.0.10.40", 352, 288, false) },
        { "hd_422", Sim("127.0.10.41", 1280, 720, true) },
    };
    for (const SimCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSimTransmitter tx;
        std::string error;
        ASSERT_TRUE(tx.Start(c.config, &error)) << error;
        CStreamPlayer player;
        EXPECT_EQ(player.m_bFrameReceived, 0);
        player.Start(StreamUrl(c.config.address.c_str()).c_str(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return player.m_bFrameReceived == 1 && player.m_nFramesDecoded >= 5; }, 5000));
        EXPECT_EQ(player.m_nPartsRejected, 0);
        TimedStop(player);
        EXPECT_EQ(player.m_nDownloadThreadsStarted, 1);
    }
}

// Each way a transmitter can fail the client: the player recovers where it can, Stop is
// never held up, and nothing is left running.
TEST(StreamPlayer_Sim, MisbehavingTransmitters) {
    EnsureWinsock();
    LogCapture log;
    {
        // Closes after 5 frames: the thread reconnects on its own and frames keep coming.
        CSimTransmitter tx;
        std::string error;
        ASSERT_TRUE(tx.Start(Sim("127.0.10.50", 352, 288, false, SimMisbehaviour::Close, 5), &error)) << error;
        CStreamPlayer player;
        player.Start(StreamUrl("127.0.10.50").c_str(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return tx.Connections() >= 3 && player.m_nFramesDecoded >= 12; }, 8000));
        TimedStop(player);
        EXPECT_GT(log.Count("Download thread: the http socket reconnect success."), 0);
    }
    {
        // Goes quiet after 5 frames and stays quiet for 2.5 s: after a second without data
        // the thread is replaced, the tile may no longer be dragged, and once the sender
        // is back the frames flow again.
        TransmitterConfig c = Sim("127.0.10.51", 640, 360, true, SimMisbehaviour::Stall, 5);
        c.stallMs = 2500;
        CSimTransmitter tx;
        std::string error;
        ASSERT_TRUE(tx.Start(c, &error)) << error;
        CStreamPlayer player;
        player.Start(StreamUrl("127.0.10.51").c_str(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return player.m_bFrameReceived == 1; }, 5000));
        EXPECT_TRUE(PumpUntil([&] { return player.m_nDownloadThreadsStarted >= 2; }, 5000));
        EXPECT_TRUE(PumpUntil([&] { return player.m_bFrameReceived == 0; }, 3000));
        long before = player.m_nFramesAccepted;
        EXPECT_TRUE(PumpUntil([&] { return player.m_nFramesAccepted > before + 5; }, 8000));
        TimedStop(player);
        EXPECT_GT(log.Count("A Download thread has restart!"), 0);
    }
    {
        // Accepts and never sends: without time-outs on every new socket this thread would
        // wait for ever and Stop with it.
        CSimTransmitter tx;
        std::string error;
        ASSERT_TRUE(tx.Start(Sim("127.0.10.52", 352, 288, false, SimMisbehaviour::Silent), &error)) << error;
        CStreamPlayer player;
        player.Start(StreamUrl("127.0.10.52").c_str(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return player.m_nDownloadThreadsStarted >= 3; }, 8000));
        EXPECT_EQ(player.m_nFramesAccepted, 0);
        EXPECT_EQ(player.m_bFrameReceived, 0);
        TimedStop(player);
    }
    {
        // Claims a part of about a terabyte: the part is judged by its header and consumed;
        // the next connection brings frames again.
        CSimTransmitter tx;
        std::string error;
        ASSERT_TRUE(tx.Start(Sim("127.0.10.53", 352, 288, false, SimMisbehaviour::HugeLength, 5), &error)) << error;
        CStreamPlayer player;
        player.Start(StreamUrl("127.0.10.53").c_str(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return player.m_nPartsRejected >= 2 && player.m_nFramesAccepted >= 10; }, 8000));
        TimedStop(player);
    }
    {
        // Nobody listens: connections fail, the thread is replaced, Stop still returns.
        CStreamPlayer player;
        player.Start(StreamUrl("127.0.10.54").c_str(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return player.m_nDownloadThreadsStarted >= 2; }, 8000));
        TimedStop(player);
    }
    EXPECT_GT(log.Count("A Download thread exit!"), 0);
    EXPECT_GT(log.Count("A Play thread has exit!"), 0);
}

// A transmitter that sends its response header one byte just under every receive time-out
// would keep the download thread inside the header for minutes. Stop must end it long
// before the header's own time limit would, and so must destroying a player whose Stop
// was never called. The server is declared after the players, so that a player stuck in
// the header is let go when the server goes (the test then fails instead of hanging).
TEST(StreamPlayer_Lifecycle, TrickledHeaderDoesNotHoldStopOrDestruction) {
    EnsureWinsock();
    const DWORD period = CStreamPlayer::kSocketTimeoutMs - 50;
    std::string header = "HTTP/1.1 200 OK\r\nX-Slow: " + std::string(1000, 's');
    std::unique_ptr<CStreamPlayer> stopped = std::make_unique<CStreamPlayer>();
    std::unique_ptr<CStreamPlayer> destroyed = std::make_unique<CStreamPlayer>();
    std::atomic<int> sent[2] = { { 0 }, { 0 } };
    LoopbackServer server;
    ASSERT_TRUE(server.Start("127.0.10.32", 80, [&](SOCKET s, int index) {
        if (ReadRequest(s).empty() || index > 1) return;
        for (char c : header) {
            if (server.Stopping() || ::send(s, &c, 1, 0) != 1) return;
            ++sent[index];
            ::Sleep(period);
        }
    }));

    stopped->Start(StreamUrl("127.0.10.32").c_str(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return sent[0] >= 2; }, 5000));
    // Inside the header now: without the stop flag there, Stop would wait for the time limit.
    const ULONGLONG took = TimedStop(*stopped);
    EXPECT_LT(took, CHttpSocket::kHeaderTimeLimitMs / 2) << "Stop waited for the header's time limit";

    destroyed->Start(StreamUrl("127.0.10.32").c_str(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return sent[1] >= 2; }, 5000));
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread destroyer([&] {
        destroyed.reset();
        ::SetEvent(done);
    });
    EXPECT_EQ(::WaitForSingleObject(done, static_cast<DWORD>(kStopBoundMs)), WAIT_OBJECT_0)
        << "the destructor waits for a thread stuck in the header";
    server.Stop();
    destroyer.join();
    ::CloseHandle(done);
}

// A device address with a line break would carry header lines of its own into the request:
// the player refuses the address, and the transmitter sees no connection and no byte.
TEST(StreamPlayer_Lifecycle, AddressWithLineBreakIsRefused) {
    EnsureWinsock();
    std::mutex mutex;
    std::string received;
    LoopbackServer server;
    ASSERT_TRUE(server.Start("127.0.10.33", 80, [&](SOCKET s, int) {
        std::string request = ReadRequest(s, 1000);
        {
            std::lock_guard<std::mutex> lock(mutex);
            received += request;
        }
        ReadRequest(s, 3000);   // hold, so that the client does not connect again
    }));
    for (const char* url : { "http://127.0.10.33/stream\r\nX-Injected: 1", "http://127.0.10.33/stream\nX: 1",
                             "http://127.0.10.33/stream" }) {
        SCOPED_TRACE(url);
        const bool good = strchr(url, '\n') == nullptr;
        CStreamPlayer player;
        player.Start(url, nullptr);
        if (good) {
            EXPECT_TRUE(PumpUntil([&] {
                std::lock_guard<std::mutex> lock(mutex);
                return !received.empty();
            }, 3000));
        } else {
            // A good address is connected and asked within this.
            EXPECT_FALSE(PumpUntil([&] { return server.Connections() > 0; }, 1000));
        }
        TimedStop(player);
        std::lock_guard<std::mutex> lock(mutex);
        const std::string expected = good ? std::string("GET /stream HTTP/1.1\r\nAccept:*/*\r\nUser-Agent:") +
                                                kHttpAgentToken + "\r\nHost:127.0.10.33\r\nCache-Control:no-cache\r\n\r\n"
                                          : std::string();
        EXPECT_EQ(received, expected);
    }
}

namespace scenelock {
HANDLE g_drawing = nullptr;      // set by the hook: a picture is being drawn
HANDLE g_sceneSet = nullptr;     // set once SetRenderScene has returned
std::atomic<bool> g_setWhileDrawing{ false };
void HoldWhileDrawing(CStreamPlayer*) {
    ::SetEvent(g_drawing);
    // A SetRenderScene that returns while the renderer lock is held here did not wait.
    g_setWhileDrawing = ::WaitForSingleObject(g_sceneSet, 500) == WAIT_OBJECT_0;
}
}  // namespace scenelock

// The play thread reads a renderer's scene while it draws the grid; giving a renderer its
// scene must wait until that drawing is done.
TEST(StreamPlayer_Windows, SetRenderSceneWaitsForDrawing) {
    using namespace scenelock;
    g_drawing = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_sceneSet = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND window = CreateTestWindow(0, 0, 64, 48, false);
    CStreamPlayer player;
    player.AddRenderWindow(window);
    // Planes of the player's default picture size, which a player never started draws.
    std::vector<unsigned char> plane(352 * 288, 128);
    CStreamPlayer::SetDrawHook(HoldWhileDrawing);
    std::thread drawer([&] { player.RenderToWindows(plane.data(), 352, plane.data(), plane.data(), 176); });
    ASSERT_EQ(::WaitForSingleObject(g_drawing, 5000), WAIT_OBJECT_0);
    CPXSceneInfo scene;
    scene.m_nRows = 2;
    scene.m_nCols = 2;
    player.SetRenderScene(&scene, window);
    ::SetEvent(g_sceneSet);
    drawer.join();
    CStreamPlayer::SetDrawHook(nullptr);
    EXPECT_FALSE(g_setWhileDrawing) << "the scene was written while a picture was drawn";
    player.ReleaseRenderers();
    ::DestroyWindow(window);
    ::CloseHandle(g_drawing);
    ::CloseHandle(g_sceneSet);
}

TEST(StreamPlayer_Lifecycle, StopBeforeStartDoesNothing) {
    CStreamPlayer player;
    EXPECT_EQ(player.Stop(), -1);
    EXPECT_FALSE(player.AreThreadsRunning());
}

// Operators leave previews running for days and switch pages all the time: many starts and
// stops against good and bad transmitters leave no thread, handle or buffer behind.
TEST(StreamPlayer_Lifecycle, ManyStartStopCycles) {
    EnsureWinsock();
    CSimTransmitter good, silent;
    std::string error;
    ASSERT_TRUE(good.Start(Sim("127.0.10.60", 352, 288, false), &error)) << error;
    ASSERT_TRUE(silent.Start(Sim("127.0.10.61", 352, 288, false, SimMisbehaviour::Silent), &error)) << error;
    CStreamPlayer player;
    // One round first, so that lazily made process-wide objects exist before counting.
    player.Start(StreamUrl("127.0.10.60").c_str(), nullptr);
    PumpUntil([&] { return player.m_nFramesDecoded > 0; }, 3000);
    TimedStop(player);
    DWORD handlesBefore = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &handlesBefore);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        player.Start(StreamUrl(i % 2 ? "127.0.10.61" : "127.0.10.60").c_str(), nullptr);
        PumpFor(i % 3 == 0 ? 300 : 20);
        TimedStop(player);
    }
    DWORD handlesAfter = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &handlesAfter);
    EXPECT_LE(handlesAfter, handlesBefore + 10);
    EXPECT_GT(player.m_nFramesDecoded, 0);
}

void ThrowingPass(CStreamPlayer*) { throw std::runtime_error("injected"); }

// Nothing of the preview is trustworthy after an unexpected exception in a play pass; the
// process ends, and says so with its exit code.
TEST(StreamPlayer_LifecycleDeathTest, PlayThreadExceptionEndsProcessWithFailureCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EnsureWinsock();
            CStreamPlayer::SetPlayPassHook(ThrowingPass);
            CStreamPlayer player;
            player.Start("http://127.0.10.70/stream", nullptr);
            ::Sleep(5000);
            ::ExitProcess(0);
        },
        ::testing::ExitedWithCode(CStreamPlayer::kFatalExitCode), "");
}

// A download thread that cannot even make its socket must not be replaced in a tight loop.
// The child process never starts Winsock, so every socket() fails there.
TEST(StreamPlayer_LifecycleDeathTest, SocketFailureRestartsAtMostOncePerSecond) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CStreamPlayer player;
            player.Start("http://127.0.10.90/stream", nullptr);
            ::Sleep(2600);
            long started = player.m_nDownloadThreadsStarted;
            ULONGLONG before = ::GetTickCount64();
            player.Stop();
            bool quickStop = ::GetTickCount64() - before < kStopBoundMs;
            fprintf(stderr, "download threads started: %ld\n", started);
            ::ExitProcess(started >= 2 && started <= 4 && quickStop ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "download threads started: ");
}

// Windows come and go on the user-interface thread (drag copies, wall cells) while the play
// thread draws into them; the renderer lock must neither deadlock nor let a drawing reach a
// renderer that is going away.
TEST(StreamPlayer_Windows, AttachDetachWhilePlaying) {
    EnsureWinsock();
    CSimTransmitter tx;
    std::string error;
    ASSERT_TRUE(tx.Start(Sim("127.0.10.80", 352, 288, false), &error)) << error;
    // Children of one visible window, as tiles and wall cells are (Wine: a top-level window
    // without a window manager takes two seconds to destroy).
    HWND main = CreateTestWindow(0, 0, 800, 600, true);
    HWND tile = CreateTestWindow(50, 50, 192, 133, true, main);
    CStreamPlayer player;
    player.Start(StreamUrl("127.0.10.80").c_str(), tile);
    EXPECT_EQ(player.GetRendererCount(), 1);
    ASSERT_TRUE(PumpUntil([&] { return player.m_nFramesDecoded > 2; }, 5000));
    for (int i = 0; i < 60; ++i) {
        HWND copy = CreateTestWindow(300 + (i % 5) * 20, 300, 160, 90, true, main);
        player.AddRenderWindow(copy);
        player.AddRenderWindow(copy);
        EXPECT_EQ(player.GetRendererCount(), 3);
        PumpFor(i % 4 == 0 ? 40 : 5);
        player.RemoveRenderWindow(copy);   // one of the two
        EXPECT_EQ(player.GetRendererCount(), 2);
        if (i % 2) {
            // Destroyed while still attached: the play thread must skip it.
            ::DestroyWindow(copy);
            PumpFor(15);
            player.RemoveRenderWindow(copy);
        } else {
            player.RemoveRenderWindow(copy);
            ::DestroyWindow(copy);
        }
        player.RemoveRenderWindow(copy);   // nothing left to remove: no change
        EXPECT_EQ(player.GetRendererCount(), 1);
    }
    // A deadlock between the two threads would hang the loop above; after it the player
    // must still be drawing.
    long decoded = player.m_nFramesDecoded;
    EXPECT_TRUE(PumpUntil([&] { return player.m_nFramesDecoded > decoded + 3; }, 3000));
    TimedStop(player);
    EXPECT_EQ(player.GetRendererCount(), 0);
    ::DestroyWindow(main);
}

}  // namespace
