// The environment page of the settings (one address per group) and the environment
// dialog. The dialog's logic runs against a stand-in for the browser control; the platform's
// control itself only has to open and close without a fault here (Wine has no browser
// engine in these runs).
#include <gtest/gtest.h>
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "framework/Afx.h"
#include "framework/RuntimeClass.h"
#include "tests/support/Keyboard.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/ui/SettingsTestUtil.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/DlgSetting.h"
#include "ui/EnvironmentDlg.h"
#include <memory>

using namespace settingstest;

namespace {

std::wstring TextOf(HWND h) {
    std::wstring t(512, L'\0');
    t.resize(::GetWindowTextW(h, &t[0], 512));
    return t;
}

class SettingsEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = FreshConfig();
        config->m_nEnviro = 1;
        ClearStore();
    }
    CLocalConfig* config = nullptr;
};

// Runs an environment dialog with the stand-in browser while `stages` act on it.
INT_PTR RunEnvironment(CEnvironmentDlg& dlg, CStages& stages) { return RunScript(dlg, std::ref(stages), 20000); }

}  // namespace

// One row per group that is not switched off, in the groups' order (names with blanks and
// non-ASCII letters as they are): the name right-aligned from x 10 to 260 at tops 21, 63,
// 105, and beside it the stored address in a field from x 280, 750 wide and 22 high.
TEST_F(SettingsEnvironmentTest, Rows_OnePerShownGroup) {
    FillStore({ { "Hall", 1 }, { "Salle d'été 2", 2 }, { "Off", 3 }, { "Yard", 4 } }, {});
    theApp.m_vecDisabledGroups = { L"Off" };
    SetEnviroUrl(L"Hall", L"http://env.example/hall");
    SetEnviroUrl(L"Off", L"http://env.example/off");
    CDlgSetting dlg;
    CStages script;
    script.Do([&] {
        CEnvironmentSetDlg& page = dlg.m_pageEnviro;
        ASSERT_EQ(page.m_labels.size(), 3u);
        ASSERT_EQ(page.m_edits.size(), 3u);
        const wchar_t* names[] = { L"Hall", L"Salle d'été 2", L"Yard" };
        const wchar_t* urls[] = { L"http://env.example/hall", L"", L"" };
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            RECT label = testsupport::RectInParent(page.m_labels[i]->m_hWnd), edit = testsupport::RectInParent(page.m_edits[i]->m_hWnd);
            EXPECT_EQ(label.left, 10);
            EXPECT_EQ(label.right, 260);
            EXPECT_EQ(label.top, 21 + 42 * i);
            EXPECT_EQ(label.bottom, 63 + 42 * i);
            EXPECT_TRUE(page.m_labels[i]->GetStyle() & SS_RIGHT);
            EXPECT_EQ(TextOf(page.m_labels[i]->m_hWnd), names[i]);
            EXPECT_EQ(edit.left, 280);
            EXPECT_EQ(edit.top, label.top - 3);
            EXPECT_EQ(edit.right - edit.left, 750);
            EXPECT_EQ(edit.bottom - edit.top, 22);
            EXPECT_TRUE(page.m_edits[i]->GetStyle() & ES_LOWERCASE);
            EXPECT_TRUE(page.m_edits[i]->GetStyle() & ES_MULTILINE);
            EXPECT_FALSE(page.m_edits[i]->GetStyle() & WS_BORDER);
            EXPECT_EQ(TextOf(page.m_edits[i]->m_hWnd), urls[i]);
        }
    });
    EXPECT_EQ(RunScript(dlg, std::ref(script)), uitest::kScriptDone);
}

// What the operator types into an address field shows in lower case, non-ASCII letters too;
// blanks stay.
TEST_F(SettingsEnvironmentTest, Rows_TypedAddressInLowerCase) {
    FillStore({ { "Hall", 1 } }, {});
    CDlgSetting dlg;
    CStages script;
    HWND edit = nullptr;
    script.Do([&] {
        ASSERT_TRUE(ClickTab(dlg, 2));
        ASSERT_TRUE(ShowsPage(dlg, dlg.m_pageEnviro));
        edit = dlg.m_pageEnviro.m_edits.at(0)->m_hWnd;
        ASSERT_TRUE(testsupport::ClickCentre(edit));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return ::GetFocus() == edit; }, 5000)) << "the click did not focus the field";
        testsupport::TypeText(L"HTTP://Env.Example/ÉTÉ Hall");
    })
        .Then([&] { return ::GetWindowTextLengthW(edit) >= 27; })
        .Do([&] { EXPECT_EQ(TextOf(edit), L"http://env.example/été hall"); });
    EXPECT_EQ(RunScript(dlg, std::ref(script)), uitest::kScriptDone);
}

// Saving stores every row's address for its group in the block of the node address in use:
// another address has its own, empty list; an emptied field stores an empty address; a
// group without a row keeps what it had.
TEST_F(SettingsEnvironmentTest, SaveUrls_PerGroupAndNodeAddress) {
    FillStore({ { "Hall", 1 }, { "Yard", 2 }, { "Off", 3 } }, {});
    theApp.m_vecDisabledGroups = { L"Off" };
    SetEnviroUrl(L"Yard", L"http://old.example/yard");
    SetEnviroUrl(L"Off", L"http://env.example/off");
    const std::wstring home = config->GetIp();
    CDlgSetting dlg;
    CStages script;
    script.Do([&] {
        CEnvironmentSetDlg& page = dlg.m_pageEnviro;
        ASSERT_EQ(page.m_edits.size(), 2u);
        page.m_edits[0]->SetWindowText(L"http://env.example/hall?room=1 2");
        page.m_edits[1]->SetWindowText(L"");
        EXPECT_EQ(page.SaveUrls(), 1);
    });
    EXPECT_EQ(RunScript(dlg, std::ref(script)), uitest::kScriptDone);
    EXPECT_EQ(GetEnviroUrl(L"Hall"), L"http://env.example/hall?room=1 2");
    EXPECT_EQ(GetEnviroUrl(L"Yard"), L"");
    EXPECT_EQ(GetEnviroUrl(L"Off"), L"http://env.example/off");

    config->SetIp(L"127.0.0.199");
    config->SetIp(L"127.0.0.199");   // the block added by the first call is read by the second
    EXPECT_EQ(GetEnviroUrl(L"Hall"), L"");
    config->SetIp(home);
    EXPECT_EQ(GetEnviroUrl(L"Hall"), L"http://env.example/hall?room=1 2");
    std::string file = uitest::ReadBinaryFile(uitest::TempPath(L"halvane-settings-data\\Pexora.xml"));
    EXPECT_NE(file.find("GroupName=\"Hall\" Url=\"http://env.example/hall?room=1 2\""), std::string::npos);
}

// The dialog comes up maximised over the work area with the browser filling it, loads its
// own page and then the address it was given.
TEST_F(SettingsEnvironmentTest, EnvironmentDlg_OpensMaximisedAndNavigates) {
    CFakeBrowserScope browsers;
    CEnvironmentDlg dlg(IDD_ENVIRONMENT, IDR_HTML_ENVIRONMENT);
    dlg.SetUrl(L"http://env.example/hall");
    CStages script;
    script.Do([&] {
        ASSERT_TRUE(browsers.last);
        FakeBrowser& fb = *browsers.last;
        EXPECT_EQ(fb.parent, dlg.m_hWnd);
        EXPECT_EQ(fb.navigations, (std::vector<std::wstring>{ CDHtmlDialog::ResourceUrl(IDR_HTML_ENVIRONMENT),
                                                              L"http://env.example/hall" }));
        EXPECT_TRUE(::IsZoomed(dlg.m_hWnd));
        RECT work, window, client;
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        dlg.GetWindowRect(&window);
        dlg.GetClientRect(&client);
        EXPECT_TRUE(::EqualRect(&work, &window));
        EXPECT_TRUE(::EqualRect(&client, &fb.rect)) << "the browser fills the dialog";
        EXPECT_NE(CDHtmlDialog::ResourceUrl(IDR_HTML_ENVIRONMENT).find(L"/#23/#108"), std::wstring::npos);
    });
    EXPECT_EQ(RunEnvironment(dlg, script), uitest::kScriptDone);
    EXPECT_TRUE(browsers.last->destroyed);
}

// A navigation to an address with "pexora://" anywhere in it (in any case) is cancelled, so
// no handler is started for it, and the dialog closes; other addresses load as usual.
TEST_F(SettingsEnvironmentTest, EnvironmentDlg_ClosesOnPexoraAddress) {
    struct Case {
        const char* name;
        const wchar_t* url;
        bool closes;
    } cases[] = {
        { "close link", L"pexora://close", true },
        { "upper case", L"PEXORA://Close", true },
        { "inside another address", L"http://env.example/go?next=pexora://close", true },
        { "host named alike", L"http://pexora.example/", false },
        { "no slashes", L"pexora:close", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeBrowserScope browsers;
        CEnvironmentDlg dlg;
        dlg.SetUrl(L"http://env.example/hall");
        bool cancelled = false;
        CStages script;
        script.Do([&] { cancelled = browsers.last->FireNavigate(c.url); }).Wait(c.closes ? 10000 : 200);
        INT_PTR r = RunEnvironment(dlg, script);
        EXPECT_EQ(cancelled, c.closes);
        EXPECT_EQ(r, c.closes ? IDOK : uitest::kScriptDone);
    }
    EXPECT_TRUE(CEnvironmentDlg::IsCloseAddress(L"x pExOrA://y"));
    EXPECT_FALSE(CEnvironmentDlg::IsCloseAddress(L"pexora:/"));
    EXPECT_FALSE(CEnvironmentDlg::IsCloseAddress(L""));
    EXPECT_FALSE(CEnvironmentDlg::IsCloseAddress(nullptr));
}

// A stored address that is itself a close request ends the dialog while it opens, without
// a fault and without loading it.
TEST_F(SettingsEnvironmentTest, EnvironmentDlg_ClosesWhileOpening) {
    CFakeBrowserScope browsers;
    CEnvironmentDlg dlg;
    dlg.SetUrl(L"pexora://close");
    CStages script;
    script.Wait(10000);
    EXPECT_EQ(RunEnvironment(dlg, script), IDOK);
    EXPECT_EQ(browsers.last->cancelled, std::vector<std::wstring>{ L"pexora://close" });
    EXPECT_FALSE(dlg.IsWindow());
}

// Enter and Backspace never reach the page (Backspace would go back a page, Enter end the
// dialog); other keys do.
TEST_F(SettingsEnvironmentTest, EnvironmentDlg_IgnoresEnterAndBackspace) {
    CFakeBrowserScope browsers;
    CEnvironmentDlg dlg;
    dlg.SetUrl(L"http://env.example/hall");
    CStages script;
    script.Do([&] {
        HWND control = browsers.last->window;
        for (WPARAM key : { static_cast<WPARAM>(VK_RETURN), static_cast<WPARAM>(VK_BACK), static_cast<WPARAM>('A') })
            ::PostMessageW(control, WM_KEYDOWN, key, 0);
    })
        .Then([&] { return !browsers.last->keysSeen.empty(); })
        .Wait(200)
        .Do([&] {
            EXPECT_EQ(browsers.last->keysSeen, std::vector<WPARAM>{ 'A' });
            EXPECT_TRUE(dlg.IsWindow());
        });
    EXPECT_EQ(RunEnvironment(dlg, script), uitest::kScriptDone);
}

// Each loaded document gets the clicks of its "ButtonOK" and "ButtonCancel" elements bound;
// a click on the first ends the dialog with OK, on the second with Cancel, and the page
// hears success either way.
TEST_F(SettingsEnvironmentTest, EnvironmentDlg_PageButtons) {
    struct Case {
        const wchar_t* element;
        INT_PTR result;
    } cases[] = { { L"ButtonOK", IDOK }, { L"ButtonCancel", IDCANCEL } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.element)));
        CFakeBrowserScope browsers;
        CEnvironmentDlg dlg;
        HRESULT answered = E_FAIL;
        CStages script;
        script.Do([&] {
            browsers.last->FireDocumentComplete(L"http://env.example/hall");
            EXPECT_EQ(browsers.last->bound, (std::vector<std::wstring>{ L"ButtonOK/onclick", L"ButtonCancel/onclick" }));
            EXPECT_EQ(browsers.last->FireClick(L"SomethingElse"), S_FALSE);
            EXPECT_TRUE(dlg.IsWindow());
            answered = browsers.last->FireClick(c.element);
        });
        script.Wait(10000);
        EXPECT_EQ(RunEnvironment(dlg, script), c.result);
        EXPECT_EQ(answered, S_OK);
    }
}

// The dialog can be made from its class name alone, with its templates, and runs.
TEST_F(SettingsEnvironmentTest, EnvironmentDlg_MadeByClassName) {
    const CRuntimeClass* cls = CRuntimeClass::FromName(L"CEnvironmentDlg");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls, RUNTIME_CLASS(CEnvironmentDlg));
    EXPECT_EQ(CRuntimeClass::FromName("CEnvironmentDlg"), cls);
    EXPECT_EQ(CRuntimeClass::FromName("CEnvironmentDlgX"), nullptr);
    std::unique_ptr<CObject> made(cls->CreateObject());
    CEnvironmentDlg* dlg = dynamic_cast<CEnvironmentDlg*>(made.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->m_nIDTemplate, static_cast<UINT>(IDD_ENVIRONMENT));
    EXPECT_EQ(dlg->m_nHtmlResID, static_cast<UINT>(IDR_HTML_ENVIRONMENT));
    CFakeBrowserScope browsers;
    dlg->SetUrl(L"http://env.example/");
    CStages script;
    script.Do([&] { browsers.last->FireClick(L"ButtonCancel"); }).Wait(10000);
    EXPECT_EQ(RunEnvironment(*dlg, script), IDCANCEL);
}

// With the platform's own browser control (which has no engine under Wine here) the dialog
// opens, can be asked to load pages and closes without a fault, twice on one object.
TEST_F(SettingsEnvironmentTest, EnvironmentDlg_PlatformBrowserOpensAndCloses) {
    CEnvironmentDlg dlg;
    for (const wchar_t* url : { L"about:blank", L"http://127.0.0.1:9/" }) {
        dlg.SetUrl(url);
        CStages script;
        script.Wait(500).Do([&] { dlg.PostMessage(WM_COMMAND, IDCANCEL, 0); }).Wait(10000);
        EXPECT_EQ(RunEnvironment(dlg, script), IDCANCEL);
        EXPECT_FALSE(dlg.IsWindow());
    }
}
