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
#include <algorithm>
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
// line, and lies inside the parent's client area from left to right. Hidden controls are
// left out; the number of controls checked is returned, so that a caller sees a page that
// was never shown (whose controls are all hidden).
int ExpectNothingCutOff(HWND parent, const char* what) {
    SCOPED_TRACE(what);
    int checked = 0;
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
        ++checked;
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
    return checked;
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
        // Each page once it shows, with as many controls as it has at least: the connection
        // page its label, address field and button; the advanced page the password fields,
        // their labels and button, the two switches and the installation's 12 group and 40
        // transmitter boxes; the environment page a label and a field for each of the 11
        // groups switched on.
        script.Do([&] {
            EXPECT_GE(ExpectNothingCutOff(dlg.m_hWnd, "dialog"), 1);
            EXPECT_GE(ExpectNothingCutOff(dlg.m_tab.m_hWnd, "tab"), 1);
            ASSERT_TRUE(ShowsPage(dlg, dlg.m_pageConn));
            EXPECT_GE(ExpectNothingCutOff(dlg.m_pageConn.m_hWnd, "connection page"), 3);
            ASSERT_TRUE(ClickTab(dlg, 1));
            ASSERT_TRUE(ShowsPage(dlg, dlg.m_pageAdvanced));
            EXPECT_GE(ExpectNothingCutOff(dlg.m_pageAdvanced.m_hWnd, "advanced page"), 3 + 3 + 1 + 2 + 12 + 40);
            ASSERT_TRUE(ClickTab(dlg, 2));
            ASSERT_TRUE(ShowsPage(dlg, dlg.m_pageEnviro));
            EXPECT_GE(ExpectNothingCutOff(dlg.m_pageEnviro.m_hWnd, "environment page"), 2 * 11);
        });
        EXPECT_EQ(RunScript(dlg, std::ref(script)), uitest::kScriptDone);

        CPswInputDlg ask;
        CDialog::SetModalShownHook([&](CDialog* d) {
            if (d != &ask) return;
            EXPECT_GE(ExpectNothingCutOff(d->m_hWnd, "password question"), 3) << "its label, field and buttons";
            d->PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
        CDialog::SetModalHook(nullptr);
        EXPECT_EQ(ask.DoModal(), 0);
        CSavePresetDlg save;
        CDialog::SetModalShownHook([&](CDialog* d) {
            if (d != &save) return;
            EXPECT_GE(ExpectNothingCutOff(d->m_hWnd, "save-preset question"), 4) << "its three slots and its cancel button";
            d->PostMessage(WM_COMMAND, IDC_SAVE_PRESET_CANCEL, 0);
        });
        EXPECT_EQ(save.DoModal(), 0);
        CDialog::SetModalShownHook(nullptr);
    }
}

// Screenshots of every page, of the questions and of the environment dialog (empty under
// Wine, which has no browser engine here), each taken once what it is to show is there: the
// page shown and painted, the typed password in its field, the lists scrolled as far as the
// wheel took them.
TEST_F(SettingsScreenshotTest, Screenshots) {
    CProgramLanguage texts(1);
    ASSERT_TRUE(texts.Loaded());
    const std::wstring dir = testsupport::ScreenshotDir();
    // Waits for `ready`, lets every window of this thread paint what it owes, then saves the
    // screen.
    auto shot = [&](const wchar_t* name, HWND window, const std::function<bool()>& ready) {
        SCOPED_TRACE(testing::Message() << "screenshot " << name);
        EXPECT_TRUE(testsupport::PumpUntil(ready, 5000)) << "not ready to be seen";
        EXPECT_TRUE(::IsWindowVisible(window)) << "the window to be seen is not shown";
        ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        testsupport::WaitInputHandled();
        EXPECT_TRUE(testsupport::SaveScreenPng(dir + name)) << "screenshot not written";
    };
    {
        CDlgSetting dlg;
        CAdvancedSettingsDlg& adv = dlg.m_pageAdvanced;
        CStages script;
        script.Do([&] {
            dlg.m_pageConn.m_editIp.SetWindowText(L"192.168.1.10");
            shot(L"settings-1-connection.png", dlg.m_pageConn.m_hWnd, [&] { return ShowsPage(dlg, dlg.m_pageConn, 0); });
            // The real question, answered on the keyboard.
            int asked = 0;
            CDialog::SetModalShownHook([&](CDialog* d) {
                if (!dynamic_cast<CPswInputDlg*>(d)) return;
                ++asked;
                testsupport::TypeText(L"qelvo");
                HWND edit = ::GetDlgItem(d->m_hWnd, IDC_PSW_EDIT);
                shot(L"settings-2-password.png", d->m_hWnd, [&] { return ::GetWindowTextLengthW(edit) == 5; });
                testsupport::PressKey(VK_RETURN);
            });
            ASSERT_TRUE(ClickTab(dlg, 1));
            EXPECT_TRUE(testsupport::PumpUntil([&] { return asked == 1; }, 5000)) << "no password question";
            CDialog::SetModalShownHook(nullptr);
            ASSERT_TRUE(ShowsPage(dlg, adv));
            shot(L"settings-3-advanced.png", adv.m_hWnd, [] { return true; });
            SCROLLINFO si = { sizeof(si), SIF_ALL };
            ASSERT_TRUE(::GetScrollInfo(adv.m_hWnd, SB_VERT, &si));
            const int range = si.nMax - static_cast<int>(si.nPage);
            ASSERT_GT(range, 0) << "the installation's lists reach below the page";
            POINT over = testsupport::CentreOf(adv.m_hWnd);
            ASSERT_TRUE(testsupport::MouseMoveTo(over.x, over.y));
            ASSERT_TRUE(testsupport::MouseWheel(-480));
            shot(L"settings-4-advanced-lists.png", adv.m_hWnd, [&] { return adv.m_nScrollPos == std::min(480, range); });
            ASSERT_TRUE(testsupport::MouseWheel(-720));
            shot(L"settings-5-advanced-sources.png", adv.m_hWnd, [&] { return adv.m_nScrollPos == std::min(1200, range); });
            ASSERT_TRUE(ClickTab(dlg, 2));
            shot(L"settings-6-environment.png", dlg.m_pageEnviro.m_hWnd, [&] { return ShowsPage(dlg, dlg.m_pageEnviro, 0); });
            ASSERT_TRUE(ClickTab(dlg, 3));
            shot(L"settings-7-version.png", dlg.m_pageVersion.m_hWnd, [&] { return ShowsPage(dlg, dlg.m_pageVersion, 0); });
        });
        EXPECT_EQ(RunScript(dlg, std::ref(script)), uitest::kScriptDone);
    }
    {
        CSavePresetDlg save;
        CDialog::SetModalShownHook([&](CDialog* d) {
            if (d != &save) return;
            shot(L"save-preset.png", d->m_hWnd, [] { return true; });
            d->PostMessage(WM_COMMAND, IDC_SAVE_PRESET_CANCEL, 0);
        });
        EXPECT_EQ(save.DoModal(), 0);
        CDialog::SetModalShownHook(nullptr);
    }
    {
        CEnvironmentDlg env;
        env.SetUrl(L"http://192.168.1.20/environment/lobby.html");
        CStages script;
        script.Do([&] { shot(L"environment-dialog.png", env.m_hWnd, [] { return true; }); });
        EXPECT_EQ(RunScript(env, std::ref(script)), uitest::kScriptDone);
    }
    std::printf("screenshots in %ls\n", dir.c_str());
}
