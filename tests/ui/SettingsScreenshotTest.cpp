// How the settings look with the program's own language files: nothing cut off (every
// label, button and box text fits its control; every control lies inside its page) in
// English and Chinese, and screenshots of each page on the 1920x1080 screen, written to
// the screenshot folder (testsupport::ScreenshotDir) for a person to judge.
#include <gtest/gtest.h>
#include "app/Helpers.h"
#include "app/LanguageTable.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "framework/Afx.h"
#include "tests/support/Keyboard.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/ui/SettingsTestUtil.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/DlgSetting.h"
#include "ui/EnvironmentDlg.h"
#include "ui/PswInputDlg.h"
#include "ui/SavePresetDlg.h"
#include <functional>

using namespace settingstest;

namespace {

// The process's language table holds one of the program's language files for the scope.
class CProgramLanguage {
public:
    explicit CProgramLanguage(int language) : m_saved(GetLanguageTable()) {
        GetLanguageTable().clear();
        LoadLanguageFile(GetLanguageTable(), GetModuleDirW() + L"Language\\", language);
    }
    ~CProgramLanguage() { GetLanguageTable() = m_saved; }
    bool Loaded() const { return GetLanguageTable().count(L"UI_SETTING") != 0; }

private:
    LanguageTable m_saved;
};

std::wstring ClassOf(HWND h) {
    wchar_t buf[64] = { 0 };
    ::GetClassNameW(h, buf, 63);
    return buf;
}

// Every text-bearing control among the children of `parent` shows its whole text on one
// line, and lies inside the parent's client area from left to right.
void ExpectNothingCutOff(HWND parent, const char* what) {
    SCOPED_TRACE(what);
    RECT client;
    ::GetClientRect(parent, &client);
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(c)) continue;
        RECT r = testsupport::RectInParent(c);
        std::wstring cls = ClassOf(c), text(256, L'\0');
        text.resize(::GetWindowTextW(c, &text[0], 256));
        SCOPED_TRACE(testing::Message() << "control " << ::GetDlgCtrlID(c));
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, client.right);
        if (text.empty() || (_wcsicmp(cls.c_str(), L"Button") != 0 && _wcsicmp(cls.c_str(), L"Static") != 0)) continue;
        DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(c, GWL_STYLE));
        HDC dc = ::GetDC(c);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(c, WM_GETFONT, 0, 0)));
        SIZE extent = { 0, 0 };
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        ::SelectObject(dc, old);
        ::ReleaseDC(c, dc);
        // Room the control keeps for itself: the box of a check box, the frame of a button.
        DWORD kind = style & BS_TYPEMASK;
        int reserved = 0;
        if (_wcsicmp(cls.c_str(), L"Button") == 0)
            reserved = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX ? 20 : kind == BS_OWNERDRAW ? 0 : 8;
        EXPECT_LE(extent.cx, r.right - r.left - reserved) << "text cut off";
        EXPECT_LE(extent.cy, r.bottom - r.top) << "text cut off";
    }
}

// An installation as an operator would have it.
void FillInstallation() {
    std::vector<Group> groups;
    const char* names[] = { "Lobby", "Board room", "Salle d'été", "会议室 A", "Control room", "Atrium",
                            "Floor 2 east", "Floor 2 west", "Studio", "Training 1", "Training 2", "Canteen" };
    int n = 0;
    for (const char* name : names) groups.push_back({ name, ++n });
    std::vector<Tx> tx;
    for (int i = 1; i <= 40; ++i) {
        char name[16], alias[32];
        std::snprintf(name, sizeof(name), "TX%03d", i);
        std::snprintf(alias, sizeof(alias), i % 3 ? "Camera %02d" : "PC lectern %02d", i);
        tx.push_back({ name, alias, { names[i % 12] } });
    }
    FillStore(groups, tx);
    SetEnviroUrl(L"Lobby", L"http://192.168.1.20/environment/lobby.html");
    SetEnviroUrl(L"Board room", L"http://192.168.1.20/environment/board.html");
}

class SettingsScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = FreshConfig();
        config->m_nEnviro = 1;
        theApp.m_strPassword = L"qelvo";
        ClearStore();
        FillInstallation();
        theApp.m_vecDisabledTx = { L"TX004" };
        theApp.m_vecDisabledGroups = { L"Canteen" };
    }
    CLocalConfig* config = nullptr;
};

}  // namespace

// In both languages: the settings pages, the password question and the save-preset
// question keep every text whole.
TEST_F(SettingsScreenshotTest, NothingCutOff) {
    for (int language : { 1, 2 }) {
        SCOPED_TRACE(language == 1 ? "English" : "Chinese");
        CProgramLanguage texts(language);
        ASSERT_TRUE(texts.Loaded());
        CPasswordAnswer answer(L"qelvo");
        CDlgSetting dlg;
        CStages script;
        script.Do([&] {
            ExpectNothingCutOff(dlg.m_hWnd, "dialog");
            ExpectNothingCutOff(dlg.m_tab.m_hWnd, "tab");
            ExpectNothingCutOff(dlg.m_pageConn.m_hWnd, "connection page");
            ClickTab(dlg, 1);
            ExpectNothingCutOff(dlg.m_pageAdvanced.m_hWnd, "advanced page");
            ClickTab(dlg, 2);
            ExpectNothingCutOff(dlg.m_pageEnviro.m_hWnd, "environment page");
        });
        EXPECT_EQ(RunScript(dlg, std::ref(script)), uitest::kScriptDone);

        CPswInputDlg ask;
        CDialog::SetModalShownHook([&](CDialog* d) {
            if (d != &ask) return;
            ExpectNothingCutOff(d->m_hWnd, "password question");
            d->PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
        CDialog::SetModalHook(nullptr);
        EXPECT_EQ(ask.DoModal(), 0);
        CSavePresetDlg save;
        CDialog::SetModalShownHook([&](CDialog* d) {
            if (d != &save) return;
            ExpectNothingCutOff(d->m_hWnd, "save-preset question");
            d->PostMessage(WM_COMMAND, IDC_SAVE_PRESET_CANCEL, 0);
        });
        EXPECT_EQ(save.DoModal(), 0);
        CDialog::SetModalShownHook(nullptr);
    }
}

// Screenshots of every page, of the questions and of the environment dialog (empty under
// Wine, which has no browser engine here).
TEST_F(SettingsScreenshotTest, Screenshots) {
    CProgramLanguage texts(1);
    ASSERT_TRUE(texts.Loaded());
    const std::wstring dir = testsupport::ScreenshotDir();
    auto shot = [&](const wchar_t* name) {
        testsupport::PumpFor(300);
        EXPECT_TRUE(testsupport::SaveScreenPng(dir + name)) << "screenshot not written";
    };
    {
        CDlgSetting dlg;
        CStages script;
        script.Do([&] {
            dlg.m_pageConn.m_editIp.SetWindowText(L"192.168.1.10");
            shot(L"settings-1-connection.png");
            // The real question, answered on the keyboard.
            CDialog::SetModalShownHook([&](CDialog* d) {
                if (!dynamic_cast<CPswInputDlg*>(d)) return;
                testsupport::TypeText(L"qelvo");
                testsupport::PumpFor(300);
                shot(L"settings-2-password.png");
                testsupport::PressKey(VK_RETURN);
            });
            ClickTab(dlg, 1);
            CDialog::SetModalShownHook(nullptr);
            ASSERT_EQ(dlg.m_pCurPage, &dlg.m_pageAdvanced);
            shot(L"settings-3-advanced.png");
            POINT over = testsupport::CentreOf(dlg.m_pageAdvanced.m_hWnd);
            testsupport::MouseMoveTo(over.x, over.y);
            testsupport::MouseWheel(-480);
            shot(L"settings-4-advanced-lists.png");
            testsupport::MouseWheel(-720);
            shot(L"settings-5-advanced-sources.png");
            ClickTab(dlg, 2);
            shot(L"settings-6-environment.png");
            ClickTab(dlg, 3);
            shot(L"settings-7-version.png");
        });
        EXPECT_EQ(RunScript(dlg, std::ref(script)), uitest::kScriptDone);
    }
    {
        CSavePresetDlg save;
        CDialog::SetModalShownHook([&](CDialog* d) {
            if (d != &save) return;
            shot(L"save-preset.png");
            d->PostMessage(WM_COMMAND, IDC_SAVE_PRESET_CANCEL, 0);
        });
        EXPECT_EQ(save.DoModal(), 0);
        CDialog::SetModalShownHook(nullptr);
    }
    {
        CEnvironmentDlg env;
        env.SetUrl(L"http://192.168.1.20/environment/lobby.html");
        CStages script;
        script.Wait(500).Do([&] { shot(L"environment-dialog.png"); });
        EXPECT_EQ(RunScript(env, std::ref(script)), uitest::kScriptDone);
    }
    std::printf("screenshots in %ls\n", dir.c_str());
}
