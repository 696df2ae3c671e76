// Payloads that travel with posted messages reach a real hidden window and are freed
// exactly once on every path: handled, refused, and left waiting for a window about to go.
#include <gtest/gtest.h>

#include <memory>

#include "DataOP/BXMessages.h"
#include "DataOP/JDNetClient.h"
#include "DataOP/PostText.h"
#include "model/JsonDataManager.h"
#include "tests/DataOP/LinkTestUtil.h"

using linktest::CMessageRecorder;

// Each posted text arrives intact, in order, and is freed by the handler.
TEST(PostTextMessage_Delivery, TextsArriveAndAreFreedOnce) {
    const long before = GetLivePostedTextCount();
    CMessageRecorder recorder;
    struct Case {
        const char* name;
        UINT message;
        std::string text;
    };
    const Case cases[] = {
        {"reply", WM_MATRIX_SET_REPLY, "matrix set ok"},
        {"empty text", WM_NOTIFY_ENDPOINT, ""},
        {"UTF-8", WM_PARAM_INFO, "\xE5\xA4\xA7\xE5\x8E\x85 \xE5\xB8\x83\xE5\xB1\x80"},
        {"long text", WM_MATRIX_INFO, std::string(100000, 'm')},
    };
    for (const Case& c : cases) EXPECT_TRUE(PostTextMessage(recorder.Hwnd(), c.message, c.text.c_str()));
    EXPECT_EQ(before + 4, GetLivePostedTextCount());
    ASSERT_TRUE(recorder.PumpUntil([&] { return recorder.records.size() == 4; }, 2000));
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].message, recorder.records[i].message);
        EXPECT_EQ(cases[i].text, recorder.records[i].text);
    }
    EXPECT_EQ(before, GetLivePostedTextCount());
}

// Without a window to take it, nothing stays allocated: no copy for a missing window,
// and a copy whose post fails is freed by the sender.
TEST(PostTextMessage_NoWindow, NothingLeftAllocated) {
    const long before = GetLivePostedTextCount();
    HWND gone;
    {
        CMessageRecorder recorder;
        gone = recorder.Hwnd();
    }
    struct Case {
        const char* name;
        HWND hwnd;
    };
    const Case cases[] = {{"no window", nullptr}, {"destroyed window", gone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PostTextMessage(c.hwnd, WM_MATRIX_INFO, "matrix information:"));
        EXPECT_FALSE(PostPlainMessage(c.hwnd, WM_DEVICE_JSON_READY));
        EXPECT_EQ(before, GetLivePostedTextCount());
    }
}

// Payloads still waiting when the window is about to go are freed by the drain, those of
// both clients and each the way it was made; it takes no other message of the window.
TEST(DrainPostedTexts_BeforeDestroy, FreesWaitingPayloadsOnly) {
    const long before = GetLivePostedTextCount();
    const long bxTextsBefore = BXLivePostedTextCount();
    const long blocksBefore = BXLiveStatusBlockCount();
    const long recordsBefore = BXNoticeRecord::LiveCount();
    CMessageRecorder recorder;
    const HWND h = recorder.Hwnd();
    ASSERT_TRUE(PostTextMessage(h, WM_MATRIX_INFO, "one"));
    ASSERT_TRUE(PostPlainMessage(h, WM_SCENE_JSON_READY));
    ASSERT_TRUE(PostTextMessage(h, WM_PARAM_SET_REPLY, "two"));
    struct Case {
        const char* name;
        UINT message;
        LPARAM payload;
    };
    const Case cases[] = {
        {"binary text", WM_BX_TEXT_RSP, reinterpret_cast<LPARAM>(BXNewPostedText("t", 1, 8))},
        {"database address", WM_BX_DB_URL_RSP, reinterpret_cast<LPARAM>(BXNewPostedText("ftp://h/p", 9, 13))},
        {"status block", WM_BX_STATUS_CHANGE_NOTICE, reinterpret_cast<LPARAM>(BXNewStatusBlock(25))},
        {"2801 record", WM_BX_RSP_2801, reinterpret_cast<LPARAM>(new BXNoticeRecord)},
        {"2803 record", WM_BX_RSP_2803, reinterpret_cast<LPARAM>(new BXNoticeRecord)},
        {"null text", WM_BX_TEXT_RSP, 0},
    };
    for (const Case& c : cases) ASSERT_TRUE(::PostMessageW(h, c.message, 0, c.payload)) << c.name;
    ASSERT_TRUE(::PostMessageW(h, WM_BX_LOGIN_RSP, 0, 0));
    EXPECT_EQ(before + 2, GetLivePostedTextCount());
    EXPECT_EQ(bxTextsBefore + 2, BXLivePostedTextCount());
    EXPECT_EQ(blocksBefore + 1, BXLiveStatusBlockCount());
    EXPECT_EQ(recordsBefore + 2, BXNoticeRecord::LiveCount());

    EXPECT_EQ(8, DrainPostedTexts(h));
    EXPECT_EQ(before, GetLivePostedTextCount());
    EXPECT_EQ(bxTextsBefore, BXLivePostedTextCount());
    EXPECT_EQ(blocksBefore, BXLiveStatusBlockCount());
    EXPECT_EQ(recordsBefore, BXNoticeRecord::LiveCount());
    MSG msg;
    EXPECT_TRUE(::PeekMessageW(&msg, h, WM_BX_LOGIN_RSP, WM_BX_LOGIN_RSP, PM_REMOVE)) << "no payload, left alone";
    recorder.Pump();
    EXPECT_EQ((std::vector<UINT>{WM_SCENE_JSON_READY}), recorder.Messages());
    EXPECT_EQ(0, DrainPostedTexts(nullptr));
}

// The text client makes copies only for posts that go out: with its owner cleared or
// its window gone, replies leave nothing behind.
TEST(JDNetClient_Posts, NoCopyOutlivesAGoneOwner) {
    struct FeedClient : CJDNetClient {
        using CNetTcpC::ProcessReceived;
    };
    const long before = GetLivePostedTextCount();
    CJsonDataManager store;
    auto client = std::make_unique<FeedClient>();
    client->SetStore(&store);
    const std::string replies =
        "matrix set ok\r\n\r\nparam set ok\r\n\r\nnotify endpoint x\r\n\r\n"
        "config get device json string:\r\n[]\r\n\r\n";
    {
        CMessageRecorder recorder;
        client->SetOwnerWnd(recorder.Wnd());
        client->ProcessReceived(replies.data(), static_cast<int>(replies.size()));
        EXPECT_EQ(before + 3, GetLivePostedTextCount());
        recorder.Pump();
        EXPECT_EQ(4u, recorder.records.size());
        EXPECT_EQ(before, GetLivePostedTextCount());

        // Posted, then the window goes before handling them: the owner drains first.
        client->ProcessReceived(replies.data(), static_cast<int>(replies.size()));
        recorder.Destroy();
        EXPECT_EQ(before, GetLivePostedTextCount());
        // The window is gone but the owner has not cleared it yet.
        client->ProcessReceived(replies.data(), static_cast<int>(replies.size()));
        EXPECT_EQ(before, GetLivePostedTextCount());
        client->SetOwnerWnd(nullptr);
    }
    client->ProcessReceived(replies.data(), static_cast<int>(replies.size()));
    EXPECT_EQ(before, GetLivePostedTextCount());
}
