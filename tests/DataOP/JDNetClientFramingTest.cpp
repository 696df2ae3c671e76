// Framing and dispatch of the text client, fed straight into its receive path (the same
// code the receive thread runs per received chunk), with a real hidden window recording
// what it posts and a private installation store.
#include <gtest/gtest.h>

#include <memory>

#include "DataOP/JDNetClient.h"
#include "model/JsonDataManager.h"
#include "tests/DataOP/LinkTestUtil.h"

using linktest::CMessageRecorder;
using linktest::CTempLog;

namespace {

class CFeedClient : public CJDNetClient {
public:
    using CNetTcpC::ProcessReceived;
    DWORD Buffered() const { return m_nRecvLen; }
};

struct FeedFixture {
    FeedFixture() : client(new CFeedClient) {
        client->SetStore(&store);
        client->SetOwnerWnd(recorder.Wnd());
    }
    ~FeedFixture() { client->SetOwnerWnd(nullptr); }

    int Feed(const std::string& bytes) {
        int result = client->ProcessReceived(bytes.data(), static_cast<int>(bytes.size()));
        recorder.Pump();
        return result;
    }

    CTempLog log;
    CJsonDataManager store;
    CMessageRecorder recorder;
    std::unique_ptr<CFeedClient> client;
};

const char kDevices[] =
    "config get device json string:\r\n"
    R"([{"deviceType":"Transmitter","trueName":"CAM-1","ip":"127.0.0.2","online":true},)"
    R"({"deviceType":"Receiver","trueName":"RX-01","ip":"127.0.0.101","txName":"CAM-1"}])"
    "\r\n\r\n";

const char kScenes[] =
    "config get scene json string:\r\n"
    R"([{"name":"Hall-Quad","n":1,"m":2,"rxArray":[[{"devName":"RX-01"},{"devName":"RX-02"}]]}])"
    "\r\n\r\n";

// A literal with its NUL bytes.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

std::vector<std::string> TextsOf(const CMessageRecorder& recorder) {
    std::vector<std::string> texts;
    for (const auto& r : recorder.records)
        if (IsPostedTextMessage(r.message)) texts.push_back(r.text);
    return texts;
}

}  // namespace

// Replies are cut at the first CR LF CR LF however the bytes arrive, and each one is
// handled in the pass in which its last byte arrived, in order.
TEST(FindFrame_Framing, RepliesCutAtTheirEndMarkInOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<size_t> messagesAfterChunk;
        std::vector<std::string> texts;
        DWORD left;
    };
    const Case cases[] = {
        {"whole reply ending at the end of the bytes", {"matrix set a\r\n\r\n"}, {1}, {"matrix set a"}, 0},
        {"split across three chunks", {"matrix se", "t a\r\n", "\r\n"}, {0, 0, 1}, {"matrix set a"}, 0},
        {"end mark split", {"matrix set a\r\n\r", "\n"}, {0, 1}, {"matrix set a"}, 0},
        {"two replies in one chunk", {"matrix set a\r\n\r\nparam set b\r\n\r\n"}, {2},
         {"matrix set a", "param set b"}, 0},
        {"reply then the start of the next", {"matrix set a\r\n\r\nparam se", "t b\r\n\r\n"}, {1, 2},
         {"matrix set a", "param set b"}, 0},
        {"a NUL inside a reply", {Bytes("matrix set a\0junk\r\n\r\nparam set b\r\n\r\n")}, {2},
         {"matrix set a", "param set b"}, 0},
        {"single CR LF is no end", {"matrix set a\r\nmore\r\n"}, {0}, {}, 20},
        {"empty reply before a reply", {"\r\n\r\nmatrix set a\r\n\r\n"}, {1}, {"matrix set a"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedFixture f;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            EXPECT_EQ(1, f.Feed(c.chunks[i]));
            EXPECT_EQ(c.messagesAfterChunk[i], f.recorder.records.size()) << "after chunk " << i;
        }
        EXPECT_EQ(c.texts, TextsOf(f.recorder));
        EXPECT_EQ(c.left, f.client->Buffered());
    }
}

// Each phrase leads to its own message, tried in the fixed order; the one-shot flags let
// a report through only when it was asked for.
TEST(HandleFrame_Dispatch, PhrasesInOrder) {
    struct Case {
        const char* name;
        const char* reply;
        bool askMatrix, askParam;
        UINT message;  // 0: nothing posted
        const char* text;
    };
    const Case cases[] = {
        {"devices info", "devices json info\r\n\r\n", false, false, WM_DEVICES_INFO, nullptr},
        {"matrix set", "matrix set ok\r\n\r\n", false, false, WM_MATRIX_SET_REPLY, "matrix set ok"},
        {"matrix set wins over matrix information", "matrix information:\r\nmatrix set ok\r\n\r\n", true, false,
         WM_MATRIX_SET_REPLY, "matrix information:\r\nmatrix set ok"},
        {"awaited matrix information", "matrix information:\r\nCAM-1 RX-01\r\n\r\n", true, false, WM_MATRIX_INFO,
         "matrix information:\r\nCAM-1 RX-01"},
        {"unsolicited matrix information", "matrix information:\r\nCAM-1 RX-01\r\n\r\n", false, false, 0, nullptr},
        {"pending param info", "param info:\r\nHall Quad\r\nLobby Day\r\n\r\n", false, true, WM_PARAM_INFO,
         "Hall Quad\r\nLobby Day"},
        {"unsolicited param info", "param info:\r\nHall Quad\r\n\r\n", false, false, 0, nullptr},
        {"param set", "param set ok\r\n\r\n", false, false, WM_PARAM_SET_REPLY, "param set ok"},
        {"notify endpoint", "notify endpoint RX-01 online\r\n\r\n", false, false, WM_NOTIFY_ENDPOINT,
         "notify endpoint RX-01 online"},
        {"greeting", "welcome to use vexa system\r\n\r\n", false, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedFixture f;
        // Without a receive thread the lines are refused, but the flags are set all the same.
        if (c.askMatrix) f.client->SendMatrixGet();
        if (c.askParam) f.client->SendParamGet("Hall Lobby ");
        f.Feed(c.reply);
        if (c.message == 0) {
            EXPECT_TRUE(f.recorder.records.empty());
        } else {
            ASSERT_EQ(1u, f.recorder.records.size());
            EXPECT_EQ(c.message, f.recorder.records[0].message);
            if (c.text) {
                EXPECT_EQ(c.text, f.recorder.records[0].text);
            }
        }
        std::string reply(c.reply);
        reply.resize(reply.size() - 4);
        EXPECT_TRUE(f.log.Contains("Process a msg: " + reply));
        EXPECT_EQ(std::string(c.reply) == "welcome to use vexa system\r\n\r\n",
                  f.log.Contains("Get a unknow msg: welcome to use vexa system"));
    }
}

// Each "matrix get" lets exactly one report through, however many were sent before it
// arrived; the same holds for "param get".
TEST(HandleFrame_OneShotFlags, OneReportPerRequestBurst) {
    FeedFixture f;
    f.client->SendMatrixGet();
    f.client->SendMatrixGet();
    f.client->SendParamGet("Hall ");
    f.Feed("matrix information:\r\nA B\r\n\r\nmatrix information:\r\nC D\r\n\r\n"
           "param info:\r\nHall Quad\r\n\r\nparam info:\r\nHall Split\r\n\r\n");
    EXPECT_EQ((std::vector<UINT>{WM_MATRIX_INFO, WM_PARAM_INFO}), f.recorder.Messages());
    EXPECT_EQ((std::vector<std::string>{"matrix information:\r\nA B", "Hall Quad"}), TextsOf(f.recorder));
    EXPECT_EQ(0, f.client->IsMatrixReplyAwaited());
    EXPECT_EQ(0, f.client->IsParamReplyPending());

    f.client->SendMatrixGet();
    f.Feed("matrix information:\r\nE F\r\n\r\n");
    EXPECT_EQ(2u, f.recorder.Count(WM_MATRIX_INFO));
}

// The JSON replies go into the store on the receive thread before their message; scenes
// are read only while the store holds none, and the success line appears only for a
// document that parsed.
TEST(HandleFrame_JsonReplies, DevicesAndScenesIntoTheStore) {
    FeedFixture f;
    f.Feed(kDevices);
    ASSERT_EQ((std::vector<UINT>{WM_DEVICE_JSON_READY}), f.recorder.Messages());
    std::vector<CPXDevice> tx;
    EXPECT_EQ(1, f.store.GetTxList(tx));
    CPXDeviceRX rx;
    EXPECT_TRUE(f.store.FindRx("RX-01", rx));
    EXPECT_TRUE(f.log.Contains("Process a msg: [{\"deviceType\":\"Transmitter\""));

    f.Feed(kScenes);
    EXPECT_EQ((std::vector<UINT>{WM_DEVICE_JSON_READY, WM_SCENE_JSON_READY}), f.recorder.Messages());
    std::vector<CPXSceneInfo*> scenes;
    EXPECT_EQ(1, f.store.GetSceneList(scenes, nullptr));
    EXPECT_EQ(1u, f.log.CountOf("Parse scene json string success!"));

    // A second description while scenes are loaded changes nothing but the log.
    f.Feed("config get scene json string:\r\n[{\"name\":\"Other-One\",\"n\":1,\"m\":1}]\r\n\r\n");
    EXPECT_EQ(2u, f.recorder.records.size());
    ASSERT_EQ(1, f.store.GetSceneList(scenes, nullptr));
    EXPECT_EQ("Hall-Quad", scenes[0]->m_strName);
    EXPECT_EQ(1u, f.log.CountOf("Parse scene json string success!"));
    EXPECT_TRUE(f.log.Contains("Process a msg: [{\"name\":\"Other-One\""));
}

// A description without its JSON array is logged and read as an empty document: the
// store is emptied, the message still goes out, and no success is claimed.
TEST(HandleFrame_JsonReplies, MissingArrayReadsAsEmptyDocument) {
    struct Case {
        const char* name;
        const char* reply;
        UINT message;
        const char* logLine;
    };
    const Case cases[] = {
        {"devices without array", "config get device json string: none\r\n\r\n", WM_DEVICE_JSON_READY,
         "Device json string without a JSON array: config get device json string: none"},
        {"scenes without array", "config get scene json string: none\r\n\r\n", WM_SCENE_JSON_READY,
         "Scene json string without a JSON array: config get scene json string: none"},
        {"scenes that do not parse", "config get scene json string:\r\n[{\"name\":\r\n\r\n", WM_SCENE_JSON_READY,
         "Process a msg: [{\"name\":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedFixture f;
        f.store.ParseDevices(R"([{"deviceType":"Transmitter","trueName":"OLD"}])");
        f.Feed(c.reply);
        EXPECT_EQ((std::vector<UINT>{c.message}), f.recorder.Messages());
        EXPECT_TRUE(f.log.Contains(c.logLine));
        EXPECT_FALSE(f.log.Contains("Parse scene json string success!"));
        std::vector<CPXDevice> tx;
        EXPECT_EQ(c.message == WM_DEVICE_JSON_READY ? 0 : 1, f.store.GetTxList(tx));
    }
}

// Anything that can answer on the node's address may send a description nested deeper
// than the JSON reader allows, unasked. It reads as a document that does not parse: the
// store is emptied as for any such document, the message still goes out, no success is
// claimed, and the reply behind it in the same chunk is handled on the same link.
TEST(HandleFrame_JsonReplies, NestedTooDeepReadsAsUnparsable) {
    const std::string deep(1001, '[');
    struct Case {
        const char* name;
        std::string reply;
        UINT message;
    };
    const Case cases[] = {
        {"scenes", "config get scene json string:\r\n" + deep + "\r\n\r\n", WM_SCENE_JSON_READY},
        {"devices", "config get device json string:\r\n" + deep + "\r\n\r\n", WM_DEVICE_JSON_READY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedFixture f;
        f.store.ParseDevices(R"([{"deviceType":"Transmitter","trueName":"OLD"}])");
        EXPECT_EQ(1, f.Feed(c.reply + "matrix set ok\r\n\r\n"));
        EXPECT_EQ((std::vector<UINT>{c.message, WM_MATRIX_SET_REPLY}), f.recorder.Messages());
        EXPECT_FALSE(f.log.Contains("Parse scene json string success!"));
        EXPECT_TRUE(f.log.Contains("Process a msg: " + deep));
        std::vector<CPXDevice> tx;
        EXPECT_EQ(c.message == WM_DEVICE_JSON_READY ? 0 : 1, f.store.GetTxList(tx));
        std::vector<CPXSceneInfo*> scenes;
        EXPECT_EQ(0, f.store.GetSceneList(scenes, nullptr));
    }
}

// A chunk that cannot fit is reported, the buffer is emptied, and the caller is told to
// drop the link; nothing of it is handled.
TEST(ProcessReceived_Overflow, ChunkThatDoesNotFitDropsTheBuffer) {
    FeedFixture f;
    EXPECT_EQ(1, f.Feed("matrix set pa"));
    const std::string big(CNetTcpC::kMaxReceiveBytes - 13, 'x');
    EXPECT_EQ(-1, f.Feed(big + "\r\n\r\n"));
    EXPECT_EQ(0u, f.client->Buffered());
    EXPECT_TRUE(f.recorder.records.empty());
    EXPECT_TRUE(f.log.Contains("Receive buffer overflow: 13 bytes held"));

    // The largest chunk that fits is one byte short of the buffer.
    EXPECT_EQ(1, f.Feed(std::string(CNetTcpC::kMaxReceiveBytes - 5, 'y') + "\r\n\r\n"));
    EXPECT_EQ(0u, f.client->Buffered());
}
