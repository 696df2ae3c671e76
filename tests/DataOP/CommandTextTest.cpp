// Outside text in the text client's commands, over a real loopback link: a name from the
// node that holds CR, LF or another control character, or the separator of the command it
// goes into, never reaches the node as a command of its own; the refusal is logged on one
// line. Blanks and bytes that are not ASCII (valid UTF-8 or not) go out as they came.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DataOP/JDNetClient.h"
#include "model/JsonDataManager.h"
#include "tests/DataOP/LinkTestUtil.h"

using namespace linktest;

namespace {

struct CommandLink {
    CommandLink() : client(new CJDNetClient) {
        client->SetTimings(FastTimings());
        client->SetStore(&store);
        client->SetOwnerWnd(recorder.Wnd());
    }
    ~CommandLink() { client.reset(); }
    bool Connect() {
        client->SetServer(L"127.0.0.1", peer.Port());
        return client->ConnectServer() == 1 && peer.WaitAccepted(1, 2000);
    }

    CTempLog log;
    CLoopbackPeer peer;
    CJsonDataManager store;
    CMessageRecorder recorder;
    std::unique_ptr<CJDNetClient> client;
};

// The line the node gets for a sent text (null: nothing), and what the log must then show
// of a refused one: the whole line with its control characters escaped.
struct Case {
    const char* name;
    std::function<void(CJDNetClient&)> send;
    const char* line;
    const char* logged;
};

}  // namespace

// The reported attack first: a transmitter whose true name carries a second command. Then
// each kind of control character and each separator in the commands whose texts are made of
// names, and the texts that must pass untouched. After every case a marker line shows that
// the refused text left nothing behind on the link.
TEST(CommandText_Senders, RefuseWhatWouldCutTheLine) {
    const Case cases[] = {
        { "CR LF and a second command in a transmitter name",
          [](CJDNetClient& c) { c.SendMatrixSet("TX-01\r\nconfig set device sinkpower off RX-01 "); }, nullptr,
          "matrix set TX-01\\r\\nconfig set device sinkpower off RX-01 " },
        { "LF alone", [](CJDNetClient& c) { c.SendMatrixSet("TX\nRX-01"); }, nullptr, "matrix set TX\\nRX-01" },
        { "CR alone", [](CJDNetClient& c) { c.SendSceneActive("Hall\r-Quad"); }, nullptr, "scene active Hall\\r-Quad" },
        { "tab", [](CJDNetClient& c) { c.SendParamSet("Hall\tQuad"); }, nullptr, "param set Hall\\x09Quad" },
        { "delete", [](CJDNetClient& c) { c.SendSinkPower("on R1\x7F"); }, nullptr,
          "config set device sinkpower on R1\\x7F" },
        { "escape in a stored preset", [](CJDNetClient& c) { c.SendCommand("matrix set T1 R1,\x1B[2J"); }, nullptr,
          "matrix set T1 R1,\\x1B[2J" },
        { "CR LF in a stored preset",
          [](CJDNetClient& c) { c.SendCommand("param set Wall1 Quad;\r\nconfig set device sinkpower off R1"); },
          nullptr, "param set Wall1 Quad;\\r\\nconfig set device sinkpower off R1" },
        { "';' in a matrix set name", [](CJDNetClient& c) { c.SendMatrixSet("TX;scene active Hall-Quad RX-01"); },
          nullptr, "matrix set TX;scene active Hall-Quad RX-01" },
        { "',' in a matrix set name (the preset's pairs)", [](CJDNetClient& c) { c.SendMatrixSet("TX,NULL RX-01"); },
          nullptr, "matrix set TX,NULL RX-01" },
        { "';' in a scene name", [](CJDNetClient& c) { c.SendSceneActive("Hall-Quad;matrix set NULL R1"); }, nullptr,
          "scene active Hall-Quad;matrix set NULL R1" },
        { "';' in a wall key", [](CJDNetClient& c) { c.SendParamGet("Hall;x Lobby "); }, nullptr,
          "param get Hall;x Lobby " },
        { "';' in a receiver name for power", [](CJDNetClient& c) { c.SendSinkPower("off R1;R2"); }, nullptr,
          "config set device sinkpower off R1;R2" },
        { "';' in a parameter", [](CJDNetClient& c) { c.SendParamSet("Hall Quad;x"); }, nullptr,
          "param set Hall Quad;x" },
        { "blanks stay as they are", [](CJDNetClient& c) { c.SendMatrixSet("Cam 1  RX-01 "); },
          "matrix set Cam 1  RX-01 \r\n", nullptr },
        { "a preset's own separators", [](CJDNetClient& c) {
              c.SendCommand("scene connect Wall1-Quad T1 null;param set Wall1 Quad;matrix set T3 R9,");
          }, "scene connect Wall1-Quad T1 null;param set Wall1 Quad;matrix set T3 R9,\r\n", nullptr },
        { "UTF-8", [](CJDNetClient& c) { c.SendSceneActive("\xE5\xA4\xA7\xE5\x8E\x85-1"); },
          "scene active \xE5\xA4\xA7\xE5\x8E\x85-1\r\n", nullptr },
        { "bytes that are not UTF-8", [](CJDNetClient& c) { c.SendMatrixSet("TX-\xFF\xFE RX-\xC3"); },
          "matrix set TX-\xFF\xFE RX-\xC3\r\n", nullptr },
    };
    CommandLink f;
    ASSERT_TRUE(f.Connect());
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send(*f.client);
        if (c.line) expected += c.line;
        f.client->SendCommand("marker");
        expected += "marker\r\n";
        EXPECT_TRUE(WaitFor([&] { return f.peer.Received(0) == expected; }, 2000)) << f.peer.Received(0);
        if (c.logged) {
            EXPECT_EQ(1u, f.log.CountOf(c.logged)) << f.log.Text();
        }
    }
    // One log line per refused text, each ending where it began: nothing in it cut the log.
    const std::string text = f.log.Text();
    size_t refused = 0;
    for (const Case& c : cases) refused += c.logged != nullptr;
    EXPECT_EQ(refused, f.log.CountOf("Command not sent"));
    for (size_t at = text.find("Command not sent"); at != std::string::npos; at = text.find("Command not sent", at + 1)) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(std::string::npos, end);
        EXPECT_EQ(std::string::npos, text.substr(at, end - at).find_first_of("\r\n\t\x1B\x7F")) << text.substr(at, end - at);
    }
}

// A "param get" that is refused still counts as asked for, as one the link refuses does: the
// reply gate follows the request, not its fate.
TEST(CommandText_Senders, RefusedParamGetStillAwaitsItsReply) {
    CommandLink f;
    ASSERT_TRUE(f.Connect());
    f.client->SendParamGet("Hall\r\nLobby ");
    EXPECT_EQ(1, f.client->IsParamReplyPending());
    f.client->SendCommand("marker");
    EXPECT_TRUE(WaitFor([&] { return f.peer.Received(0) == "marker\r\n"; }, 2000)) << f.peer.Received(0);
}

// The field check the command builders use: control characters always, the separators
// they name, never a blank.
TEST(CommandText_Fields, IsFieldSendable) {
    const struct {
        const char* name;
        std::string field;
        const char* separators;
        bool sendable;
    } cases[] = {
        { "plain", "CAM-1", ";", true },
        { "blank", "Lobby Camera", ";", true },
        { "empty", "", ";", true },
        { "not UTF-8", "TX-\xFF", ";,", true },
        { "separator", "A;B", ";", false },
        { "other separator", "A,B", ";,", false },
        { "',' where it separates nothing", "A,B", ";", true },
        { "CR", "A\rB", "", false },
        { "LF", "A\nB", "", false },
        { "NUL inside", std::string("A\0B", 3), "", false },
        { "unit separator", "A\x1F", "", false },
        { "delete", "A\x7F", "", false },
        { "no separators given", "A;B", nullptr, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sendable, CJDNetClient::IsFieldSendable(c.field, c.separators));
    }
}
