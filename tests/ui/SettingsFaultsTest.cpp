// What the settings must not lose or block: a refused address on the connection page applies
// and stores nothing, an environment address the operator left alone keeps its case, names
// switched off that the page has no box for stay switched off, every row of a long list can
// be scrolled to, a stored password longer than the usual limit can be typed, and a new
// password that cannot be saved is reported. Real mouse and keyboard where the operator acts.
#include <gtest/gtest.h>
#include "app/LanguageTable.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "framework/Afx.h"
#include "tests/support/Keyboard.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/ui/PrivilegedPort.h"
#include "tests/ui/SettingsTestUtil.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/DlgSetting.h"
#include "ui/LocationDlg.h"
#include "ui/PexoraDlg.h"
#include "ui/PswInputDlg.h"
#include <functional>
#include <string>
#include <vector>

using namespace settingstest;

namespace {

const char kGreeting[] = "welcome to use vexa system\r\n\r\n";
const wchar_t kPswSaveFailText[] = L"The new password did not reach the file";

#define REQUIRE_LISTENING(server) REQUIRE_PRIVILEGED_LISTEN((server).IsListening(), "a privileged loopback port")

std::wstring TextOf(HWND h) {
    std::wstring t(512, L'\0');
    t.resize(::GetWindowTextW(h, &t[0], 512));
    return t;
}

bool Connected(CPexoraDlg& main) {
    return main.GetConnectStatus() == 1 && !main.m_bConnecting && main.m_btnSetting.m_nUserFlag == 1;
}

CButton* BoxNamed(const std::vector<CButton*>& boxes, const std::vector<std::wstring>& names, const wchar_t* name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return boxes[i];
    ADD_FAILURE() << "no box for this name";
    static CButton none;
    return &none;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// The wheel over the page, a notch at a time, until the window lies in the page's view;
// whether it does.
bool WheelIntoView(HWND page, HWND target) {
    const POINT over = testsupport::CentreOf(page);
    if (!testsupport::MouseMoveTo(over.x, over.y)) return false;
    for (int i = 0; i < 60 && !Inside(testsupport::ScreenRect(target), testsupport::ScreenRect(page)); ++i) {
        if (!testsupport::MouseWheel(-WHEEL_DELTA)) return false;
        testsupport::PumpFor(50);
    }
    return Inside(testsupport::ScreenRect(target), testsupport::ScreenRect(page));
}

class SettingsFaults : public ::testing::Test {
protected:
    void SetUp() override {
        config = FreshConfig();
        ClearStore();
        theApp.m_strPassword = L"qelvo";
        GetLanguageTable()[L"NOTIFY_PSW_SAVE_FAIL"] = kPswSaveFailText;
    }
    void TearDown() override { theApp.m_pMainWnd = nullptr; }
    CLocalConfig* config = nullptr;
};

}  // namespace

// Connected, with a location on the panel and a group unticked on the advanced page (not
// visited): a mistyped address and Connect show the address message; closing the settings
// then leaves the panel, the stored lists, the address and the link as they were.
TEST_F(SettingsFaults, RefusedAddress_AppliesAndStoresNothing) {
    uitest::LoopbackServer node("127.0.1.30", 23);
    REQUIRE_LISTENING(node);
    node.greeting = kGreeting;
    theApp.m_strServerIp = L"127.0.1.30";
    config->SetIp(L"127.0.1.30");
    config->SetGroup(L"G02,");
    CBoxRecorder boxes(IDOK);
    CPexoraDlg main;
    theApp.m_pMainWnd = &main;
    CDlgSetting& settings = main.m_dlgSetting;

    CStages script;
    script.Then([&] { return Connected(main); })
        .Do([&] {
            FillStore({ { "G01", 1 }, { "G02", 2 } }, { { "TX001", "", { "G01" } } });
            main.m_displayPanel.AddLocation(L"G01");
            const std::string before = uitest::ReadBinaryFile(uitest::TempPath(L"halvane-settings-data\\Pexora.xml"));
            CStages s;
            s.Do([&] {
                BoxNamed(settings.m_pageAdvanced.m_groupBoxes, settings.m_pageAdvanced.m_groupNames, L"G01")
                    ->SetCheck(BST_UNCHECKED);
                HWND edit = settings.m_pageConn.m_editIp.m_hWnd;
                testsupport::ClickCentre(edit);
                testsupport::PressKey(VK_END);
                for (int i = 0; i < 16; ++i) testsupport::PressKey(VK_BACK);
                testsupport::TypeText(L"1.2.3");
            })
                .Then([&] { return TextOf(settings.m_pageConn.m_editIp.m_hWnd) == L"1.2.3"; })
                .Do([&] { testsupport::ClickCentre(settings.m_pageConn.m_btnConnect.m_hWnd); })
                .Then([&] { return !boxes.boxes.empty(); })
                .Do([&] {
                    EXPECT_EQ(boxes.boxes.back().text, kIpErrorText);
                    settings.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
                })
                .Wait(20000);
            EXPECT_EQ(RunScript(settings, std::ref(s)), IDCANCEL);
            testsupport::PumpFor(300);
            EXPECT_EQ(main.m_displayPanel.m_tiles.size(), 1u) << "the panel was emptied";
            EXPECT_EQ(config->GetGroup(), L"G02,");
            EXPECT_EQ(theApp.m_strServerIp, L"127.0.1.30");
            EXPECT_EQ(uitest::ReadBinaryFile(uitest::TempPath(L"halvane-settings-data\\Pexora.xml")), before)
                << "something was stored";
            EXPECT_EQ(node.AcceptCount(), 1);
            EXPECT_TRUE(Connected(main));
        });
    EXPECT_EQ(RunScript(main, std::ref(script), 60000), uitest::kScriptDone);
}

// The address edits show the stored addresses in lower case. Saving stores only the rows the
// operator changed (a row typed over with the real keyboard, in lower case); the others keep
// their stored case, with the environment switch on or off.
TEST_F(SettingsFaults, EnvironmentSave_UnchangedRowsKeepTheirCase) {
    FillStore({ { "Hall", 1 }, { "Yard", 2 }, { "Dock", 3 } }, {});
    for (int enviro : { 1, 0 }) {
        SCOPED_TRACE(enviro ? "switch on" : "switch off");
        config->m_nEnviro = enviro;
        SetEnviroUrl(L"Hall", L"http://Env.Example/Hall?Room=A");
        SetEnviroUrl(L"Yard", L"HTTP://Yard.Example/Old");
        SetEnviroUrl(L"Dock", L"");
        CDlgSetting dlg;
        CStages script;
        script.Do([&] {
            CEnvironmentSetDlg& page = dlg.m_pageEnviro;
            ASSERT_EQ(page.m_edits.size(), 3u);
            EXPECT_EQ(TextOf(page.m_edits[0]->m_hWnd), L"http://env.example/hall?room=a");
            if (enviro) {
                ClickTab(dlg, 2);
                ASSERT_EQ(dlg.m_pCurPage, &page);
                testsupport::ClickCentre(page.m_edits[1]->m_hWnd);
                testsupport::PressKey(VK_END);
                for (int i = 0; i < 30; ++i) testsupport::PressKey(VK_BACK);
                testsupport::TypeText(L"http://New.Example/Yard");
            }
        })
            .Then([&] { return !enviro || TextOf(dlg.m_pageEnviro.m_edits[1]->m_hWnd) == L"http://new.example/yard"; })
            .Do([&] { EXPECT_EQ(dlg.m_pageEnviro.SaveUrls(), 1); });
        EXPECT_EQ(RunScript(dlg, std::ref(script)), uitest::kScriptDone);
        EXPECT_EQ(GetEnviroUrl(L"Hall"), L"http://Env.Example/Hall?Room=A");
        EXPECT_EQ(GetEnviroUrl(L"Yard"), enviro ? L"http://new.example/yard" : L"HTTP://Yard.Example/Old");
        EXPECT_EQ(GetEnviroUrl(L"Dock"), L"");
    }
}

// Applying keeps switched off what is stored as switched off but has no box on the page:
// everything, when the settings close before the node's lists have come; a group and a
// transmitter the node no longer lists, beside the boxes the operator unticked.
TEST_F(SettingsFaults, Apply_KeepsStoredNamesWithoutABox) {
    uitest::LoopbackServer node("127.0.1.31", 23);
    REQUIRE_LISTENING(node);
    node.greeting = kGreeting;
    theApp.m_strServerIp = L"127.0.1.31";
    config->SetIp(L"127.0.1.31");
    config->SetGroup(L"G02,Gone,");
    config->SetTx(L"TX002,TXGONE,");
    theApp.m_vecDisabledGroups = { L"G02", L"Gone" };
    theApp.m_vecDisabledTx = { L"TX002", L"TXGONE" };
    CPasswordAnswer answer(L"qelvo");
    CPexoraDlg main;
    theApp.m_pMainWnd = &main;
    CDlgSetting& settings = main.m_dlgSetting;
    CAdvancedSettingsDlg& adv = settings.m_pageAdvanced;

    // One opening of the settings through the advanced page, closed by its close box.
    auto openAndClose = [&](std::function<void()> act) {
        CStages s;
        s.Do([&] {
            ClickTab(settings, 1);
            act();
            settings.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        }).Wait(20000);
        EXPECT_EQ(RunScript(settings, std::ref(s)), IDCANCEL);
    };
    CStages script;
    script.Then([&] { return Connected(main); })
        .Do([&] {
            SCOPED_TRACE("before the node's lists");
            openAndClose([&] {
                EXPECT_TRUE(adv.m_groupBoxes.empty());
                EXPECT_TRUE(adv.m_txBoxes.empty());
            });
            EXPECT_EQ(config->GetGroup(), L"G02,Gone,");
            EXPECT_EQ(config->GetTx(), L"TX002,TXGONE,");
            EXPECT_EQ(theApp.m_vecDisabledGroups, (std::vector<std::wstring>{ L"G02", L"Gone" }));
            EXPECT_EQ(theApp.m_vecDisabledTx, (std::vector<std::wstring>{ L"TX002", L"TXGONE" }));
        })
        .Wait(300)
        .Do([&] {
            SCOPED_TRACE("some no longer listed");
            FillStore({ { "G01", 1 }, { "G02", 2 } }, { { "TX001", "", { "G01" } }, { "TX002", "", { "G02" } } });
            openAndClose([&] {
                EXPECT_EQ(BoxNamed(adv.m_groupBoxes, adv.m_groupNames, L"G02")->GetCheck(), BST_UNCHECKED);
                EXPECT_EQ(BoxNamed(adv.m_txBoxes, adv.m_txNames, L"TX002")->GetCheck(), BST_UNCHECKED);
                BoxNamed(adv.m_groupBoxes, adv.m_groupNames, L"G01")->SetCheck(BST_UNCHECKED);
                BoxNamed(adv.m_txBoxes, adv.m_txNames, L"TX002")->SetCheck(BST_CHECKED);
            });
            EXPECT_EQ(config->GetGroup(), L"G01,G02,Gone,");
            EXPECT_EQ(config->GetTx(), L"TXGONE,");
            EXPECT_EQ(theApp.m_vecDisabledTx, std::vector<std::wstring>{ L"TXGONE" });
        })
        .Wait(300);
    EXPECT_EQ(RunScript(main, std::ref(script), 90000), uitest::kScriptDone);
}

// Long lists: 40 groups put the environment page's last rows below its view, and 60 groups
// without transmitters the advanced page's last group boxes; the wheel brings each last row
// into view.
TEST_F(SettingsFaults, LongLists_LastRowScrollsIntoView) {
    FillStore(60, 0);
    config->m_nEnviro = 1;
    CPasswordAnswer answer(L"qelvo");
    CDlgSetting dlg;
    CStages script;
    script.Do([&] {
        SCOPED_TRACE("environment page");
        ClickTab(dlg, 2);
        ASSERT_EQ(dlg.m_pCurPage, &dlg.m_pageEnviro);
        CEnvironmentSetDlg& page = dlg.m_pageEnviro;
        ASSERT_EQ(page.m_edits.size(), 60u);
        HWND last = page.m_edits.back()->m_hWnd;
        ASSERT_FALSE(Inside(testsupport::ScreenRect(last), testsupport::ScreenRect(page.m_hWnd)));
        EXPECT_TRUE(WheelIntoView(page.m_hWnd, last)) << "the last address cannot be scrolled into view";
        EXPECT_TRUE(Inside(testsupport::ScreenRect(page.m_labels.back()->m_hWnd), testsupport::ScreenRect(page.m_hWnd)));
        // Clicked there, the row takes the typing.
        testsupport::ClickCentre(last);
        testsupport::TypeText(L"http://last.example/");
    })
        .Then([&] { return TextOf(dlg.m_pageEnviro.m_edits.back()->m_hWnd) == L"http://last.example/"; })
        .Do([&] {
            // The wheel goes to the focused edit, and still moves the rows.
            const int pos = dlg.m_pageEnviro.m_nScrollPos;
            EXPECT_TRUE(testsupport::MouseWheel(WHEEL_DELTA));
            EXPECT_TRUE(uitest::PumpUntil([&] { return dlg.m_pageEnviro.m_nScrollPos == pos - WHEEL_DELTA; }, 3000));
        })
        .Do([&] {
            SCOPED_TRACE("advanced page without transmitters");
            ClickTab(dlg, 1);
            ASSERT_EQ(dlg.m_pCurPage, &dlg.m_pageAdvanced);
            CAdvancedSettingsDlg& page = dlg.m_pageAdvanced;
            ASSERT_EQ(page.m_groupBoxes.size(), 60u);
            ASSERT_TRUE(page.m_txBoxes.empty());
            HWND last = page.m_groupBoxes.back()->m_hWnd;
            EXPECT_TRUE(WheelIntoView(page.m_hWnd, last)) << "the last group box cannot be scrolled into view";
        });
    EXPECT_EQ(RunScript(dlg, std::ref(script), 60000), uitest::kScriptDone);
}

// A stored password of 100 characters (longer than the edits usually take) is typed in full
// with the real keyboard into the password question, which lets the operator in; the
// advanced page's fields take as much.
TEST_F(SettingsFaults, LongStoredPassword_CanBeTyped) {
    std::wstring password;
    for (int i = 0; i < 100; ++i) password += static_cast<wchar_t>(L'a' + i % 26);
    theApp.m_strPassword = password;
    {
        CPswInputDlg ask;
        CStages script;
        script.Then([&] { return ::GetFocus() == ::GetDlgItem(ask.m_hWnd, 1048); })
            .Do([&] { testsupport::TypeText(password); })
            .Then([&] { return ::GetWindowTextLengthW(::GetDlgItem(ask.m_hWnd, 1048)) >= CPswInputDlg::kPasswordLimit; })
            .Wait(500)
            .Do([&] {
                EXPECT_EQ(::GetWindowTextLengthW(::GetDlgItem(ask.m_hWnd, 1048)), 100);
                testsupport::PressKey(VK_RETURN);
            })
            .Wait(10000);
        EXPECT_EQ(RunScript(ask, std::ref(script), 30000), 1) << "the stored password was not let in";
    }
    CPasswordAnswer answer(password.c_str());
    CDlgSetting dlg;
    CStages script;
    script.Do([&] {
        ClickTab(dlg, 1);
        ASSERT_EQ(dlg.m_pCurPage, &dlg.m_pageAdvanced);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(dlg.m_pageAdvanced.m_editPsw[i].GetLimitText(), 100u) << i;
    });
    EXPECT_EQ(RunScript(dlg, std::ref(script)), uitest::kScriptDone);
}

// A new password that the configuration file cannot take (its folder refuses the file the
// save writes first) is reported after the question; one that is saved is not.
TEST_F(SettingsFaults, PasswordNotSaved_IsReported) {
    config->SetPsw(L"qelvo");
    const std::wstring blocker = uitest::TempPath(L"halvane-settings-data\\Pexora.xml.tmp");
    CPasswordAnswer answer(L"qelvo");
    CDlgSetting dlg;
    CAdvancedSettingsDlg& page = dlg.m_pageAdvanced;
    CStages script;
    script.Do([&] {
        ClickTab(dlg, 1);
        ASSERT_EQ(dlg.m_pCurPage, &page);
        for (bool blocked : { true, false }) {
            SCOPED_TRACE(blocked ? "file refused" : "file saved");
            if (blocked) ASSERT_TRUE(::CreateDirectoryW(blocker.c_str(), nullptr));
            CBoxRecorder boxes(IDYES);
            page.m_editPsw[0].SetWindowText(theApp.m_strPassword.c_str());
            page.m_editPsw[1].SetWindowText(L"next1");
            page.m_editPsw[2].SetWindowText(L"next1");
            testsupport::ClickCentre(page.m_btnApply.m_hWnd);
            if (blocked) {
                ASSERT_EQ(boxes.boxes.size(), 2u);
                EXPECT_EQ(boxes.boxes[1].text, kPswSaveFailText);
                EXPECT_EQ(boxes.boxes[1].caption, L"Notice");
                ::RemoveDirectoryW(blocker.c_str());
            } else {
                EXPECT_EQ(boxes.boxes.size(), 1u);
                CLocalConfig reread;
                reread.Load(uitest::TempPath(L"halvane-settings-data\\"));
                EXPECT_EQ(reread.GetPsw(), L"next1");
            }
            ASSERT_FALSE(boxes.boxes.empty());
            EXPECT_EQ(boxes.boxes[0].text, kPswSaveText);
        }
    });
    EXPECT_EQ(RunScript(dlg, std::ref(script)), uitest::kScriptDone);
    ::RemoveDirectoryW(blocker.c_str());
}
