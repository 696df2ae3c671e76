// The text client with the replies of a large installation: device descriptions far
// longer than one receive, fed through the receive path in pieces and sent over a real
// loopback link. They must be taken whole, on the same connection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DataOP/JDNetClient.h"
#include "model/JsonDataManager.h"
#include "tests/DataOP/LinkTestUtil.h"

using namespace linktest;

namespace {

// A device reply with `transmitters` transmitters and as many receivers, in the node's
// form: the phrase line, the JSON array on one line, the empty line.
std::string DeviceReply(int transmitters) {
    std::string json = "[";
    for (int i = 0; i < transmitters; ++i) {
        const std::string n = std::to_string(i);
        const std::string group = "G" + std::to_string(i / 2);
        if (i) json += ",";
        json += R"({"deviceType":"Transmitter","trueName":"TX-)" + n + R"(","aliasName":"Source )" + n +
                R"(","ip":"127.0.)" + std::to_string(4 + i / 250) + "." + std::to_string(1 + i % 250) +
                R"(","online":true,"sequence":)" + n + R"(,"group":[{"name":")" + group + R"(","sequence":)" +
                std::to_string(i / 2 + 1) + R"(}],"location":[{"name":"Site","sequence":1}]},)";
        json += R"({"deviceType":"Receiver","trueName":"RX-)" + n + R"(","aliasName":"Display )" + n +
                R"(","ip":"","online":true,"sequence":)" + n + R"(,"txName":"TX-)" + n + R"(","group":[{"name":")" +
                group + R"(","sequence":)" + std::to_string(i / 2 + 1) +
                R"(}],"location":[{"name":"Site","sequence":1}]})";
    }
    return "config get device json string:\r\n" + json + "]\r\n\r\n";
}

class CFeedClient : public CJDNetClient {
public:
    using CNetTcpC::ProcessReceived;
    DWORD Buffered() const { return m_nRecvLen; }
};

size_t TxCount(CJsonDataManager& store) {
    std::vector<CPXDevice> tx;
    store.GetTxList(tx);
    return tx.size();
}

}  // namespace

// Replies from a few times one receive up to megabytes, arriving in the pieces a socket
// hands over: each is taken whole, with one message, and the reply after it too.
TEST(BigReply_Fed, TakenWholeInPieces) {
    const struct {
        const char* name;
        int transmitters;
        size_t piece;
    } cases[] = {
        { "about 230 KB in the pieces of the failing run", 560, 89775 },
        { "about 1.2 MB in 64 KB pieces", 2800, 65536 },
        { "about 4.7 MB in the largest pieces", 11000, CNetTcpC::kRecvBufferSize },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTempLog log;
        CJsonDataManager store;
        CMessageRecorder recorder;
        std::unique_ptr<CFeedClient> client(new CFeedClient);
        client->SetStore(&store);
        client->SetOwnerWnd(recorder.Wnd());
        const std::string bytes = DeviceReply(c.transmitters) + "matrix set ok\r\n\r\n";
        ASSERT_GT(bytes.size(), size_t(CNetTcpC::kRecvBufferSize));
        for (size_t at = 0; at < bytes.size(); at += c.piece) {
            const size_t n = std::min(c.piece, bytes.size() - at);
            ASSERT_EQ(1, client->ProcessReceived(bytes.data() + at, static_cast<int>(n))) << "at byte " << at;
        }
        recorder.Pump();
        EXPECT_EQ((std::vector<UINT>{ WM_DEVICE_JSON_READY, WM_MATRIX_SET_REPLY }), recorder.Messages());
        EXPECT_EQ(size_t(c.transmitters), TxCount(store));
        EXPECT_EQ(0u, client->Buffered());
        EXPECT_FALSE(log.Contains("Receive buffer overflow"));
        client->SetOwnerWnd(nullptr);
    }
}

// Over a real link, a device description of about 450 KB sent in one go (the socket cuts
// it as it likes) is parsed into the store on the first connection, which stays up.
TEST(BigReply_Link, DescriptionTakenOnTheSameConnection) {
    CTempLog log;
    CLoopbackPeer peer;
    CJsonDataManager store;
    CMessageRecorder recorder;
    std::unique_ptr<CJDNetClient> client(new CJDNetClient);
    client->SetTimings(FastTimings());
    client->SetStore(&store);
    client->SetOwnerWnd(recorder.Wnd());
    client->SetServer(L"127.0.0.1", peer.Port());
    ASSERT_EQ(1, client->ConnectServer());
    ASSERT_TRUE(peer.WaitAccepted(1, 2000));
    ASSERT_TRUE(peer.Send("welcome to use vexa system\r\n\r\n" + DeviceReply(1100)));
    ASSERT_TRUE(recorder.PumpUntilCount(WM_DEVICE_JSON_READY, 1, 10000)) << log.Text().substr(0, 2000);
    EXPECT_EQ(1100u, TxCount(store));
    EXPECT_EQ(1, peer.Accepted());
    EXPECT_EQ(1, client->IsConnected());
    EXPECT_FALSE(log.Contains("Receive buffer overflow"));
    // The link still carries the next reply.
    ASSERT_TRUE(peer.Send("matrix set ok\r\n\r\n"));
    EXPECT_TRUE(recorder.PumpUntilCount(WM_MATRIX_SET_REPLY, 1, 3000));
    client.reset();
}
