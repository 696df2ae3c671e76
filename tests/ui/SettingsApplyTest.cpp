// What the settings do to the main window: applying the switched-off groups and
// transmitters when the dialog closes, rebuilding the views only after a real apply, the
// way in from the connection warning, and Connect to a new node address. The real main
// window runs against loopback doubles of the node.
#include <gtest/gtest.h>
#include "DataOP/Messages.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "framework/Afx.h"
#include "tests/support/MouseInput.h"
#include "tests/ui/SettingsTestUtil.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/PexoraDlg.h"
#include <utility>
#include <vector>
#include "tests/ui/PrivilegedPort.h"

using namespace settingstest;

namespace {

const char kGreeting[] = "welcome to use vexa system\r\n\r\n";

#define REQUIRE_LISTENING(server) REQUIRE_PRIVILEGED_LISTEN((server).IsListening(), "a privileged loopback port")

// The main window, recording the view rebuilds asked of it.
class CRecordingMain : public CPexoraDlg {
public:
    std::vector<std::pair<WPARAM, LPARAM>> refreshes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_REFRESH_VIEWS) refreshes.emplace_back(wParam, lParam);
        return CPexoraDlg::WindowProc(message, wParam, lParam);
    }
};

bool Connected(CPexoraDlg& main) {
    return main.GetConnectStatus() == 1 && !main.m_bConnecting && main.m_btnSetting.m_nUserFlag == 1;
}

std::string ConfigFile() {
    return uitest::ReadBinaryFile(uitest::TempPath(L"halvane-settings-data\\Pexora.xml"));
}

// The check box of that name on the advanced page.
CButton* BoxNamed(const std::vector<CButton*>& boxes, const std::vector<std::wstring>& names, const wchar_t* name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return boxes[i];
    ADD_FAILURE() << "no box for this name";
    static CButton none;
    return &none;
}

class SettingsApplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = FreshConfig();
        ClearStore();
    }
    void TearDown() override { theApp.m_pMainWnd = nullptr; }
    CLocalConfig* config = nullptr;
};

}  // namespace

// Closing after the advanced page stores the unticked groups and transmitters ("Group" and
// "TX", names followed by ","; "Enable ALL" when none), the environment addresses and
// switch, and asks for new views once, at the panel's page, with lParam 1 only when the
// group on show was switched off. Without a visit nothing happens; and when the link is
// lost while the dialog is open (the receive thread sets the connecting text meanwhile),
// nothing is applied and no views are asked for, so the connecting text stays.
TEST_F(SettingsApplyTest, Close_AppliesSelectionOnlyWithLiveLink) {
    uitest::LoopbackServer node("127.0.0.241", 23);
    REQUIRE_LISTENING(node);
    node.greeting = kGreeting;
    theApp.m_strServerIp = L"127.0.0.241";
    theApp.m_strPassword = L"qelvo";
    config->m_nEnviro = 1;
    CPasswordAnswer answer(L"qelvo");

    CRecordingMain main;
    theApp.m_pMainWnd = &main;
    CDlgSetting& settings = main.m_dlgSetting;
    CAdvancedSettingsDlg& adv = settings.m_pageAdvanced;
    auto group = [&](const wchar_t* n) { return BoxNamed(adv.m_groupBoxes, adv.m_groupNames, n); };
    auto tx = [&](const wchar_t* n) { return BoxNamed(adv.m_txBoxes, adv.m_txNames, n); };

    // One opening of the settings: `act` runs once the dialog is up; visit: through the
    // advanced tab first.
    auto openSettings = [&](bool visit, std::function<void()> act, std::function<bool()> beforeClose = nullptr) {
        CStages s;
        s.Do([&, visit] {
            if (visit) {
                ASSERT_TRUE(ClickTab(settings, 1));
                ASSERT_TRUE(ShowsPage(settings, settings.m_pageAdvanced));
            }
            // The operator is on page 3 of group G02's view (each rebuild of the views
            // may have taken the window elsewhere meanwhile).
            main.m_displayPanel.m_strGroupName = L"G02";
            main.m_displayPanel.m_nPage = 3;
            act();
        });
        if (beforeClose) s.Then(beforeClose);
        s.Do([&] { settings.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }).Wait(20000);
        EXPECT_EQ(RunScript(settings, std::ref(s)), IDCANCEL);
    };
    size_t posts = 0;
    auto newPosts = [&] {
        std::vector<std::pair<WPARAM, LPARAM>> fresh(main.refreshes.begin() + posts, main.refreshes.end());
        posts = main.refreshes.size();
        return fresh;
    };
    using Posts = std::vector<std::pair<WPARAM, LPARAM>>;

    CStages script;
    script.Then([&] { return Connected(main); })
        .Do([&] {
            FillStore({ { "G01", 1 }, { "G02", 2 }, { "G03", 3 } },
                      { { "TX001", "Lobby cam", { "G01" } }, { "TX002", "Desk cam", { "G02" } }, { "TX003", "", { "G03" } } });
        })
        .Do([&] {
            SCOPED_TRACE("the shown group off");
            openSettings(true, [&] {
                ASSERT_EQ(adv.m_groupBoxes.size(), 3u);
                ASSERT_EQ(adv.m_txBoxes.size(), 3u);
                group(L"G02")->SetCheck(BST_UNCHECKED);
                tx(L"TX002")->SetCheck(BST_UNCHECKED);
                ASSERT_EQ(settings.m_pageEnviro.m_edits.size(), 3u);
                settings.m_pageEnviro.m_edits[0]->SetWindowText(L"http://env.example/g01");
                adv.m_btnEnviro.SetCheck(BST_CHECKED);
            });
        })
        .Wait(300)
        .Do([&] {
            EXPECT_EQ(newPosts(), (Posts{ { 3, 1 } }));
            EXPECT_EQ(config->GetGroup(), L"G02,");
            EXPECT_EQ(config->GetTx(), L"TX002,");
            EXPECT_EQ(theApp.m_vecDisabledGroups, std::vector<std::wstring>{ L"G02" });
            EXPECT_EQ(theApp.m_vecDisabledTx, std::vector<std::wstring>{ L"TX002" });
            EXPECT_EQ(GetEnviroUrl(L"G01"), L"http://env.example/g01");
            EXPECT_EQ(config->m_nEnviro, 1);
            EXPECT_NE(ConfigFile().find("<Group>G02,</Group>"), std::string::npos);
            EXPECT_NE(ConfigFile().find("<Enviro>1</Enviro>"), std::string::npos);
            EXPECT_EQ(main.m_btnSetting.m_nUserFlag, 1);
        })
        .Do([&] {
            SCOPED_TRACE("another group off");
            openSettings(true, [&] {
                // The boxes come back as they were stored.
                EXPECT_EQ(group(L"G02")->GetCheck(), BST_UNCHECKED);
                EXPECT_EQ(tx(L"TX002")->GetCheck(), BST_UNCHECKED);
                EXPECT_EQ(group(L"G01")->GetCheck(), BST_CHECKED);
                group(L"G02")->SetCheck(BST_CHECKED);
                tx(L"TX002")->SetCheck(BST_CHECKED);
                group(L"G03")->SetCheck(BST_UNCHECKED);
            });
        })
        .Wait(300)
        .Do([&] {
            EXPECT_EQ(newPosts(), (Posts{ { 3, 0 } }));
            EXPECT_EQ(config->GetGroup(), L"G03,");
            EXPECT_EQ(config->GetTx(), L"Enable ALL");
        })
        .Do([&] {
            SCOPED_TRACE("nothing off");
            openSettings(true, [&] { group(L"G03")->SetCheck(BST_CHECKED); });
        })
        .Wait(300)
        .Do([&] {
            EXPECT_EQ(newPosts(), (Posts{ { 3, 0 } }));
            EXPECT_EQ(config->GetGroup(), L"Enable ALL");
            EXPECT_EQ(config->GetTx(), L"Enable ALL");
            EXPECT_TRUE(theApp.m_vecDisabledGroups.empty());
        })
        .Do([&] {
            SCOPED_TRACE("no visit of the advanced page");
            openSettings(false, [&] { EXPECT_EQ(settings.m_nCurTab, 0); });
        })
        .Wait(300)
        .Do([&] {
            EXPECT_TRUE(newPosts().empty());
            EXPECT_EQ(config->GetGroup(), L"Enable ALL");
        })
        .Do([&] {
            SCOPED_TRACE("link lost while open");
            openSettings(
                true,
                [&] {
                    group(L"G01")->SetCheck(BST_UNCHECKED);
                    // The node goes away for good: a reconnect that succeeded would rightly
                    // report the link up again before the dialog closes.
                    node.Stop();
                },
                [&] { return main.GetConnectStatus() == 0; });
        })
        .Wait(300)
        .Do([&] {
            EXPECT_EQ(answer.warnings, 0);
            EXPECT_TRUE(newPosts().empty()) << "views asked for without a link";
            EXPECT_EQ(config->GetGroup(), L"Enable ALL");
            EXPECT_TRUE(theApp.m_vecDisabledGroups.empty());
            EXPECT_EQ(main.GetStatusText(), uitest::kConnecting);
            EXPECT_EQ(main.m_btnSetting.m_nUserFlag, 1);
        });
    EXPECT_EQ(RunScript(main, std::ref(script), 90000), uitest::kScriptDone);
}

// With no node, "Change Settings" in the connection warning opens these settings; closing
// them in that state applies nothing and lets the settings open again.
TEST_F(SettingsApplyTest, Warning_ChangeSettingsOpensTheDialog) {
    theApp.m_strServerIp = L"127.0.0.245";   // nothing listens there
    theApp.m_strPassword = L"qelvo";
    CRecordingMain main;
    theApp.m_pMainWnd = &main;
    CPasswordAnswer answers(L"qelvo");
    answers.warningAnswer = IDOK;   // "Change Settings"
    int shown = 0;
    std::wstring caption;
    CDialog::SetModalShownHook([&](CDialog* d) {
        if (d != &main.m_dlgSetting) return;
        ++shown;
        caption.resize(64);
        caption.resize(::GetWindowTextW(d->m_hWnd, &caption[0], 64));
        // As if the advanced page had been visited: the failed link still applies nothing.
        main.m_dlgSetting.m_bAdvancedShown = 1;
        main.m_btnSetting.m_nUserFlag = 0;
        d->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    CStages script;
    script.Then([&] { return shown == 1 && !main.m_dlgSetting.IsWindow(); }).Wait(300);
    EXPECT_EQ(RunScript(main, std::ref(script)), uitest::kScriptDone);
    CDialog::SetModalShownHook(nullptr);
    EXPECT_EQ(answers.warnings, 1);
    EXPECT_EQ(caption, L"Settings");
    EXPECT_EQ(main.m_btnSetting.m_nUserFlag, 1);
    EXPECT_TRUE(main.refreshes.empty());
    EXPECT_EQ(config->GetGroup(), L"");
}

// Connect stores the address as the four numbers read, in plain dotted decimal, and the
// client connects exactly there: "127.0.0.0243" is node .243 (the socket layer alone would
// read 0243 as octal, .163), "127..0.244" is node .244 (which it would refuse). A refused
// address shows its message and leaves the link and the stored address alone.
TEST_F(SettingsApplyTest, Connect_GoesToTheAddressAsRead) {
    uitest::LoopbackServer first("127.0.0.242", 23), octal("127.0.0.243", 23), gap("127.0.0.244", 23);
    REQUIRE_LISTENING(first);
    REQUIRE_LISTENING(octal);
    REQUIRE_LISTENING(gap);
    for (uitest::LoopbackServer* s : { &first, &octal, &gap }) s->greeting = kGreeting;
    theApp.m_strServerIp = L"127.0.0.242";
    CPasswordAnswer answers(L"qelvo");
    CBoxRecorder boxes;
    CRecordingMain main;
    theApp.m_pMainWnd = &main;

    struct Case {
        const char* name;
        const wchar_t* typed;
        uitest::LoopbackServer* node;   // null: refused
        const wchar_t* stored;
    } cases[] = {
        { "leading zero", L"127.0.0.0243", &octal, L"127.0.0.243" },
        { "empty part", L"127..0.244", &gap, L"127.0.0.244" },
        { "over 255", L"127.0.0.2440", nullptr, L"127.0.0.244" },
    };
    CStages script;
    script.Then([&] { return Connected(main) && first.AcceptCount() == 1; });
    for (const Case& c : cases) {
        script.Do([&] {
            SCOPED_TRACE(c.name);
            size_t boxesBefore = boxes.boxes.size();
            CStages s;
            s.Do([&] {
                ::SetWindowTextW(main.m_dlgSetting.m_pageConn.m_editIp.m_hWnd, c.typed);
                EXPECT_TRUE(testsupport::ClickCentre(main.m_dlgSetting.m_pageConn.m_btnConnect.m_hWnd));
            });
            if (!c.node) {
                // Refused: the message comes, and the page stays until the close box.
                s.Then([&] { return boxes.boxes.size() > boxesBefore; }).Do([&] {
                    EXPECT_EQ(boxes.boxes.size(), boxesBefore + 1);
                    main.m_dlgSetting.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
                });
            }
            s.Wait(20000);
            EXPECT_EQ(RunScript(main.m_dlgSetting, std::ref(s)), IDCANCEL);
            if (c.node) {
                EXPECT_EQ(boxes.boxes.size(), boxesBefore);
            } else {
                ASSERT_EQ(boxes.boxes.size(), boxesBefore + 1);
                EXPECT_EQ(boxes.boxes.back().text, kIpErrorText);
            }
        });
        script.Then([&] { return !c.node || (c.node->AcceptCount() == 1 && Connected(main)) || answers.warnings > 0; });
        script.Wait(300).Do([&] {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(theApp.m_strServerIp, c.stored);
            EXPECT_EQ(config->GetIp(), c.stored);
            EXPECT_EQ(first.AcceptCount(), 1);
            EXPECT_EQ(octal.AcceptCount(), 1);
            EXPECT_EQ(gap.AcceptCount(), c.node == &octal ? 0 : 1);
            EXPECT_EQ(answers.warnings, 0) << "a connection failed";
        });
    }
    EXPECT_EQ(RunScript(main, std::ref(script), 90000), uitest::kScriptDone);
}
