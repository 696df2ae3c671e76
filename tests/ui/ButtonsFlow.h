#pragma once
// What the main-window button tests share: the simulated installation on a node address of
// the test's own, a configuration of its own per test, the real mouse on the real buttons,
// and answers to the questions the buttons ask (message boxes and the slot dialog).
#include <gtest/gtest.h>
#include "DataOP/JDNetClient.h"
#include "DataOP/Messages.h"
#include "app/LanguageTable.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "framework/Afx.h"
#include "tests/support/ClientProgram.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/ui/PrivilegedPort.h"
#include "tests/ui/UiTestUtil.h"
#include "tests/ui/ViewsScenario.h"
#include "ui/PexoraDlg.h"
#include "ui/SavePresetDlg.h"
#include "ui/TVWallDlg.h"
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace buttontest {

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

// Inside a script step: a failed requirement ends the script.
#define REQUIRE(cond)                        \
    if (!(cond)) {                           \
        ADD_FAILURE() << "required: " #cond; \
        return true;                         \
    }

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
// until then leaves no switching report on its way: a report laid while a button is held
// makes previews, which take the keyboard focus as they are made and with it the button's
// capture, so the click would come to nothing.
inline bool ReportsHandled(Node& node) {
    CJDNetClient* client = CJDNetClient::PeekInstance();
    if (!clienttest::ReportsAnswered(node.sim) || !client || client->IsMatrixReplyAwaited()) return false;
    return (HIWORD(::GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) == 0;
}

// A configuration of the test's own for the node address, with nothing switched off.
inline void Configure(const std::wstring& address) {
    ::DeleteFileW((theApp.m_strDataDir + L"Pexora.xml").c_str());
    CLocalConfig* config = CLocalConfig::GetInstance();
    ASSERT_TRUE(config->Load(theApp.m_strDataDir));
    config->SetIp(address);
    config->SetTx(L"Enable ALL");
    config->SetGroup(L"Enable All");
    theApp.m_strServerIp = address;
    theApp.m_bSmartSource = 0;
    theApp.m_bCellClickReady = 0;
}

// The texts of the questions, with the argument easy to see.
inline void FillQuestionTexts() {
    LanguageTable& t = GetLanguageTable();
    t[L"Notify"] = L"Question";
    t[L"NOTIFY_CONVERT_PRESET"] = L"%s is taken. Replace it?";
    t[L"NOTIFY_APPLY_PRESET"] = L"Apply %s now?";
    t[L"NOTIFY_TURN_ON_GROUP_DSP"] = L"Turn on the displays of %s?";
    t[L"NOTIFY_TURN_OFF_GROUP_DSP"] = L"Turn off the displays of %s?";
    t[L"NOTIFY_TURN_ON_ALL_DSP"] = L"Turn on all displays?";
    t[L"NOTIFY_TURN_OFF_ALL_DSP"] = L"Turn off all displays?";
    t[L"UI_CANCEL"] = L"Cancel";
    t[L"NOTIFY_SAVE_BEFORE_SAVE_PRESET"] = L"Choose a slot:";
}

// Message boxes: each is answered at once with the next answer (the last one repeats) and
// recorded.
struct Boxes {
    static std::vector<int>& Answers() { static std::vector<int> a; return a; }
    static std::vector<std::wstring>& Texts() { static std::vector<std::wstring> t; return t; }
    static std::vector<std::wstring>& Captions() { static std::vector<std::wstring> c; return c; }
    static int Hook(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
        Texts().push_back(text ? text : L"");
        Captions().push_back(caption ? caption : L"");
        std::vector<int>& a = Answers();
        if (a.empty()) return IDCANCEL;
        int r = a.front();
        if (a.size() > 1) a.erase(a.begin());
        return r;
    }
    explicit Boxes(std::vector<int> answers) {
        Answers() = std::move(answers);
        Texts().clear();
        Captions().clear();
        AfxSetMessageBoxHook(&Hook);
    }
    void Answer(std::vector<int> answers) { Answers() = std::move(answers); }
    size_t Asked() const { return Texts().size(); }
    std::wstring Last() const { return Texts().empty() ? L"" : Texts().back(); }
    std::wstring LastCaption() const { return Captions().empty() ? L"" : Captions().back(); }
    ~Boxes() { AfxSetMessageBoxHook(nullptr); }
};

// Answers the save-preset dialog with the real mouse: once it is shown, a click on the
// button of the slot (1..3, or 0 for its cancel button). Each showing counts. Armed from
// inside the script, since running the main window takes the same hook until it shows.
class SlotClicker {
public:
    explicit SlotClicker(int slot) {
        Slot() = slot;
        Shown() = 0;
    }
    void Arm() {
        CDialog::SetModalShownHook([](CDialog* d) {
            if (!dynamic_cast<CSavePresetDlg*>(d)) return;
            ++Shown();
            Dialog() = d->m_hWnd;
            ::SetTimer(nullptr, 0, 300, &Click);
        });
    }
    ~SlotClicker() { CDialog::SetModalShownHook(nullptr); }
    void Choose(int slot) { Slot() = slot; }
    static int& Shown() { static int n = 0; return n; }
    // Whether the dialog of the last showing is still there.
    static bool Open() { return ::IsWindow(Dialog()) != FALSE; }

private:
    static int& Slot() { static int s = 0; return s; }
    static HWND& Dialog() { static HWND h = nullptr; return h; }
    static void CALLBACK Click(HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        const int ids[] = { IDC_SAVE_PRESET_CANCEL, IDC_SAVE_PRESET_SLOT1, IDC_SAVE_PRESET_SLOT2, IDC_SAVE_PRESET_SLOT3 };
        if (HWND button = ::GetDlgItem(Dialog(), ids[Slot()])) testsupport::ClickCentre(button);
        // A dialog the click did not end would hold the script inside its modal loop.
        Rescued() = Shown();
        ::SetTimer(nullptr, 0, 5000, &Rescue);
    }
    static int& Rescued() { static int n = 0; return n; }
    static void CALLBACK Rescue(HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        if (Rescued() != Shown() || !::IsWindow(Dialog())) return;
        ADD_FAILURE() << "the save-preset dialog did not take the click";
        ::PostMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(IDC_SAVE_PRESET_CANCEL, BN_CLICKED), 0);
    }
};

// The window under test is the application's main window, which the tiles post to.
class CMainDlg : public CPexoraDlg {
public:
    CMainDlg() { theApp.m_pMainWnd = this; }
    ~CMainDlg() override { theApp.m_pMainWnd = nullptr; }
};

// Opens a group as its location tile's click does, without the mouse.
inline void OpenGroup(CPexoraDlg& dlg, const wchar_t* group) {
    dlg.m_displayPanel.m_strGroupName = group;
    dlg.m_displayPanel.m_nMode = 4;
    dlg.PostMessage(WM_SWITCH_DISPLAY_VIEW, 0, 0);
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
                ADD_FAILURE() << "required: a location list of " << locations << " tiles";
                return true;
            }
            listed = true;
        }
        return step();
    }, timeoutMs);
}

}  // namespace buttontest
