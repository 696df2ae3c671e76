// A link that the node drops and the text client brings back by itself: the main window
// asks again for the description whose reply was lost (the device one, then the scene one,
// in the first connection's order), asks for nothing that has arrived, and shows the
// connected text again, also over a group's name. The node is a loopback double on port
// 23 of an address of this program's own.
#include <gtest/gtest.h>
#include "DataOP/JDNetClient.h"
#include "DataOP/Messages.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "framework/Afx.h"
#include "model/JsonDataManager.h"
#include "tests/ui/PrivilegedPort.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/PexoraDlg.h"
#include <string>
#include <vector>

namespace {

const char kNode[] = "127.0.3.2";
const char kDeviceRequest[] = "config get devicejsonstring\r\n";
const char kSceneRequest[] = "config get scenejsonstring\r\n";

// One group with one display and one transmitter, offline, so that nothing streams.
const char kDeviceReply[] =
    "config get device json string:\r\n"
    R"([{"deviceType":"Transmitter","trueName":"TX-1","ip":"127.0.3.3","online":false,"sequence":1,)"
    R"("group":[{"name":"Hall","sequence":1}]},)"
    R"({"deviceType":"Receiver","trueName":"RX-1","aliasName":"Desk","online":true,"sequence":1,)"
    R"("group":[{"name":"Hall","sequence":1}],"location":[{"name":"Site","sequence":1}]}])"
    "\r\n\r\n";
const char kSceneReply[] = "config get scene json string:\r\n[]\r\n\r\n";

// Answers each description request once it has arrived whole, unless the test has told
// it to drop the link at that request instead.
struct Node {
    uitest::LoopbackServer server{ kNode, 23 };
    std::string dropAt;   // a request that ends the link instead of being answered
    Node() {
        server.greeting = "welcome to use vexa system\r\n\r\n";
        server.onData = [this](const std::string& got) {
            std::string reply;
            if (EndsWith(got, kDeviceRequest) && dropAt != kDeviceRequest) reply = kDeviceReply;
            if (EndsWith(got, kSceneRequest) && dropAt != kSceneRequest) reply = kSceneReply;
            return reply;
        };
    }
    static bool EndsWith(const std::string& s, const std::string& end) {
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    }
    // The last connection has received this request: it is dropped when it is the one to
    // drop, once only.
    bool DroppedAt(const std::string& request) {
        const int last = server.AcceptCount() - 1;
        if (last < 0 || dropAt != request || server.Received(last).find(request) == std::string::npos) return false;
        dropAt.clear();
        server.Drop(last);
        return true;
    }
};

void Configure() {
    ::DeleteFileW((theApp.m_strDataDir + L"Pexora.xml").c_str());
    CLocalConfig* config = CLocalConfig::GetInstance();
    ASSERT_TRUE(config->Load(theApp.m_strDataDir));
    config->SetIp(L"127.0.3.2");
    config->SetTx(L"Enable ALL");
    config->SetGroup(L"Enable All");
    theApp.m_strServerIp = L"127.0.3.2";
}

bool ShowsLocations(CPexoraDlg& dlg) { return dlg.m_displayPanel.m_nMode == 1 && !dlg.m_displayPanel.m_tiles.empty(); }

#define REQUIRE_LISTENING(node) REQUIRE_PRIVILEGED_LISTEN((node).server.IsListening(), "the node's fixed port 23")

}  // namespace

// The reply to a description request is lost with the link. After the automatic
// reconnection the new connection is asked for that description (and, for the devices, the
// scenes after their reply), never for one that had arrived, and the views come up.
TEST(ReconnectRequests, LostReplyIsAskedForAgain) {
    const struct {
        const char* name;
        const char* dropAt;
        std::string second;   // what the new connection is asked, in order
    } cases[] = {
        { "device reply lost", kDeviceRequest, std::string(kDeviceRequest) + kSceneRequest },
        { "scene reply lost", kSceneRequest, kSceneRequest },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Configure();
        Node node;
        REQUIRE_LISTENING(node);
        node.dropAt = c.dropAt;
        CPexoraDlg dlg;
        bool dropped = false;
        INT_PTR r = uitest::RunModalScript(dlg, [&] {
            if (!dropped) {
                dropped = node.DroppedAt(c.dropAt);
                return false;
            }
            return ShowsLocations(dlg) && node.server.Received(1) == c.second;
        }, 30000);
        EXPECT_EQ(r, uitest::kScriptDone) << "first: " << node.server.Received(0) << " second: " << node.server.Received(1);
        EXPECT_EQ(node.server.AcceptCount(), 2);
        EXPECT_EQ(node.server.Received(1), c.second);
        EXPECT_EQ(dlg.GetStatusText(), uitest::kConnected);
        dlg.Shutdown();
    }
}

// A link that drops while a group view is open, with every description in: the status line
// goes from the group's name to the connecting text and then to the connected text, and the
// new connection is asked for nothing.
TEST(ReconnectRequests, GroupViewShowsConnectedAgain) {
    Configure();
    Node node;
    REQUIRE_LISTENING(node);
    CPexoraDlg dlg;
    theApp.m_pMainWnd = &dlg;
    int phase = 0;
    bool sawConnecting = false;
    DWORD since = 0;
    INT_PTR r = uitest::RunModalScript(dlg, [&] {
        switch (phase) {
        case 0:   // the location list, then the group opened as its tile would
            if (!ShowsLocations(dlg)) return false;
            dlg.m_displayPanel.m_strGroupName = L"Hall";
            dlg.m_displayPanel.m_nMode = 4;
            dlg.SendMessage(WM_SWITCH_DISPLAY_VIEW, 0, 0);
            phase = 1;
            return false;
        case 1:
            if (dlg.GetStatusText() != L"Hall") return false;
            node.server.DropAll();
            phase = 2;
            return false;
        case 2:   // lost, then back
            sawConnecting |= dlg.GetStatusText() == uitest::kConnecting;
            if (node.server.AcceptCount() < 2 || dlg.GetStatusText() != uitest::kConnected) return false;
            since = ::GetTickCount();
            phase = 3;
            return false;
        default:   // time for a request to go out, if one were sent
            return ::GetTickCount() - since > 1000;
        }
    }, 30000);
    theApp.m_pMainWnd = nullptr;
    EXPECT_EQ(r, uitest::kScriptDone) << "status: " << std::string(dlg.GetStatusText().begin(), dlg.GetStatusText().end());
    EXPECT_TRUE(sawConnecting);
    EXPECT_EQ(dlg.GetStatusText(), uitest::kConnected);
    EXPECT_EQ(dlg.GetConnectStatus(), 1);
    EXPECT_EQ(dlg.m_displayPanel.m_nMode, 4) << "the group view stays";
    EXPECT_EQ(node.server.Received(1), "");
    dlg.Shutdown();
}

// A device description the node pushes while the views are up (here with a transmitter and
// a group more) is not shown: the views keep what the connection's first description
// built, and nothing is asked; a changed installation shows after the next start.
TEST(ReconnectRequests, PushedDescriptionIsNotShown) {
    Configure();
    Node node;
    REQUIRE_LISTENING(node);
    CPexoraDlg dlg;
    size_t asked = 0, sources = 0, locations = 0;
    bool pushed = false;
    DWORD since = 0;
    INT_PTR r = uitest::RunModalScript(dlg, [&] {
        if (!pushed) {
            if (!ShowsLocations(dlg) || dlg.m_sourceList.m_tiles.size() != 1) return false;
            asked = node.server.Received(0).size();
            node.server.Send(0, "config get device json string:\r\n"
                                R"([{"deviceType":"Transmitter","trueName":"TX-1","ip":"127.0.3.3","online":false,)"
                                R"("sequence":1,"group":[{"name":"Hall","sequence":1}]},)"
                                R"({"deviceType":"Transmitter","trueName":"TX-NEW","ip":"127.0.3.4","online":false,)"
                                R"("sequence":2,"group":[{"name":"Annex","sequence":2}]},)"
                                R"({"deviceType":"Receiver","trueName":"RX-1","group":[{"name":"Hall","sequence":1}]}])"
                                "\r\n\r\n");
            pushed = true;
            return false;
        }
        // The push has been read once the store holds it.
        std::vector<CPXDevice> tx;
        CJsonDataManager::GetInstance()->GetTxList(tx);
        if (tx.size() != 2) return false;
        if (!since) since = ::GetTickCount();
        if (::GetTickCount() - since < 700) return false;   // time for the window to act on it, if it did
        sources = dlg.m_sourceList.m_tiles.size();
        locations = dlg.m_displayPanel.m_tiles.size();
        return true;
    }, 30000);
    EXPECT_EQ(r, uitest::kScriptDone);
    EXPECT_EQ(sources, 1u) << "the pushed transmitter got a tile";
    EXPECT_EQ(locations, 1u) << "the pushed group got a location tile";
    EXPECT_EQ(node.server.Received(0).size(), asked) << "something was asked after the push";
    dlg.Shutdown();
}
