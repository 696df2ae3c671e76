#include <gtest/gtest.h>
#include "framework/Afx.h"
#include <vector>

namespace {

const UINT IDD_TEST = 200;
const UINT IDC_DONE = 1201;
const UINT WM_TEST_PING = WM_USER + 7;

// A dialog like the main window: Enter and Escape are swallowed, a button ends it, and a
// custom message is handled through the map.
class CTestDlg : public CDialog {
public:
    CTestDlg() : CDialog(IDD_TEST) {}
    bool swallowKeys = true;
    int initCalls = 0;
    std::vector<WPARAM> pings;
    CWnd m_btnDone;

    BOOL PreTranslateMessage(MSG* msg) override {
        if (swallowKeys && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
            return TRUE;
        return CDialog::PreTranslateMessage(msg);
    }
    DECLARE_MESSAGE_MAP()

protected:
    BOOL OnInitDialog() override { CDialog::OnInitDialog(); ++initCalls; return TRUE; }
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_DONE, m_btnDone); }
    void OnDone() { EndDialog(42); }
    LRESULT OnPing(WPARAM w, LPARAM) { pings.push_back(w); return 7; }
};

BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
    ON_BN_CLICKED(IDC_DONE, OnDone)
    ON_MESSAGE(WM_TEST_PING, OnPing)
END_MESSAGE_MAP()

void PostKey(HWND target, WPARAM key) { ::PostMessageW(target, WM_KEYDOWN, key, 0); }

struct HookReset {
    ~HookReset() { CDialog::SetModalShownHook(nullptr); }
};

}  // namespace

// Enter and Escape reach PreTranslateMessage before the dialog manager turns them into
// OK and Cancel; the main window relies on that to stay open.
TEST(CDialog_DoModal, PreTranslateSwallowsEnterAndEscape) {
    HookReset reset;
    CTestDlg dlg;
    LRESULT sent = 0;
    CDialog::SetModalShownHook([&](CDialog* d) {
        HWND focus = ::GetDlgItem(d->m_hWnd, IDOK);
        PostKey(focus, VK_ESCAPE);
        PostKey(focus, VK_RETURN);
        sent = ::SendMessageW(d->m_hWnd, WM_TEST_PING, 5, 0);
        ::PostMessageW(d->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_DONE, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(d->m_hWnd, IDC_DONE)));
    });
    EXPECT_EQ(dlg.DoModal(), 42);
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_EQ(sent, 7);
    ASSERT_EQ(dlg.pings.size(), 1u);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_btnDone.m_hWnd, nullptr);
}

// Without the override, Escape ends the dialog with Cancel and the system menu's Close
// does the same through the default handling.
TEST(CDialog_DoModal, EscapeAndSystemCloseCancel) {
    HookReset reset;
    struct Case { const char* name; bool viaSysClose; } cases[] = { { "escape", false }, { "system close", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDlg dlg;
        dlg.swallowKeys = false;
        CDialog::SetModalShownHook([&](CDialog* d) {
            if (c.viaSysClose) ::PostMessageW(d->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            else PostKey(::GetDlgItem(d->m_hWnd, IDOK), VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

// A modeless child can be created and destroyed again and again on one object.
TEST(CDialog_Create, RepeatedCreateAndDestroy) {
    CTestDlg dlg;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(dlg.Create(IDD_TEST, nullptr));
        ASSERT_NE(dlg.m_hWnd, nullptr);
        EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
        EXPECT_EQ(dlg.SendMessage(WM_TEST_PING, i, 0), 7);
        HWND h = dlg.m_hWnd;
        EXPECT_TRUE(dlg.DestroyWindow());
        EXPECT_EQ(dlg.m_hWnd, nullptr);
        EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    }
    EXPECT_EQ(dlg.initCalls, 5);
    EXPECT_EQ(dlg.pings.size(), 5u);
}

// The message-box hook answers boxes in tests, so nothing waits for a person.
TEST(AfxMessageBox, HookAnswers) {
    static std::wstring seen;
    AfxSetMessageBoxHook([](HWND, LPCWSTR text, LPCWSTR, UINT type) -> int {
        seen = text;
        return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    });
    EXPECT_EQ(AfxMessageBox(L"question", MB_YESNO), IDNO);
    EXPECT_EQ(seen, L"question");
    AfxSetMessageBoxHook(nullptr);
}

// A modal dialog may end itself while it initialises (a page that closes at once): DoModal
// returns that result, the dialog is never shown, and its window is gone afterwards.
TEST(CDialog_DoModal, EndDialogDuringInitialisation) {
    class CEndsAtOnce : public CTestDlg {
    protected:
        BOOL OnInitDialog() override {
            CTestDlg::OnInitDialog();
            EndDialog(17);
            return TRUE;
        }
    };
    HookReset reset;
    int shown = 0;
    CDialog::SetModalShownHook([&](CDialog*) { ++shown; });
    CEndsAtOnce dlg;
    EXPECT_EQ(dlg.DoModal(), 17);
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}
