#pragma once
// What the flow tests of the real main window share: the simulated installation with its
// node on an address of the test program's own, a configuration of the test's own, the
// main window run with a script of steps from its location list, and the waits that tell
// when a view has settled. Everything here runs on the test's user-interface thread.
#include <gtest/gtest.h>
#include "DataOP/JDNetClient.h"
#include "DataOP/Messages.h"
#include "app/Helpers.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "framework/Afx.h"
#include "tests/support/ClientProgram.h"
#include "tests/ui/PrivilegedPort.h"
#include "tests/ui/UiTestUtil.h"
#include "tests/ui/ViewsScenario.h"
#include "ui/PexoraDlg.h"
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// A listener of the simulated installation that cannot bind fails the test at once with
// the installation's own reason; only a privileged port refused to a known non-root user
// skips it.
#define REQUIRE_NODE(node)                                                                          \
    do {                                                                                             \
        if (!(node).started) {                                                                       \
            if (!(node).cannotListen) FAIL() << "the simulated installation did not start: " << (node).why; \
            REQUIRE_PRIVILEGED_LISTEN(false, "its ports (" + (node).why + ")");                      \
        }                                                                                            \
    } while (0)

// Inside a script step: a failed requirement ends the script (ASSERT_* cannot return a
// value from the step).
#define REQUIRE(cond)                        \
    if (!(cond)) {                           \
        ADD_FAILURE() << "required: " #cond; \
        return true;                         \
    }

namespace flowtest {

// The simulated installation with its node on address:23.
struct Node {
    simtest::CSimProcess sim;
    bool started = false, cannotListen = false;
    std::string why;
    Node(const viewtest::CInstallation& in, const std::string& address, bool streams = true) {
        started = sim.Start(in.Write(address, streams), clienttest::NodeArguments(address));
        cannotListen = !started && clienttest::CannotListen(sim);
        why = sim.ListenFailure();
    }
    // The command lines the node received, escaped as it records them, without heartbeats.
    std::vector<std::string> Received() { return clienttest::Received(sim); }
    size_t Count(const std::string& line) { return clienttest::CountReceived(sim, line); }
    // The lines received after the first `skip`.
    std::vector<std::string> After(size_t skip) {
        std::vector<std::string> r = Received();
        return std::vector<std::string>(r.begin() + std::min(skip, r.size()), r.end());
    }
};

// Whether the node has answered every "matrix get" it received and the answer the client
// let through has been handled (nothing posted is left in this thread's queue). Pumping
// until then leaves no switching report on its way, so a click meets a settled view and the
// previews and lines a check counts are that view's own.
inline bool ReportsHandled(Node& node) {
    CJDNetClient* client = CJDNetClient::PeekInstance();
    if (!clienttest::ReportsAnswered(node.sim) || !client || client->IsMatrixReplyAwaited()) return false;
    return (HIWORD(::GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) == 0;
}

// A configuration of the test's own for the node address, with these switched-off lists.
inline void Configure(const std::string& address, const std::wstring& tx = L"Enable ALL",
                      const std::wstring& group = L"Enable All") {
    ::DeleteFileW((theApp.m_strDataDir + L"Pexora.xml").c_str());
    CLocalConfig* config = CLocalConfig::GetInstance();
    ASSERT_TRUE(config->Load(theApp.m_strDataDir));
    config->SetIp(Utf8ToWString(address));
    config->SetTx(tx);
    config->SetGroup(group);
    theApp.m_strServerIp = Utf8ToWString(address);
    theApp.m_bSmartSource = 0;
    theApp.m_bCellClickReady = 0;
}

// The window under test is the application's main window, which the tiles post to.
class CMainDlg : public CPexoraDlg {
public:
    CMainDlg() { theApp.m_pMainWnd = this; }
    ~CMainDlg() override { theApp.m_pMainWnd = nullptr; }
};

// Opens a group as its location tile's click does, without the mouse; `page` and
// `keepStatus` as the message carries them.
inline void OpenGroup(CPexoraDlg& dlg, const wchar_t* group, WPARAM page = 0, LPARAM keepStatus = 0) {
    dlg.m_displayPanel.m_strGroupName = group;
    dlg.m_displayPanel.m_nMode = 4;
    dlg.PostMessage(WM_SWITCH_DISPLAY_VIEW, page, keepStatus);
}

inline bool WaitForLocations(CPexoraDlg& dlg, size_t n) {
    return uitest::PumpUntil([&] { return dlg.m_displayPanel.m_nMode == 1 && dlg.m_displayPanel.m_tiles.size() == n; },
                             20000);
}

// Runs the main window as RunModalScript does, the script's steps starting once the
// location list shows `locations` tiles; a list that does not come ends the script.
inline INT_PTR RunFromLocations(CMainDlg& dlg, size_t locations, std::function<bool()> step, DWORD timeoutMs) {
    bool listed = false;
    return uitest::RunModalScript(dlg, [&] {
        if (!listed) {
            if (!WaitForLocations(dlg, locations)) {
                ADD_FAILURE() << "required: a location list of " << locations
                              << " tiles; tiles: " << dlg.m_displayPanel.m_tiles.size();
                return true;
            }
            listed = true;
        }
        return step();
    }, timeoutMs);
}

// Where a flow test starts: the installation its node serves on `address`, the location
// tiles the script waits for before its first step (kAtOnce: the script starts with the
// window), and whether the transmitters stream.
const size_t kAtOnce = static_cast<size_t>(-1);
enum class Streams { On, Off };
struct Start {
    viewtest::CInstallation installation;
    std::string address;
    size_t locations;
    Streams streams = Streams::On;
};

// Starts the node and runs dlg with the script, each step given the node; the script must
// come to its end. A node that does not start ends the test as REQUIRE_NODE says.
inline void RunFlow(CMainDlg& dlg, const Start& start, DWORD timeoutMs, const std::function<bool(Node&)>& step) {
    Node node(start.installation, start.address, start.streams == Streams::On);
    REQUIRE_NODE(node);
    const std::function<bool()> script = [&] { return step(node); };
    const INT_PTR r = start.locations == kAtOnce ? uitest::RunModalScript(dlg, script, timeoutMs)
                                                 : RunFromLocations(dlg, start.locations, script, timeoutMs);
    EXPECT_EQ(r, uitest::kScriptDone);
}

}  // namespace flowtest
