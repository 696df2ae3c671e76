#include <gtest/gtest.h>
#include "DataOP/JDNetClient.h"
#include "app/PexoraApp.h"
#include "framework/Afx.h"
#include "tests/ui/PrivilegedPort.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/PexoraDlg.h"

// The main window's side of the node link against real loopback doubles: a node on port
// 23 and its logo server on port 80, each test on an address of its own.
namespace {

const char kDeviceRequest[] = "config get devicejsonstring\r\n";

struct DialogAnswers {
    int warnings = 0, settings = 0;
    std::vector<INT_PTR> warningAnswers;   // one per showing; IDOK once they run out
    std::wstring button1, button2, line1, line2;
    DialogAnswers() {
        CDialog::SetModalHook([this](CDialog* d, INT_PTR* r) {
            if (CWarningDlg* w = dynamic_cast<CWarningDlg*>(d)) {
                button1 = w->m_strButton1;
                button2 = w->m_strButton2;
                line1 = w->m_strLine1;
                line2 = w->m_strLine2;
                *r = warnings < static_cast<int>(warningAnswers.size()) ? warningAnswers[warnings] : IDOK;
                ++warnings;
                return true;
            }
            if (dynamic_cast<CDlgSetting*>(d)) { ++settings; *r = IDCANCEL; return true; }
            return false;
        });
    }
    ~DialogAnswers() { CDialog::SetModalHook(nullptr); }
};

#define REQUIRE_LISTENING(server) REQUIRE_PRIVILEGED_LISTEN((server).IsListening(), "a privileged loopback port")

// The connect thread pauses after connecting before it reports (300 + 500 ms in the
// product): a test that looks at the window while it connects makes that pause long enough
// that no slow first paint lets the connection come up before the first look.
const DWORD kLongSettleMs = 5000;

std::string LogoResponse(const std::string& png) {
    return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(png.size()) + "\r\n\r\n" + png;
}

}  // namespace

// A successful connection shows the connecting and then the connected text, lets the
// settings open, asks for the device descriptions with exactly one line, and fetches the
// node's logo onto the LOGO button.
TEST(ConnectionFlow, Success_RequestsDevicesAndShowsNodeLogo) {
    uitest::LoopbackServer node("127.0.0.71", 23);
    REQUIRE_LISTENING(node);
    node.greeting = "welcome to use vexa system\r\n\r\n";
    std::wstring pngPath = uitest::TempPath(L"halvane-node-logo.png");
    ASSERT_TRUE(uitest::WriteSolidPng(pngPath, 261, 76, 40, 160, 150));
    const std::string png = uitest::ReadBinaryFile(pngPath);
    uitest::LoopbackServer web("127.0.0.71", 80);
    REQUIRE_LISTENING(web);
    web.onData = [&](const std::string& got) {
        return got.find("\r\n\r\n") != std::string::npos ? LogoResponse(png) : std::string();
    };
    ::DeleteFileW((theApp.m_strDataDir + L"logo.png").c_str());
    theApp.m_strServerIp = L"127.0.0.71";

    DialogAnswers answers;
    CPexoraDlg dlg;
    dlg.m_linkTimings.connectServerSettleMs = kLongSettleMs;
    std::wstring firstStatus;
    int settingFlagWhileConnecting = -1;
    RECT logo = { 0, 0, 0, 0 };
    bool logoVisible = false;
    INT_PTR r = uitest::RunModalScript(dlg, [&] {
        if (firstStatus.empty()) {
            firstStatus = dlg.GetStatusText();
            settingFlagWhileConnecting = dlg.m_btnSetting.m_nUserFlag;
        }
        if (dlg.m_btnLogo.m_bImagesLoaded != 1) return false;
        dlg.m_btnLogo.GetWindowRect(&logo);
        dlg.ScreenToClient(&logo);
        logoVisible = dlg.m_btnLogo.IsWindowVisible() != FALSE;
        return true;
    });
    ASSERT_EQ(r, uitest::kScriptDone);
    EXPECT_EQ(firstStatus, uitest::kConnecting);
    EXPECT_EQ(settingFlagWhileConnecting, 0);
    EXPECT_EQ(dlg.GetStatusText(), uitest::kConnected);
    EXPECT_EQ(dlg.GetConnectStatus(), 1);
    EXPECT_EQ(dlg.m_btnSetting.m_nUserFlag, 1);
    EXPECT_EQ(dlg.m_bConnecting, 0);
    EXPECT_EQ(answers.warnings, 0);
    EXPECT_EQ(node.AcceptCount(), 1);
    EXPECT_EQ(node.Received(0), kDeviceRequest) << "exactly one request line, with CR LF";

    std::string request = web.Received(0);
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /customization/logoforwindows.png HTTP/1.1");
    EXPECT_NE(request.find("Host:127.0.0.71"), std::string::npos) << request;
    EXPECT_EQ(theApp.m_strLogoPath, theApp.m_strDataDir + L"logo.png");
    EXPECT_EQ(uitest::ReadBinaryFile(theApp.m_strLogoPath), png);
    EXPECT_EQ(logo.left, 150);
    EXPECT_EQ(logo.top, -5);
    EXPECT_EQ(logo.right - logo.left, 261);
    EXPECT_EQ(logo.bottom - logo.top, 76);
    EXPECT_TRUE(logoVisible);
}

// With no node, the status turns to the failure text and the warning offers its two ways
// out with the language texts: reconnect (tried again, failing again), then the settings.
TEST(ConnectionFlow, Failure_WarningReconnectsOrOpensSettings) {
    theApp.m_strServerIp = L"127.0.0.72";
    DialogAnswers answers;
    answers.warningAnswers = { IDCANCEL, IDOK };
    CPexoraDlg dlg;
    INT_PTR r = uitest::RunModalScript(dlg, [&] { return answers.settings == 1; });
    ASSERT_EQ(r, uitest::kScriptDone);
    EXPECT_EQ(answers.warnings, 2) << "the reconnect answer tried again";
    EXPECT_EQ(dlg.GetStatusText(), uitest::kFailed);
    EXPECT_EQ(dlg.GetConnectStatus(), -1);
    EXPECT_EQ(dlg.m_btnSetting.m_nUserFlag, 0);
    EXPECT_EQ(answers.button1, L"Reconnect");
    EXPECT_EQ(answers.button2, L"Settings");
    EXPECT_EQ(answers.line1, L"Cannot reach the node.");
    EXPECT_EQ(answers.line2, L"Check the cable.");
}

// One attempt at a time: starting again while an attempt is pending does nothing.
TEST(ConnectionFlow, StartWhilePending_IsIgnored) {
    uitest::LoopbackServer node("127.0.0.73", 23);
    REQUIRE_LISTENING(node);
    theApp.m_strServerIp = L"127.0.0.73";
    DialogAnswers answers;
    CPexoraDlg dlg;
    dlg.m_linkTimings.connectServerSettleMs = kLongSettleMs;
    bool startedAgain = false;
    DWORD connectedAt = 0;
    INT_PTR r = uitest::RunModalScript(dlg, [&] {
        if (!startedAgain) {
            EXPECT_EQ(dlg.m_bConnecting, 1);
            dlg.StartConnection();
            dlg.StartConnection();
            startedAgain = true;
        }
        if (dlg.GetConnectStatus() != 1) return false;
        if (!connectedAt) connectedAt = ::GetTickCount();
        return ::GetTickCount() - connectedAt > 500;
    });
    ASSERT_EQ(r, uitest::kScriptDone);
    EXPECT_EQ(node.AcceptCount(), 1);
    EXPECT_EQ(node.Received(0), kDeviceRequest);
}

// When the node goes away the receive thread shows the connecting text at once and the
// client reconnects by itself once the node is back; the window then shows the connected
// text again (so the actions that need a live link work) and, the descriptions having
// arrived before, asks for nothing anew.
TEST(ConnectionFlow, NodeRestart_ReconnectsByItself) {
    auto node = std::make_unique<uitest::LoopbackServer>("127.0.0.74", 23);
    REQUIRE_LISTENING(*node);
    node->onData = [](const std::string& got) {
        auto endsWith = [&](const std::string& end) {
            return got.size() >= end.size() && got.compare(got.size() - end.size(), end.size(), end) == 0;
        };
        if (endsWith(kDeviceRequest))
            return std::string("config get device json string:\r\n"
                               R"([{"deviceType":"Receiver","trueName":"RX-1","group":[{"name":"Hall","sequence":1}]}])"
                               "\r\n\r\n");
        if (endsWith("config get scenejsonstring\r\n")) return std::string("config get scene json string:\r\n[]\r\n\r\n");
        return std::string();
    };
    theApp.m_strServerIp = L"127.0.0.74";
    DialogAnswers answers;
    CPexoraDlg dlg;
    std::unique_ptr<uitest::LoopbackServer> restarted;
    int phase = 0;
    DWORD since = 0;
    INT_PTR r = uitest::RunModalScript(dlg, [&] {
        switch (phase) {
        case 0:   // connected, both descriptions in: the location list shows its group
            if (dlg.GetConnectStatus() != 1 || dlg.m_displayPanel.m_tiles.size() != 1) return false;
            node->Stop();
            phase = 1;
            return false;
        case 1:   // the loss is seen
            if (dlg.GetStatusText() != uitest::kConnecting) return false;
            restarted = std::make_unique<uitest::LoopbackServer>("127.0.0.74", 23);
            phase = 2;
            return false;
        case 2:   // the reconnect thread found the node again
            if (restarted->AcceptCount() < 1) return false;
            since = ::GetTickCount();
            phase = 3;
            return false;
        case 3:   // the window hears of it (within the connect's settle time, and more)
            if (dlg.GetConnectStatus() != 1 && ::GetTickCount() - since < 3000) return false;
            since = ::GetTickCount();
            phase = 4;
            return false;
        default:  // time for a request to go out, if one were sent
            return ::GetTickCount() - since > 700;
        }
    }, 30000);
    ASSERT_EQ(r, uitest::kScriptDone);
    EXPECT_EQ(dlg.GetStatusText(), uitest::kConnected);
    EXPECT_EQ(dlg.GetConnectStatus(), 1);
    EXPECT_EQ(restarted->AcceptCount(), 1);
    EXPECT_EQ(restarted->Received(0), "") << "nothing is requested after an automatic reconnection";
    EXPECT_EQ(answers.warnings, 0);
}

// A new connection replaces a client that is busy reconnecting to a vanished node: the
// old one is stopped and deleted (within one reconnect attempt and its pause, which the
// connection tests do not time), and only the new client talks to the node afterwards.
TEST(ConnectionFlow, NewConnection_StopsReconnectingClientInBoundedTime) {
    auto node = std::make_unique<uitest::LoopbackServer>("127.0.0.75", 23);
    REQUIRE_LISTENING(*node);
    theApp.m_strServerIp = L"127.0.0.75";
    DialogAnswers answers;
    CPexoraDlg dlg;
    int phase = 0;
    DWORD lostAt = 0;
    int live = -1;
    std::unique_ptr<uitest::LoopbackServer> back;
    INT_PTR r = uitest::RunModalScript(dlg, [&] {
        switch (phase) {
        case 0:
            if (dlg.GetConnectStatus() != 1 || node->Received(0).empty()) return false;
            node->Stop();
            phase = 1;
            return false;
        case 1: {
            if (dlg.GetStatusText() != uitest::kConnecting) return false;
            CJDNetClient* old = CJDNetClient::PeekInstance();
            if (!old || !old->IsReconnectRunning()) return false;
            if (!lostAt) lostAt = ::GetTickCount();
            if (::GetTickCount() - lostAt < 300) return false;   // inside an attempt's pause
            back = std::make_unique<uitest::LoopbackServer>("127.0.0.75", 23);
            dlg.StartConnection();
            phase = 2;
            return false;
        }
        case 2:
            if (dlg.GetConnectStatus() != 1 || back->CountReceived(kDeviceRequest) != 1) return false;
            lostAt = ::GetTickCount();
            phase = 3;
            return false;
        default:
            if (::GetTickCount() - lostAt < 1500) return false;   // time for a stray client to show up
            live = back->LiveCount();
            return true;
        }
    }, 30000);
    ASSERT_EQ(r, uitest::kScriptDone);
    // The old client may have reached the node again while it was being stopped; if so,
    // that link was closed with it. Only the new client's link stays, and no third one came.
    EXPECT_EQ(live, 1);
    EXPECT_LE(back->AcceptCount(), 2);
    EXPECT_EQ(back->CountReceived(kDeviceRequest), 1);
}
