// The settings dialog: its tabs and pages, the password gate and what closing applies,
// through the real dialog with real mouse clicks on its tabs.
#include <gtest/gtest.h>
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
#include "ui/PswInputDlg.h"

using namespace settingstest;

namespace {

// The page rectangle the dialog promises: the tab's client area less 10 pixels at the
// sides and bottom and 30 at the top.
RECT ExpectedPageRect(CDlgSetting& dlg) {
    RECT r;
    dlg.m_tab.GetClientRect(&r);
    return RECT{ r.left + 10, r.top + 30, r.right - 10, r.bottom - 10 };
}

// Waits (bounded) for the page to show, then checks it and the others.
void ExpectShownPage(CDlgSetting& dlg, CDialog& page, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(ShowsPage(dlg, page)) << "the page did not show";
    EXPECT_EQ(dlg.m_pCurPage, &page);
    EXPECT_TRUE(page.IsWindowVisible());
    RECT expected = ExpectedPageRect(dlg), got = testsupport::RectInParent(page.m_hWnd);
    EXPECT_TRUE(::EqualRect(&expected, &got)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    for (CDialog* other : { static_cast<CDialog*>(&dlg.m_pageConn), static_cast<CDialog*>(&dlg.m_pageAdvanced),
                            static_cast<CDialog*>(&dlg.m_pageEnviro), static_cast<CDialog*>(&dlg.m_pageVersion) }) {
        if (other != &page) {
            EXPECT_FALSE(other->IsWindowVisible());
        }
    }
}

class SettingsDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = FreshConfig();
        ClearStore();
    }
    CLocalConfig* config = nullptr;
};

}  // namespace

// Four tabs with the environment switch on, three without it; the tab at index 2 shows the
// environment page or, without the switch, the version page. The connection page is shown
// first, in the tab's display area.
TEST_F(SettingsDlgTest, Tabs_FollowTheEnvironmentSwitch) {
    struct Case {
        const char* name;
        int enviro;
        std::vector<std::wstring> tabs;
    } cases[] = {
        { "switch on", 1, { L"Connection", L"Advanced", L"Environment", L"Version" } },
        { "switch off", 0, { L"Connection", L"Advanced", L"Version" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config->m_nEnviro = c.enviro;
        CDlgSetting dlg;
        CStages script;
        script.Do([&] {
            std::wstring caption(64, L'\0');
            caption.resize(::GetWindowTextW(dlg.m_hWnd, &caption[0], 64));
            EXPECT_EQ(caption, L"Settings");
            ASSERT_EQ(dlg.m_tab.GetItemCount(), static_cast<int>(c.tabs.size()));
            for (size_t i = 0; i < c.tabs.size(); ++i) EXPECT_EQ(dlg.m_tab.GetItemText(static_cast<int>(i)).Str(), c.tabs[i]);
            RECT client, tab = testsupport::RectInParent(dlg.m_tab.m_hWnd);
            dlg.GetClientRect(&client);
            EXPECT_TRUE(::EqualRect(&client, &tab)) << "the tab control covers the client area";
            ExpectShownPage(dlg, dlg.m_pageConn, "at start");
            ASSERT_TRUE(ClickTab(dlg, 2));
            ExpectShownPage(dlg, c.enviro ? static_cast<CDialog&>(dlg.m_pageEnviro) : dlg.m_pageVersion, "tab 2");
            EXPECT_EQ(dlg.m_nCurTab, 2);
            if (c.enviro) {
                ASSERT_TRUE(ClickTab(dlg, 3));
                ExpectShownPage(dlg, dlg.m_pageVersion, "tab 3");
            }
            ASSERT_TRUE(ClickTab(dlg, 0));
            ExpectShownPage(dlg, dlg.m_pageConn, "back to tab 0");
        });
        EXPECT_EQ(RunScript(dlg, std::ref(script)), uitest::kScriptDone);
    }
}

// The password question decides the advanced tab: the right password opens it, a wrong
// one says so and returns to the connection tab, cancelling returns silently. Only the
// first marks the advanced page as shown.
TEST_F(SettingsDlgTest, PasswordGate_ThreeOutcomes) {
    theApp.m_strPassword = L"Secret7";
    struct Case {
        const char* name;
        const wchar_t* typed;   // null: cancelled
        int tab;
        bool box;
    } cases[] = {
        { "right password", L"Secret7", 1, false },
        { "wrong case", L"secret7", 0, true },
        { "cancelled", nullptr, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPasswordAnswer answer(c.typed);
        CBoxRecorder boxes;
        CDlgSetting dlg;
        CStages script;
        script.Do([&] {
            ASSERT_TRUE(ClickTab(dlg, 1));
            // The question comes with the click; its outcome then shows one page or the other.
            EXPECT_TRUE(testsupport::PumpUntil([&] { return answer.asked == 1; }, 5000)) << "no password question";
            CDialog& shown = c.tab == 1 ? static_cast<CDialog&>(dlg.m_pageAdvanced) : dlg.m_pageConn;
            EXPECT_TRUE(ShowsPage(dlg, shown) && testsupport::PumpUntil([&] { return dlg.m_tab.GetCurSel() == c.tab; }, 5000));
            EXPECT_EQ(answer.asked, 1);
            EXPECT_EQ(dlg.m_tab.GetCurSel(), c.tab);
            EXPECT_EQ(dlg.m_nCurTab, c.tab);
            ExpectShownPage(dlg, c.tab == 1 ? static_cast<CDialog&>(dlg.m_pageAdvanced) : dlg.m_pageConn, "after the question");
            EXPECT_EQ(dlg.m_bAdvancedShown, c.tab == 1 ? 1 : 0);
        });
        EXPECT_EQ(RunScript(dlg, std::ref(script)), uitest::kScriptDone);
        ASSERT_EQ(boxes.boxes.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.boxes[0].text, kPswErrorText);
            EXPECT_EQ(boxes.boxes[0].caption, L"Notice");
            EXPECT_EQ(boxes.boxes[0].type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
        }
    }
}

// The real question, typed on the real keyboard: 1 for the settings password (non-ASCII
// letters and the edit's full length included), -1 for another text, 0 when cancelled.
// The password is masked, limited to 64 characters, and gone from the object afterwards.
TEST_F(SettingsDlgTest, PasswordQuestion_ResultsFromTypedText) {
    const std::wstring longest(CPswInputDlg::kPasswordLimit, L'k');
    struct Case {
        const char* name;
        std::wstring password;
        std::wstring typed;
        WORD endKey;
        INT_PTR expected;
    } cases[] = {
        { "right", L"qelvo", L"qelvo", VK_RETURN, 1 },
        { "non-ASCII", L"Пароль密码é", L"Пароль密码é", VK_RETURN, 1 },
        { "full length", longest, longest, VK_RETURN, 1 },
        { "one over the limit is cut", longest, longest + L"k", VK_RETURN, 1 },
        { "wrong", L"qelvo", L"qelv", VK_RETURN, -1 },
        { "empty", L"qelvo", L"", VK_RETURN, -1 },
        { "escape", L"qelvo", L"qelvo", VK_ESCAPE, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theApp.m_strPassword = c.password;
        CPswInputDlg ask;
        DWORD editStyle = 0;
        std::wstring label;
        CDialog::SetModalShownHook([&](CDialog* d) {
            if (d != &ask) return;
            HWND edit = ::GetDlgItem(d->m_hWnd, IDC_PSW_EDIT);
            editStyle = static_cast<DWORD>(::GetWindowLongPtrW(edit, GWL_STYLE));
            wchar_t buf[64] = { 0 };
            ::GetDlgItemTextW(d->m_hWnd, IDC_PSW_LABEL, buf, 63);
            label = buf;
            EXPECT_EQ(::GetFocus(), edit);
            testsupport::TypeText(c.typed);
            testsupport::PressKey(c.endKey);
        });
        INT_PTR r = ask.DoModal();
        CDialog::SetModalShownHook(nullptr);
        EXPECT_EQ(r, c.expected);
        EXPECT_TRUE(ask.m_strPassword.empty()) << "the typed text outlived the question";
        EXPECT_TRUE(editStyle & ES_PASSWORD);
        EXPECT_EQ(label, L"Password:");
    }
}

// Escape and Enter never close the dialog; Enter in the address field means Connect (a
// refused address only shows its message), Escape there does nothing.
TEST_F(SettingsDlgTest, EnterAndEscape_DoNotClose) {
    config->m_nEnviro = 0;
    CBoxRecorder boxes;
    CDlgSetting dlg;
    CStages script;
    HWND edit = nullptr;
    // Posted messages are handled in order: once a selection posted after the keys shows,
    // the keys have been handled too.
    auto handledUpTo = [&](int mark) {
        DWORD from = 0, to = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        return static_cast<int>(to) == mark;
    };
    script.Do([&] {
        edit = dlg.m_pageConn.m_editIp.m_hWnd;
        ::SetWindowTextW(edit, L"1.2.3");
        ::SetFocus(edit);
        ::PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
        ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        ::PostMessageW(edit, EM_SETSEL, 0, 1);
    })
        .Then([&] { return handledUpTo(1); })
        .Do([&] {
            EXPECT_TRUE(dlg.IsWindow());
            ASSERT_EQ(boxes.boxes.size(), 1u) << "Enter in the address field is Connect";
            EXPECT_EQ(boxes.boxes[0].text, kIpErrorText);
            EXPECT_EQ(boxes.boxes[0].caption, L"Error");
            EXPECT_EQ(boxes.boxes[0].type & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
            ASSERT_TRUE(ClickTab(dlg, 2));   // the version page
            ASSERT_TRUE(ShowsPage(dlg, dlg.m_pageVersion));
            ::PostMessageW(dlg.m_tab.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
            ::PostMessageW(dlg.m_tab.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
            ::PostMessageW(dlg.m_pageVersion.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
            ::PostMessageW(dlg.m_pageVersion.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
            ::PostMessageW(edit, EM_SETSEL, 0, 2);
        })
        .Then([&] { return handledUpTo(2); })
        .Do([&] {
            EXPECT_TRUE(dlg.IsWindow());
            EXPECT_EQ(boxes.boxes.size(), 1u);
        });
    EXPECT_EQ(RunScript(dlg, std::ref(script)), uitest::kScriptDone);
}

// The close box ends the dialog; without a main window nothing is applied.
TEST_F(SettingsDlgTest, CloseBox_EndsTheDialog) {
    CPasswordAnswer answer(L"qelvo");
    theApp.m_strPassword = L"qelvo";
    CDlgSetting dlg;
    CStages script;
    script.Do([&] {
        ASSERT_TRUE(ClickTab(dlg, 1));
        ASSERT_TRUE(ShowsPage(dlg, dlg.m_pageAdvanced));
        dlg.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    script.Wait(5000);   // ended by the close box long before
    EXPECT_EQ(RunScript(dlg, std::ref(script)), IDCANCEL);
    EXPECT_EQ(config->GetGroup(), L"");
    EXPECT_EQ(config->GetTx(), L"");
}

// The address table: what the page accepts, and the form it then connects to.
TEST(IsValidIpAddress, Table) {
    struct Case {
        const char* text;
        int valid;
        const char* dotted;
    } cases[] = {
        { "192.168.1.10", 1, "192.168.1.10" },
        { "1.2.3.4", 1, "1.2.3.4" },                 // the shortest, 7 characters
        { "255.255.255.255", 1, "255.255.255.255" },  // the longest, 15
        { "0.0.0.0", 1, "0.0.0.0" },
        { "10..20.3", 1, "10.0.20.3" },               // an empty part reads as 0
        { "...0123", 1, "0.0.0.123" },
        { "010.1.2.3", 1, "10.1.2.3" },               // decimal, never octal
        { "127.0.0.0160", 1, "127.0.0.160" },
        { "001.002.003.004", 1, "1.2.3.4" },
        { "192.168.1", 0, nullptr },                  // two dots
        { "192.168.1.256", 0, nullptr },
        { "256.1.1.1", 0, nullptr },
        { "1.2.3.4.5", 0, nullptr },
        { "1234567.1234567", 0, nullptr },            // one dot, and parts over 255
        { "192.168.100.1000", 0, nullptr },           // 16 characters
        { "1.2.3.", 0, nullptr },                     // 6 characters
        { "1.2.3", 0, nullptr },
        { " 1.2.3.4", 0, nullptr },                   // a leading blank
        { "1.2.3.4 ", 0, nullptr },
        { "1.2.3.a", 0, nullptr },
        { "a.b.c.d.e", 0, nullptr },
        { "1.2.3.-4", 0, nullptr },
        { "1,2.3.4.5", 0, nullptr },
        { "999999999999...", 0, nullptr },            // a part far past what an int holds
        { "", 0, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string dotted = "untouched";
        EXPECT_EQ(IsValidIpAddress(c.text, &dotted), c.valid);
        EXPECT_EQ(dotted, c.valid ? c.dotted : "untouched");
        EXPECT_EQ(IsValidIpAddress(c.text), c.valid);
    }
    EXPECT_EQ(IsValidIpAddress(nullptr), 0);
}
