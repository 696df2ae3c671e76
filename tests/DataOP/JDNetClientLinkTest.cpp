// The text client over a real loopback link: the exact bytes of its commands and of its
// heartbeat, its connect operation, and the losses that must not leave a reply half-read
// or the link deaf.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DataOP/JDNetClient.h"
#include "model/JsonDataManager.h"
#include "tests/DataOP/LinkTestUtil.h"

using namespace linktest;

namespace {

struct LinkFixture {
    LinkFixture() : client(new CJDNetClient) {
        client->SetTimings(FastTimings());
        client->SetStore(&store);
        client->SetOwnerWnd(recorder.Wnd());
        client->SetLinkOwner(&status);
    }
    ~LinkFixture() {
        client.reset();  // joins the threads before the window and store go
    }
    bool Connect() {
        client->SetServer(L"127.0.0.1", peer.Port());
        return client->ConnectServer() == 1 && peer.WaitAccepted(1, 2000);
    }

    CTempLog log;
    CLoopbackPeer peer;
    CJsonDataManager store;
    CMessageRecorder recorder;
    CStatusRecorder status;
    std::unique_ptr<CJDNetClient> client;
};

}  // namespace

// Every command is its text behind its fixed prefix and one CR LF, byte for byte,
// UTF-8 passed through untouched.
TEST(Senders_Bytes, ExactLines) {
    struct Case {
        const char* name;
        std::function<void(CJDNetClient&)> send;
        const char* line;
    };
    const Case cases[] = {
        {"matrix get", [](CJDNetClient& c) { c.SendMatrixGet(); }, "matrix get\r\n"},
        {"matrix set", [](CJDNetClient& c) { c.SendMatrixSet("CAM-1 RX-01 RX-02 "); },
         "matrix set CAM-1 RX-01 RX-02 \r\n"},
        {"matrix set disconnect", [](CJDNetClient& c) { c.SendMatrixSet("NULL RX-07"); }, "matrix set NULL RX-07\r\n"},
        {"scene active", [](CJDNetClient& c) { c.SendSceneActive("Hall-Quad"); }, "scene active Hall-Quad\r\n"},
        {"sink power", [](CJDNetClient& c) { c.SendSinkPower("on R1 R2 R3"); },
         "config set device sinkpower on R1 R2 R3\r\n"},
        {"param set", [](CJDNetClient& c) { c.SendParamSet("Hall Quad"); }, "param set Hall Quad\r\n"},
        {"param get", [](CJDNetClient& c) { c.SendParamGet("Hall Lobby "); }, "param get Hall Lobby \r\n"},
        {"command", [](CJDNetClient& c) { c.SendCommand("scene connect HALL-Night CAM-1 CAM-1 PC-2;"); },
         "scene connect HALL-Night CAM-1 CAM-1 PC-2;\r\n"},
        {"UTF-8 text", [](CJDNetClient& c) { c.SendSceneActive("\xE5\xA4\xA7\xE5\x8E\x85-1"); },
         "scene active \xE5\xA4\xA7\xE5\x8E\x85-1\r\n"},
        {"empty command", [](CJDNetClient& c) { c.SendCommand(""); }, "\r\n"},
        {"heartbeat", [](CJDNetClient& c) { c.Heartbeat(); }, "config get version\r\n"},
    };
    LinkFixture f;
    ASSERT_TRUE(f.Connect());
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send(*f.client);
        expected += c.line;
        EXPECT_TRUE(WaitFor([&] { return f.peer.Received(0) == expected; }, 2000)) << f.peer.Received(0);
    }
}

// After the greeting has armed it, the heartbeat line goes out once the link is idle.
TEST(Heartbeat_Line, SentAfterIdleTime) {
    LinkFixture f;
    ASSERT_TRUE(f.Connect());
    f.peer.Send("welcome to use vexa system\r\n\r\n");
    EXPECT_TRUE(f.peer.WaitReceived(0, "config get version\r\n", 2000));
    EXPECT_EQ(0u, f.peer.Received(0).find("config get version\r\n"));
    EXPECT_TRUE(f.log.Contains("Get a unknow msg: welcome to use vexa system"));
}

// The connect operation switches reconnection on and reports a refused node as a failure.
TEST(ConnectServer_Result, ConnectedOrRefused) {
    LinkFixture f;
    ASSERT_TRUE(f.Connect());
    EXPECT_EQ(1, f.client->GetAutoReconnect());
    EXPECT_EQ(1, f.client->GetThreadState());
    // Already running: nothing else happens.
    EXPECT_EQ(1, f.client->ConnectServer());
    EXPECT_EQ(1, f.peer.Accepted());

    CJDNetClient refused;
    refused.SetTimings(FastTimings());
    CRefusedPort closed;
    ASSERT_NE(0, closed.Port());
    refused.SetServer(L"127.0.0.1", closed.Port());
    EXPECT_EQ(0, refused.ConnectServer());
    EXPECT_EQ(0, refused.GetThreadState());
}

// A reply larger than the receive buffer drops the link instead of leaving it deaf
// behind heartbeats; after the reconnection replies are read as usual.
TEST(ThreadServer_OversizedReply, LinkDroppedAndReplacedByAWorkingOne) {
    LinkFixture f;
    ASSERT_TRUE(f.Connect());
    f.client->Heartbeat();  // arm nothing special; just traffic before the flood
    f.peer.Send(std::string(CNetTcpC::kMaxReceiveBytes + 100, 'x'));
    ASSERT_TRUE(f.peer.WaitAccepted(2, 4000));
    EXPECT_TRUE(f.log.Contains("Receive buffer overflow"));
    EXPECT_TRUE(WaitFor([&] { return f.status.States() == std::vector<int>({0, 1}); }, 2000))
        << "lost, then up again";
    ASSERT_TRUE(f.peer.Send("matrix set ok\r\n\r\n"));
    ASSERT_TRUE(f.recorder.PumpUntilCount(WM_MATRIX_SET_REPLY, 1, 2000));
    EXPECT_EQ("matrix set ok", f.recorder.Last(WM_MATRIX_SET_REPLY)->text);
}

// A description nested deeper than the JSON reader allows, sent unasked on a live link,
// must not end the process nor the link: both are handled as documents that do not parse
// and the next reply arrives on the same connection.
TEST(ThreadServer_DeepReplies, UnaskedDeepDescriptionsKeepTheLink) {
    LinkFixture f;
    ASSERT_TRUE(f.Connect());
    const std::string deep(1001, '[');
    ASSERT_TRUE(f.peer.Send("config get scene json string:\r\n" + deep + "\r\n\r\n" +
                            "config get device json string:\r\n" + deep + "\r\n\r\n" + "matrix set ok\r\n\r\n"));
    ASSERT_TRUE(f.recorder.PumpUntilCount(WM_MATRIX_SET_REPLY, 1, 3000));
    EXPECT_EQ((std::vector<UINT>{WM_SCENE_JSON_READY, WM_DEVICE_JSON_READY, WM_MATRIX_SET_REPLY}),
              f.recorder.Messages());
    EXPECT_FALSE(f.log.Contains("Parse scene json string success!"));
    EXPECT_EQ(1, f.client->IsConnected());
    EXPECT_EQ(1, f.peer.Accepted());
    EXPECT_FALSE(f.peer.ClosedByClient(0));
    EXPECT_TRUE(f.status.States().empty());
}

// After an automatic reconnection the owner is told that the link is up again, after the
// report of the loss, and the client sends nothing on the new connection by itself.
TEST(Reconnect_Status, LinkUpAgainReportedNothingSent) {
    LinkFixture f;
    NetTcpTimings timings = FastTimings();
    timings.silenceLimitMs = 5000;  // the new connection stays quiet while it is watched
    f.client->SetTimings(timings);
    ASSERT_TRUE(f.Connect());
    EXPECT_TRUE(f.status.States().empty()) << "the first connection is the connect thread's to report";
    f.peer.CloseNewest();
    ASSERT_TRUE(f.peer.WaitAccepted(2, 3000));
    EXPECT_TRUE(WaitFor([&] { return f.status.States().size() >= 2; }, 2000));
    ::Sleep(300);
    EXPECT_EQ((std::vector<int>{0, 1}), f.status.States());
    EXPECT_EQ(0, f.client->IsReconnectRunning());
    EXPECT_EQ("", f.peer.Received(1));
}

// The unfinished reply of a lost connection never prefixes the next connection's first.
TEST(Connect_EmptiesBuffers, UnfinishedReplyOfTheOldLinkIsGone) {
    LinkFixture f;
    ASSERT_TRUE(f.Connect());
    f.peer.Send("matrix set par");
    ::Sleep(200);
    f.peer.CloseNewest();
    ASSERT_TRUE(f.peer.WaitAccepted(2, 3000));
    ASSERT_TRUE(WaitFor([&] { return f.client->GetThreadState() == 1; }, 2000));
    f.peer.Send("matrix set ok\r\n\r\n");
    ASSERT_TRUE(f.recorder.PumpUntilCount(WM_MATRIX_SET_REPLY, 1, 2000));
    EXPECT_EQ("matrix set ok", f.recorder.Last(WM_MATRIX_SET_REPLY)->text);
    EXPECT_EQ(1u, f.recorder.records.size());
}

// The accessor makes one instance; deleting it stops its threads and the next call makes
// a fresh one.
TEST(GetInstance_Lifecycle, DeleteStopsAndReplaces) {
    CLoopbackPeer peer;
    const int baseline = ThreadCount();
    CJDNetClient* first = CJDNetClient::GetInstance();
    EXPECT_EQ(first, CJDNetClient::GetInstance());
    EXPECT_EQ(first, CJDNetClient::PeekInstance());
    first->SetTimings(FastTimings());
    first->SetServer(L"127.0.0.1", peer.Port());
    ASSERT_EQ(1, first->ConnectServer());
    ASSERT_TRUE(peer.WaitAccepted(1, 2000));
    CJDNetClient::DeleteInstance();
    EXPECT_EQ(nullptr, CJDNetClient::PeekInstance());
    EXPECT_EQ(baseline, ThreadCount());
    EXPECT_TRUE(WaitFor([&] { return peer.ClosedByClient(0); }, 2000));
    ::Sleep(3 * FastTimings().reconnectPauseMs);
    EXPECT_EQ(1, peer.Accepted()) << "a stopped client does not reconnect";
    CJDNetClient* second = CJDNetClient::GetInstance();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(0, second->GetThreadState());
    CJDNetClient::DeleteInstance();
}
