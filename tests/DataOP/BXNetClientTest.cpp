// The binary client against a node on loopback: the requests it sends byte for byte, every
// reply and notice it handles with the messages it posts and the stores it fills, and the
// malformed frames a peer can send, which must change nothing and never stop the link from
// handling what follows (or, for lengths no frame can have, must end the link as lost).
#include <gtest/gtest.h>

#include "DataOP/BXNetClient.h"
#include "DataOP/PostText.h"
#include "DataOP/RuntimeStore.h"
#include "DataOP/SessionStore.h"
#include "tests/DataOP/BXTestSupport.h"
#include "tests/DataOP/LinkTestUtil.h"

#include <memory>
#include <string>
#include <vector>

using bxtest::FrameBuilder;
using bxtest::Posted;
using bxtest::ReadU32;
using bxtest::Sentinel;

namespace {

struct Expect {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;       // not compared for pointer payloads
    const char* text;    // 3026/3027: expected text, or null for a null text
};

// One frame of the node and what the client must post for it, in order.
struct Item {
    const char* name;
    std::string frame;
    std::vector<Expect> posts;
    bool parsed;   // a handler reads it, so a cut copy must be dropped
};

FrameBuilder Common(uint32_t id, int32_t result, const std::string& dev, int32_t devId, int32_t devType) {
    FrameBuilder f(id);
    f.U32(uint32_t(result)).Text(dev).U32(uint32_t(devId)).U32(uint32_t(devType));
    return f;
}

std::vector<Item> AllReplies() {
    const std::string chinese = "\xE5\xA4\xA7\xE5\x8E\x85";
    return {
        { "login accepted", FrameBuilder(0x2001).U32(0).Build(), { { WM_BX_LOGIN_RSP, 0, 0, nullptr } }, true },
        { "state login 3", FrameBuilder(0x2004).U32(0).U8(1).U32(0x1001).U32(3).Build(), { { WM_BX_STATE_RSP, 0, 4, nullptr } }, true },
        { "state login 4", FrameBuilder(0x2004).U32(0).U8(1).U32(0x1001).U32(4).Build(), { { WM_BX_STATE_RSP, 1, 0, nullptr } }, true },
        { "state login 1", FrameBuilder(0x2004).U32(0).U8(1).U32(0x1001).U32(1).Build(), { { WM_BX_STATE_RSP, 0, 1, nullptr } }, true },
        { "state login 2", FrameBuilder(0x2004).U32(0).U8(1).U32(0x1001).U32(2).Build(), { { WM_BX_STATE_RSP, 0, 2, nullptr } }, true },
        { "state 1002 2", FrameBuilder(0x2004).U32(0).U8(1).U32(0x1002).U32(2).Build(), { { WM_BX_STATE_RSP, 0, 3, nullptr } }, true },
        { "state failed", FrameBuilder(0x2004).U32(7).Build(), { { WM_BX_STATE_RSP, 7, 0, nullptr } }, true },
        { "state other tag", FrameBuilder(0x2004).U32(0).U8(2).Build(), { { WM_BX_STATE_RSP, 1, 0, nullptr } }, true },
        { "database address", FrameBuilder(0x2005).U32(0).U8(0xEE).U32(9).Raw("ftp:/").Build(), { { WM_BX_DB_URL_RSP, 0, 0, "ftp:/" } }, true },
        { "database address failed", FrameBuilder(0x2005).U32(3).Build(), {}, true },
        { "null text", FrameBuilder(0x2006).U32(0).U8(0).U32(0).Build(), { { WM_BX_TEXT_RSP, 0, 0, nullptr } }, true },
        { "text", FrameBuilder(0x2006).U32(0).U8(0).Text("hello").Build(), { { WM_BX_TEXT_RSP, 0, 0, "hello" } }, true },
        { "scene list",
          FrameBuilder(0x2007).U32(0).U8(4)
              .U8(3).U8(0).U32(10).Raw("Hall\r\n0XFF")
              .U8(0).U8(0).U32(4).Raw("zero")
              .U8(9).U8(0).U32(4).Raw("nine")
              .U8(4).U8(0).U32(6).Raw(chinese).Build(),
          {}, true },
        { "2008 result 0", FrameBuilder(0x2008, 5).U32(0).Build(), {}, true },
        { "2008 result 1", FrameBuilder(0x2008, 77).U32(1).Build(), { { WM_BX_RSP_2008, 77, 1, nullptr } }, true },
        { "sensor handles", Common(0x200A, 0, "Door", 5, 0x1005).U8(2).U32(1).U8(0).U32(4).Raw("open").U32(2).U8(0).U32(5).Raw("close").Build(), {}, true },
        { "alarm conditions", Common(0x2105, 0, "Door", 5, 0x1005).U8(1).U32(1).U32(30).Build(), {}, true },
        { "associated handles", Common(0x2109, 0, "Door", 5, 0x1005).U8(1).U32(1).U32(7).Build(), {}, true },
        { "status", Common(0x2103, 0, "TV", 1, 0x1005).U8(0).U32(0).U32(42).Build(), { { WM_BX_STATUS_QUERY_RSP, 0x1005, 42, nullptr } }, true },
        { "status failed", Common(0x2103, 1, "TV", 1, 0x1005).Build(), { { WM_BX_STATUS_QUERY_RSP, 0, 0, nullptr } }, true },
        { "power", Common(0x2118, 0, "TV", 1, 0x5001).U8(0).U32(0).U32(99).Build(), { { WM_BX_POWER_CONSUMPTION_RSP, 0x5001, 99, nullptr } }, true },
        { "parameter set", Common(0x210B, 6, "TV", 1, 1).Build(), { { WM_BX_DEVICE_PARAMETER_SET_RSP, 6, 0, nullptr } }, true },
        // Parameters 2 and 5 would be 3036 and 3039 (a record pointer): dropped.
        { "parameters of a known device", Common(0x211C, 0, "Proj", 2, 0).U8(3).U32(2).U32(7).U32(5).U32(9).U32(10).U32(9).Build(),
          { { 3044, 0xABC, 9, nullptr } }, true },
        { "parameters of an unknown 0x1007", Common(0x211C, 0, "Other", 1, 0x1007).U8(2).U32(0xFFFFFFFF).U32(1).U32(993).U32(3).Build(),
          { { 4027, 0xEFFFFFFF, 3, nullptr } }, true },
        { "variable value", FrameBuilder(0x211D).U32(0).U32(12).U32(0).Text("on").Build(), { { WM_BX_VARIABLE_VALUE_RSP, 12, 0, nullptr } }, true },
        { "variable failed", FrameBuilder(0x211D).U32(3).U32(12).U32(0).Text("off").Build(), { { WM_BX_VARIABLE_VALUE_RSP, 12, 3, nullptr } }, true },
        { "211E", FrameBuilder(0x211E).U32(2).U32(9).U32(0).Build(), { { WM_BX_RSP_211E, 9, 2, nullptr } }, true },
        { "key learnt", FrameBuilder(0x210E).U32(0).Text("TV").U32(1).U32(2).Text("TV").U8(3).Text("power").U32(11).U32(12).Build(),
          { { WM_BX_KEY_LEARNING_RSP, 0, 0, nullptr } }, true },
        { "key record", FrameBuilder(0x200D).U32(0).Text("TV").U32(1).U32(2).Text("TV").U8(4).Text("mute").Text("data").U32(21).U32(22).Build(),
          { { WM_BX_KEY_LEARNING_RSP, 0, 0, nullptr } }, true },
        { "key record erased, none held", FrameBuilder(0x210F).U32(0).Text("TV").U32(1).U32(2).Text("TV").U8(5).Text("gone").Text("").U32(0).U32(0).Build(),
          { { WM_BX_KEY_LEARNING_RSP, 0xFFFFFFFF, 0, nullptr } }, true },
        { "key record failed", FrameBuilder(0x211F).U32(8).Build(), { { WM_BX_KEY_LEARNING_RSP, 8, 0, nullptr } }, true },
        { "key learnt erased", FrameBuilder(0x210E).U32(0).Text("TV").U32(1).U32(2).Text("TV").U8(3).Text("power").U32(0).U32(0).Build(),
          { { WM_BX_KEY_LEARNING_RSP, 0, 0, nullptr } }, true },
        { "notice 2801", FrameBuilder(0x2801).Text("a").U32(1).U32(2).U32(3).Text("b").Build(), { { WM_BX_RSP_2801, 0, 0, nullptr } }, true },
        { "notice 2803", FrameBuilder(0x2803).Text("c").U32(4).U32(5).U32(6).Text("").Build(), { { WM_BX_RSP_2803, 0, 0, nullptr } }, true },
        { "status change", FrameBuilder(0x1104).Text("Sensor").U32(7).U32(0x2001).U8(2).U32(1).U32(2).U32(3).U32(4).Build(),
          { { WM_BX_STATUS_CHANGE_NOTICE, 0x2001, 0, nullptr } }, true },
        { "notice 1127", FrameBuilder(0x1127).Text("a").Text("b").Text("c").U32(1).Text("d").Text("e").Build(), {}, true },
        { "layout notice", FrameBuilder(0x1128).Text("a").Text("b").U32(1).Text("c").Text("d").Build(), {}, true },
        { "wall status", FrameBuilder(0x2126).U32(0).Text("a").Text("b").U32(1).Text("c").Build(), {}, true },
        { "handle update", Common(0x200B, 0, "TV", 1, 1).U32(5).Build(), {}, true },
        { "handle delete", Common(0x200C, 0, "TV", 1, 1).U32(5).Build(), {}, true },
        { "condition set", Common(0x2106, 0, "TV", 1, 1).Build(), {}, true },
        { "condition cancel", Common(0x2107, 0, "TV", 1, 1).Build(), {}, true },
        { "associate update", Common(0x210A, 0, "TV", 1, 1).Build(), {}, true },
        { "enquire link", FrameBuilder(0x2003).U32(0).Build(), {}, true },
        { "ignored 2009", FrameBuilder(0x2009).U32(1).Build(), {}, false },
        { "ignored 2301", FrameBuilder(0x2301).U32(1).U32(2).Build(), {}, false },
        { "logout", FrameBuilder(0x2002).U32(0).Build(), {}, true },
    };
}

void PrepareStores() {
    CSessionStore* session = CSessionStore::GetInstance();
    session->Reset();
    session->AddVariable(12);
    CRuntimeStore* store = CRuntimeStore::GetInstance();
    store->MarkSceneInProject(3);
    store->MarkSceneInProject(4);
    BXDeviceRecord proj;
    proj.devName = L"Proj";
    proj.devId = 2;
    proj.handle = 0xABC;
    store->AddDevice(proj);
}

void ExpectPosts(const std::vector<Posted>& got, const std::vector<Item>& items) {
    std::vector<Expect> want;
    for (const Item& i : items) want.insert(want.end(), i.posts.begin(), i.posts.end());
    ASSERT_EQ(want.size(), got.size());
    for (size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("post " + std::to_string(k) + " message " + std::to_string(want[k].message));
        EXPECT_EQ(want[k].message, got[k].message);
        EXPECT_EQ(want[k].wParam, got[k].wParam);
        const UINT m = want[k].message;
        if (m == WM_BX_TEXT_RSP || m == WM_BX_DB_URL_RSP) {
            EXPECT_EQ(want[k].text != nullptr, got[k].hasText);
            if (want[k].text) {
                EXPECT_EQ(want[k].text, got[k].text);
            }
        } else if (m != WM_BX_STATUS_CHANGE_NOTICE && m != WM_BX_RSP_2801 && m != WM_BX_RSP_2803) {
            EXPECT_EQ(want[k].lParam, got[k].lParam);
        }
    }
}

// What the handlers of AllReplies must leave in the stores and payloads.
void ExpectStoresAndPayloads(const std::vector<Posted>& got) {
    CRuntimeStore* store = CRuntimeStore::GetInstance();
    std::wstring name;
    ASSERT_TRUE(store->GetSceneName(3, &name));
    EXPECT_EQ(L"Hall@0XFF", name);
    ASSERT_TRUE(store->GetSceneName(4, &name));
    EXPECT_EQ(L"\x5927\x5385", name);
    EXPECT_EQ(2u, store->SceneNames().size());   // 0 and 9 are not in the project

    ASSERT_EQ(2u, store->SensorCount());
    const BXSensorRecord* door1 = store->FindSensor(L"Door", 5, 1);
    ASSERT_NE(nullptr, door1);
    EXPECT_EQ(L"open", door1->ActionOP);
    EXPECT_EQ(0x1005, door1->DevType);
    EXPECT_EQ(1, door1->IsAlarm);
    EXPECT_EQ(30, door1->AlarmCondition);
    EXPECT_EQ(7, door1->IsAction);
    const BXSensorRecord* door2 = store->FindSensor(L"Door", 5, 2);
    ASSERT_NE(nullptr, door2);
    EXPECT_EQ(L"close", door2->ActionOP);
    EXPECT_EQ(0, door2->IsAlarm);

    CSessionStore* session = CSessionStore::GetInstance();
    EXPECT_STREQ(L"on", session->VariableAt(0).VarValue);
    ASSERT_EQ(1u, session->Learning().size());   // "power" was learnt and erased again
    CBXLearningValue v;
    ASSERT_TRUE(session->GetLearning({ "TV", 4, "mute" }, &v));
    EXPECT_EQ(21u, v.m_first);
    EXPECT_EQ(22u, v.m_second);
    EXPECT_EQ(0u, v.m_third);
    EXPECT_EQ(2u, v.m_fourth);
    EXPECT_EQ("", v.m_firstText);
    EXPECT_EQ("data", v.m_secondText);

    for (const Posted& p : got) {
        if (p.message == WM_BX_RSP_2801) {
            EXPECT_EQ("a", p.recText1);
            EXPECT_EQ("b", p.recText2);
            EXPECT_EQ(1u, p.recNumbers[0]);
            EXPECT_EQ(3u, p.recNumbers[2]);
        } else if (p.message == WM_BX_RSP_2803) {
            EXPECT_EQ("c", p.recText1);
            EXPECT_EQ("", p.recText2);
            EXPECT_EQ(5u, p.recNumbers[1]);
        } else if (p.message == WM_BX_STATUS_CHANGE_NOTICE) {
            // The body as sent, but the four pair words in host order.
            std::string want = FrameBuilder(0).Text("Sensor").U32(7).U32(0x2001).U8(2).Build().substr(24);
            for (uint32_t w : { 1u, 2u, 3u, 4u }) want.append(reinterpret_cast<const char*>(&w), 4);
            EXPECT_EQ(want, std::string(p.block.begin(), p.block.end()));
        }
    }
    EXPECT_EQ(0, BXNoticeRecord::LiveCount());
    EXPECT_EQ(0, BXLivePostedTextCount());
    EXPECT_EQ(0, BXLiveStatusBlockCount());
}

class BXLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareStores();
        rec.blockSize = 35;
        client = std::make_unique<CBXNetClient>();
        NetTcpTimings t;
        t.connectSettleMs = 10;
        client->SetTimings(t);
        client->SetOwnerWnd(&rec);
        client->SetLinkOwner(&owner);
    }
    void Connect() {
        ASSERT_EQ(1, client->Connect("127.0.0.1", node.Port()));
        ASSERT_TRUE(node.Accept());
    }
    void TearDown() override {
        client->Shutdown();
        client.reset();
        CSessionStore::GetInstance()->Reset();
    }
    // Sends the bytes in pieces that the receive buffer always takes.
    void SendInPieces(const std::string& bytes) {
        for (size_t at = 0; at < bytes.size(); at += 8192) {
            ASSERT_TRUE(node.Send(bytes.substr(at, 8192)));
            ::Sleep(2);
        }
    }
    std::vector<Posted> PostsBeforeSentinel(WPARAM mark) {
        std::vector<Posted> out;
        for (const Posted& p : rec.posted) {
            if (p.message == WM_BX_RSP_2008 && p.wParam == mark) break;
            out.push_back(p);
        }
        return out;
    }

    bxtest::TestNode node;
    bxtest::RecorderWnd rec;
    // The client reports from its own threads while the test reads.
    linktest::CStatusRecorder owner;
    std::unique_ptr<CBXNetClient> client;
};

}  // namespace

// Every reply and notice in one chunk: each is handled in order with its own message.
TEST_F(BXLinkTest, Replies_AllKindsInOneChunk) {
    Connect();
    const std::vector<Item> items = AllReplies();
    std::string stream;
    for (const Item& i : items) stream += i.frame;
    ASSERT_TRUE(node.Send(stream + Sentinel(0xC0DE)));
    ASSERT_TRUE(rec.WaitForSentinel(0xC0DE));
    ExpectPosts(PostsBeforeSentinel(0xC0DE), items);
    ExpectStoresAndPayloads(rec.posted);
    EXPECT_FALSE(client->IsLoggedIn());   // the last reply logged out
    EXPECT_EQ(0, client->GetDroppedFrameCount());
}

// The same stream one byte per chunk: frames complete across chunks exactly as whole.
TEST_F(BXLinkTest, Replies_SplitIntoSingleBytes) {
    Connect();
    const std::vector<Item> items = AllReplies();
    std::string stream;
    for (const Item& i : items) stream += i.frame;
    ASSERT_TRUE(node.SendBytewise(stream + Sentinel(0xC0DE)));
    ASSERT_TRUE(rec.WaitForSentinel(0xC0DE, 20000));
    ExpectPosts(PostsBeforeSentinel(0xC0DE), items);
    ExpectStoresAndPayloads(rec.posted);
}

// Every reply cut short at every byte after its header: each cut frame is dropped without
// a post or a store change, and the frame behind it is still handled.
TEST_F(BXLinkTest, Replies_CutAtEveryFieldAreDroppedAlone) {
    Connect();
    std::string stream;
    uint32_t mark = 1;
    long cuts = 0;
    for (const Item& i : AllReplies()) {
        if (!i.parsed) continue;
        for (size_t n = kBXHeaderSize; n < i.frame.size(); ++n) {
            stream += bxtest::CutFrame(i.frame, n) + Sentinel(mark++);
            ++cuts;
        }
    }
    SendInPieces(stream);
    ASSERT_TRUE(rec.WaitForSentinel(mark - 1, 20000));
    ASSERT_EQ(size_t(mark - 1), rec.posted.size());
    for (size_t k = 0; k < rec.posted.size(); ++k) {
        EXPECT_EQ(WM_BX_RSP_2008, rec.posted[k].message);
        EXPECT_EQ(WPARAM(k + 1), rec.posted[k].wParam);
    }
    EXPECT_EQ(cuts, client->GetDroppedFrameCount());
    EXPECT_TRUE(CRuntimeStore::GetInstance()->SceneNames().empty());
    EXPECT_EQ(0u, CRuntimeStore::GetInstance()->SensorCount());
    EXPECT_TRUE(CSessionStore::GetInstance()->Learning().empty());
    EXPECT_STREQ(L"", CSessionStore::GetInstance()->VariableAt(0).VarValue);
    EXPECT_FALSE(client->IsLoggedIn());
    EXPECT_EQ(0, BXNoticeRecord::LiveCount());
    EXPECT_EQ(0, BXLivePostedTextCount());
    EXPECT_EQ(0, BXLiveStatusBlockCount());
}

// Lengths no frame can have end the link as lost: the loss handling runs (logged out),
// nothing behind the bad header is handled, and the reconnection logs in afresh.
TEST_F(BXLinkTest, BadLength_EndsLinkAsLost) {
    struct Case {
        const char* name;
        uint32_t length;
    } cases[] = { { "length 0", 0 }, { "length 23", 23 }, { "beyond the buffer", 0x20000 }, { "FFFFFFFF", 0xFFFFFFFF } };
    client->SetServer(L"127.0.0.1", node.Port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.posted.clear();
        if (client->GetThreadState() == CNetTcpC::kNoThread) Connect();
        client->SetAutoReconnect(1);
        ASSERT_TRUE(node.Send(FrameBuilder(0x2001).U32(0).Build()));
        ASSERT_TRUE(rec.WaitFor(1));
        ASSERT_TRUE(client->IsLoggedIn());

        const long dropped = client->GetDroppedFrameCount();
        ASSERT_TRUE(node.Send(FrameBuilder(0x2001).U32(0).BuildWithLength(c.length) + Sentinel(99)));
        EXPECT_TRUE(node.WaitClosed());
        EXPECT_TRUE(bxtest::PumpUntil([&] { return !client->IsLoggedIn(); }));
        EXPECT_EQ(dropped + 1, client->GetDroppedFrameCount());

        // The reconnect thread connects again and sends a fresh login.
        ASSERT_TRUE(node.Accept());
        ASSERT_TRUE(node.WaitReceived(77));
        EXPECT_EQ(0x1001u, ReadU32(node.Received(), 4));
        bxtest::PumpUntil([] { return false; }, 100);
        EXPECT_EQ(1u, rec.posted.size());   // the sentinel behind the bad header never ran
        EXPECT_EQ(std::vector<int>({ 0, 1 }), owner.States());
        owner.Clear();
        // Let the reconnect thread finish its one-second pause before the next case.
        bxtest::PumpUntil([&] { return client->IsReconnectRunning() == 0; }, 3000);
    }
}

// The login with empty session texts carries the default text twice, the local time and
// the identity; it is repeated unchanged, but only while not logged in.
TEST_F(BXLinkTest, Login_BytesAndLoggedInRule) {
    client->SetServer(L"127.0.0.1", node.Port());
    SYSTEMTIME before;
    ::GetLocalTime(&before);
    ASSERT_EQ(1, client->ConnectServer());
    ASSERT_TRUE(node.Accept());
    ASSERT_TRUE(node.WaitReceived(77));
    const std::string login = node.Received().substr(0, 77);
    EXPECT_EQ(std::vector<int>({ 1 }), owner.States());
    EXPECT_EQ(BXBuildLogin("quiver", "quiver", before, HALVANE_BX_IDENTITY).substr(0, 44), login.substr(0, 44));
    const std::string stamp = login.substr(44, 17);
    EXPECT_EQ("GMT", stamp.substr(14));
    char today[9];
    snprintf(today, sizeof(today), "%04d%02d%02d", before.wYear, before.wMonth, before.wDay);
    EXPECT_EQ(today, stamp.substr(0, 8));
    EXPECT_EQ(HALVANE_BX_IDENTITY, login.substr(61, 16));

    EXPECT_EQ(1, client->SendLogin());
    ASSERT_TRUE(node.WaitReceived(154));
    EXPECT_EQ(login.substr(61, 16), node.Received().substr(138, 16));

    ASSERT_TRUE(node.Send(FrameBuilder(0x2001).U32(0).Build()));
    ASSERT_TRUE(rec.WaitFor(1));
    ASSERT_TRUE(client->IsLoggedIn());
    EXPECT_EQ(1, client->SendLogin());
    ASSERT_TRUE(rec.WaitFor(2));
    EXPECT_EQ(WM_BX_LOGIN_RSP, rec.posted[1].message);
    EXPECT_EQ(0u, rec.posted[1].wParam);
    EXPECT_TRUE(node.QuietFor(300));

    ASSERT_TRUE(node.Send(FrameBuilder(0x2002).U32(0).Build() + Sentinel(1)));
    ASSERT_TRUE(rec.WaitForSentinel(1));
    EXPECT_FALSE(client->IsLoggedIn());
    EXPECT_EQ(1, client->SendLogin());
    EXPECT_TRUE(node.WaitReceived(154 + 77));
}

TEST_F(BXLinkTest, ConnectServer_FailureReported) {
    linktest::CRefusedPort refused;
    ASSERT_NE(0, refused.Port());
    client->SetServer(L"127.0.0.1", refused.Port());
    EXPECT_EQ(0, client->ConnectServer());
    EXPECT_EQ(std::vector<int>({ -1 }), owner.States());
}

// Requests of the header-only kinds and the wall layout go out exactly as built; a
// keep-alive follows once the link has seen data and then stayed idle.
TEST_F(BXLinkTest, Requests_HeaderOnlyWallLayoutAndKeepAlive) {
    EXPECT_EQ(0, client->SendHeaderOnly(0x1004));   // no receive thread yet: refused
    NetTcpTimings t;
    t.connectSettleMs = 10;
    t.heartbeatIdleMs = 200;
    client->SetTimings(t);
    Connect();
    EXPECT_EQ(1, client->SendHeaderOnly(0x1005));
    EXPECT_EQ(1, client->SendWallLayout("", "", 3, "", ""));
    ASSERT_TRUE(node.WaitReceived(24 + 44));
    EXPECT_EQ(BXBuildHeaderOnly(0x1005) + BXBuildWallLayout("", "", 3, "", ""), node.Received());

    node.Received().clear();
    EXPECT_TRUE(node.QuietFor(500));   // nothing received yet, so no keep-alive
    ASSERT_TRUE(node.Send(FrameBuilder(0x2003).U32(0).Build()));
    ASSERT_TRUE(node.WaitReceived(24, 3000));
    EXPECT_EQ(BXBuildHeaderOnly(0x1003), node.Received().substr(0, 24));
}

// Without a window to receive them the payloads are never left behind.
TEST_F(BXLinkTest, NoOwnerWindow_PayloadsFreed) {
    CWnd noWindow;
    client->SetOwnerWnd(&noWindow);
    Connect();
    ASSERT_TRUE(node.Send(FrameBuilder(0x2005).U32(0).U8(0).Text("ftp://h/p").Build() +
                          FrameBuilder(0x2006).U32(0).U8(0).Text("t").Build() +
                          FrameBuilder(0x2801).Text("a").U32(1).U32(2).U32(3).Text("b").Build() +
                          FrameBuilder(0x1104).Text("S").U32(1).U32(2).U8(1).U32(1).U32(2).Build() +
                          FrameBuilder(0x2001).U32(0).Build()));
    ASSERT_TRUE(bxtest::PumpUntil([&] { return client->IsLoggedIn(); }));
    EXPECT_EQ(0, BXLivePostedTextCount());
    EXPECT_EQ(0, BXNoticeRecord::LiveCount());
    EXPECT_EQ(0, BXLiveStatusBlockCount());
    EXPECT_TRUE(rec.posted.empty());
}

// Payloads posted to the owner window and still waiting when it goes are freed by the
// drain its owner runs before destroying it; nothing else of the window is taken.
TEST_F(BXLinkTest, OwnerWindowGoing_DrainFreesWaitingPayloads) {
    Connect();
    ASSERT_TRUE(node.Send(FrameBuilder(0x2005).U32(0).U8(0).Text("ftp://h/p").Build() +
                          FrameBuilder(0x2006).U32(0).U8(0).Text("t").Build() +
                          FrameBuilder(0x1104).Text("S").U32(1).U32(2).U8(1).U32(1).U32(2).Build() +
                          FrameBuilder(0x2801).Text("a").U32(1).U32(2).U32(3).Text("b").Build() +
                          FrameBuilder(0x2803).Text("c").U32(4).U32(5).U32(6).Text("d").Build() + Sentinel(7)));
    // Waited for without pumping, so that everything stays in the window's queue: the
    // sentinel's message is posted last.
    MSG msg;
    ASSERT_TRUE(linktest::WaitFor(
        [&] { return ::PeekMessageW(&msg, rec.GetSafeHwnd(), WM_BX_RSP_2008, WM_BX_RSP_2008, PM_NOREMOVE) != FALSE; },
        5000));
    EXPECT_EQ(2, BXLivePostedTextCount());
    EXPECT_EQ(1, BXLiveStatusBlockCount());
    EXPECT_EQ(2, BXNoticeRecord::LiveCount());

    client->SetOwnerWnd(nullptr);
    EXPECT_EQ(5, DrainPostedTexts(rec.GetSafeHwnd()));
    EXPECT_EQ(0, BXLivePostedTextCount());
    EXPECT_EQ(0, BXLiveStatusBlockCount());
    EXPECT_EQ(0, BXNoticeRecord::LiveCount());
    ASSERT_TRUE(rec.WaitForSentinel(7));
    EXPECT_EQ(1u, rec.posted.size());
}
