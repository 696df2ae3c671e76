#include <gtest/gtest.h>
#include "app/Helpers.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "framework/Afx.h"
#include "framework/Image.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/AboutDlg.h"
#include "ui/LayoutMetrics.h"
#include "ui/PexoraDlg.h"
#include <process.h>

namespace {

// No node listens here: each connection attempt fails at once and the warning, answered by
// the hook below, leads to the (empty) settings dialog.
const wchar_t kNoNode[] = L"127.0.0.61";

// Answers the dialogs the main window opens, counting them; the main window itself runs.
struct DialogAnswers {
    int warnings = 0, settings = 0, about = 0;
    INT_PTR warningAnswer = IDOK;
    DialogAnswers() {
        CDialog::SetModalHook([this](CDialog* d, INT_PTR* r) {
            if (dynamic_cast<CWarningDlg*>(d)) { ++warnings; *r = warningAnswer; return true; }
            if (dynamic_cast<CDlgSetting*>(d)) { ++settings; *r = IDCANCEL; return true; }
            if (dynamic_cast<CAboutDlg*>(d)) { ++about; *r = IDOK; return true; }
            return false;
        });
    }
    ~DialogAnswers() { CDialog::SetModalHook(nullptr); }
};

// Message boxes: the answer to give and what was asked.
struct BoxAnswer {
    static int answer;
    static int asked;
    static std::wstring text, caption;
    static UINT type;
    static int Hook(HWND, LPCWSTR t, LPCWSTR c, UINT ty) {
        ++asked;
        text = t ? t : L"";
        caption = c ? c : L"";
        type = ty;
        return answer;
    }
    BoxAnswer(int a) {
        answer = a;
        asked = 0;
        AfxSetMessageBoxHook(&Hook);
    }
    ~BoxAnswer() { AfxSetMessageBoxHook(nullptr); }
};
int BoxAnswer::answer = IDCANCEL;
int BoxAnswer::asked = 0;
std::wstring BoxAnswer::text, BoxAnswer::caption;
UINT BoxAnswer::type = 0;

// Records whether Close was still enabled when the previews were stopped.
class CRecordingDlg : public CPexoraDlg {
public:
    bool watching = false;
    int stopsSeen = 0;
    BOOL closeEnabledAtStop = TRUE;
    void StopPreviews() override {
        if (watching) {
            ++stopsSeen;
            closeEnabledAtStop = m_btnClose.IsWindowEnabled();
        }
        CPexoraDlg::StopPreviews();
    }
};

class PexoraDlgTest : public ::testing::Test {
protected:
    void SetUp() override { theApp.m_strServerIp = kNoNode; }
    DialogAnswers answers;
};

RECT RectIn(const CWnd& parent, const CWnd& child) {
    RECT r;
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

SIZE SkinSize(const char* file) {
    auto bmp = LoadGdiplusBitmap(AnsiToWString(theApp.m_strSkinDir + file).c_str());
    SIZE s = { 0, 0 };
    if (bmp) s = { static_cast<LONG>(bmp->GetWidth()), static_cast<LONG>(bmp->GetHeight()) };
    return s;
}

void ExpectAt(const CPexoraDlg& dlg, const CWnd& b, int x, int y, SIZE size, const char* what) {
    SCOPED_TRACE(what);
    RECT r = RectIn(dlg, b);
    EXPECT_EQ(r.left, x);
    EXPECT_EQ(r.top, y);
    EXPECT_EQ(r.right - r.left, size.cx);
    EXPECT_EQ(r.bottom - r.top, size.cy);
}

void Click(CWnd& dlg, CWnd& button) {
    dlg.PostMessage(WM_COMMAND, MAKEWPARAM(button.GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(button.m_hWnd));
}

}  // namespace

// Start-up on the 1920x1080 test screen: panels and buttons where the layout rules and
// the skins put them, and only the top-row buttons visible.
TEST_F(PexoraDlgTest, StartUp_PlacesPanelsAndButtonsFromSkins) {
    CPexoraDlg dlg;
    bool checked = false;
    INT_PTR r = uitest::RunModalScript(dlg, [&] {
        RECT client;
        dlg.GetClientRect(&client);
        EXPECT_EQ(client.right, 1920);
        EXPECT_EQ(client.bottom, 1080);
        RECT list = RectIn(dlg, dlg.m_sourceList), panel = RectIn(dlg, dlg.m_displayPanel);
        EXPECT_EQ(list.left, 165);
        EXPECT_EQ(list.top, 770);
        EXPECT_EQ(list.right, 1755);
        EXPECT_EQ(list.bottom, 950);
        EXPECT_EQ(panel.left, 165);
        EXPECT_EQ(panel.top, 70);
        EXPECT_EQ(panel.right, 1755);
        EXPECT_EQ(panel.bottom, 745);

        ExpectAt(dlg, dlg.m_btnBack, 0, 0, SkinSize("BACK.png"), "Back");
        ExpectAt(dlg, dlg.m_btnLogoRight, 1920 - 333, 0, SkinSize("logo_right.png"), "LogoRight");
        ExpectAt(dlg, dlg.m_btnSetting, 1920 - 167, 0, SkinSize("set.png"), "Setting");
        ExpectAt(dlg, dlg.m_btnClose, 1920 - 84, 0, SIZE{ 83, 74 }, "Close keeps its placed rectangle");
        SIZE left = SkinSize("VideoListLeft.png"), right = SkinSize("VideoListRight.png");
        ExpectAt(dlg, dlg.m_btnTvWallLeft, 165 - 96, 70 + 675 / 2 - 82, left, "TvWallLeft");
        ExpectAt(dlg, dlg.m_btnTvWallRight, 1755 + 20, 70 + 675 / 2 - 82, right, "TvWallRight");
        ExpectAt(dlg, dlg.m_btnVideoListLeft, 165 - 96, 770 + 90 - 82, left, "VideoListLeft");
        ExpectAt(dlg, dlg.m_btnVideoListRight, 1755 + 10, 770 + 90 - 82, right, "VideoListRight");

        // The bottom row from the right: 140 px left of the list's edge, then one pixel
        // more than each next button's design width.
        struct Bottom {
            CPngButton* b;
            int x;
            const char* skin;
        } row[] = {
            { &dlg.m_btnPowerOff, 1615, "PowerOff.png" }, { &dlg.m_btnPowerOn, 1474, "PowerOn.png" },
            { &dlg.m_btnTxFullScreen, 1283, "TxAll.png" }, { &dlg.m_btnPreset3, 1142, "Preset_3.png" },
            { &dlg.m_btnPreset2, 1001, "Preset_2.png" }, { &dlg.m_btnPreset1, 860, "Preset_1.png" },
            { &dlg.m_btnPreset, 719, "Preset.png" }, { &dlg.m_btnEnviroCall, 572, "CallEnviro.png" },
        };
        for (const Bottom& b : row) {
            ExpectAt(dlg, *b.b, b.x, 950 + 18, SkinSize(b.skin), b.skin);
            EXPECT_EQ(b.b->m_nTextTop, 72);
            EXPECT_EQ(b.b->m_crText, 0x969696u);
        }
        EXPECT_EQ(dlg.m_btnPowerOff.m_strText, L"Off");
        EXPECT_EQ(dlg.m_btnEnviroCall.m_strText, L"Environment");
        ExpectAt(dlg, dlg.m_btnAll, 165, 968 + 5, SkinSize("All.png"), "ALL");
        EXPECT_EQ(dlg.m_btnAll.m_nTextTop, 35);
        EXPECT_EQ(dlg.m_btnAll.m_strText, L"All Screens");

        CWnd* visible[] = { &dlg.m_btnLogo, &dlg.m_btnLogoRight, &dlg.m_btnSetting, &dlg.m_btnClose };
        CWnd* hidden[] = { &dlg.m_btnBack, &dlg.m_btnTvWallLeft, &dlg.m_btnTvWallRight, &dlg.m_btnVideoListLeft,
                           &dlg.m_btnVideoListRight, &dlg.m_btnAll, &dlg.m_btnEnviroCall, &dlg.m_btnTxFullScreen,
                           &dlg.m_btnPowerOff, &dlg.m_btnPowerOn, &dlg.m_btnPreset3, &dlg.m_btnPreset2,
                           &dlg.m_btnPreset1, &dlg.m_btnPreset, &dlg.m_sourceList, &dlg.m_displayPanel };
        for (CWnd* w : visible) EXPECT_TRUE(w->IsWindowVisible()) << w->GetDlgCtrlID();
        for (CWnd* w : hidden) EXPECT_FALSE(w->IsWindowVisible()) << w->GetDlgCtrlID();
        checked = true;
        return true;
    });
    EXPECT_EQ(r, uitest::kScriptDone);
    EXPECT_TRUE(checked);
}

// Enter and Escape must not end the program's main loop.
TEST_F(PexoraDlgTest, EnterAndEscape_ChangeNothing) {
    CPexoraDlg dlg;
    int step = 0;
    INT_PTR r = uitest::RunModalScript(dlg, [&] {
        if (step++ == 0) {
            for (HWND target : { dlg.m_hWnd, dlg.m_btnSetting.m_hWnd, ::GetFocus() }) {
                if (!target) continue;
                ::PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0);
                ::PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0);
            }
            return false;
        }
        return step > 5;
    });
    EXPECT_EQ(r, uitest::kScriptDone) << "a key ended the main window";
}

// Close answered with Cancel keeps the window and the Close button as they were.
TEST_F(PexoraDlgTest, Close_CancelKeepsRunning) {
    BoxAnswer box(IDCANCEL);
    CRecordingDlg dlg;
    int step = 0;
    INT_PTR r = uitest::RunModalScript(dlg, [&] {
        if (step++ == 0) {
            dlg.watching = true;
            Click(dlg, dlg.m_btnClose);
            return false;
        }
        return box.asked == 1 && step > 5;
    });
    EXPECT_EQ(r, uitest::kScriptDone);
    EXPECT_EQ(BoxAnswer::text, L"Exit?");
    EXPECT_EQ(BoxAnswer::caption, L"Notice");
    EXPECT_EQ(BoxAnswer::type & 0xF, static_cast<UINT>(MB_OKCANCEL));
    EXPECT_EQ(dlg.stopsSeen, 0);
}

// Close answered with OK disables Close first, then stops the previews, then ends the
// dialog with IDOK.
TEST_F(PexoraDlgTest, Close_OkDisablesCloseBeforeStoppingPreviews) {
    BoxAnswer box(IDOK);
    CRecordingDlg dlg;
    bool clicked = false;
    INT_PTR r = uitest::RunModalScript(dlg, [&] {
        if (!clicked) {
            dlg.watching = true;
            Click(dlg, dlg.m_btnClose);
            clicked = true;
        }
        return false;   // the dialog ends by itself
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(box.asked, 1);
    EXPECT_EQ(dlg.stopsSeen, 1);
    EXPECT_FALSE(dlg.closeEnabledAtStop);
}

// The system menu carries the About item (command 16) and its Close ends the window
// through the cancel path, without the question.
TEST_F(PexoraDlgTest, SystemMenu_AboutAndClose) {
    BoxAnswer box(IDOK);
    CPexoraDlg dlg;
    int step = 0;
    std::wstring item;
    INT_PTR r = uitest::RunModalScript(dlg, [&] {
        switch (step++) {
        case 0: {
            HMENU menu = dlg.GetSystemMenu(FALSE);
            wchar_t text[128] = { 0 };
            ::GetMenuStringW(menu, IDM_ABOUTBOX, text, 127, MF_BYCOMMAND);
            item = text;
            dlg.PostMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
            return false;
        }
        case 1:
            dlg.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
            return false;
        default:
            return false;   // SC_CLOSE ends the dialog
        }
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(item, L"\x5173\x4E8E Pexora(&A)...");
    EXPECT_EQ(answers.about, 1);
    EXPECT_EQ(box.asked, 0);
}

namespace {
struct StatusCall {
    CPexoraDlg* dlg;
    int state;
};
unsigned __stdcall CallSetConnectStatus(void* p) {
    StatusCall* c = static_cast<StatusCall*>(p);
    c->dlg->SetConnectStatus(c->state);
    return 0;
}
}  // namespace

// The receive thread sets the status while the user-interface thread may be waiting for
// that very thread: the call must return without the user-interface thread's help, and
// the strip is repainted later from the message loop.
TEST_F(PexoraDlgTest, SetConnectStatus_FromOtherThreadNeverWaits) {
    CPexoraDlg dlg;
    bool returned = false, invalidated = false;
    int step = 0;
    uitest::RunModalScript(dlg, [&] {
        // Let start-up settle: the failed attempt has been answered and painted.
        if (answers.settings < 1 || step++ < 3) return false;
        ::ValidateRect(dlg.m_hWnd, nullptr);
        StatusCall call = { &dlg, 0 };
        HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, CallSetConnectStatus, &call, 0, nullptr));
        // Not pumping messages here: a call that needed this thread would never return.
        returned = ::WaitForSingleObject(h, 5000) == WAIT_OBJECT_0;
        ::CloseHandle(h);
        RECT update;
        invalidated = ::GetUpdateRect(dlg.m_hWnd, &update, FALSE) && update.top == 0 && update.left == 400 &&
                      update.right == 1505 && update.bottom == 70;
        return true;
    });
    EXPECT_TRUE(returned);
    EXPECT_TRUE(invalidated) << "only the status strip waits to be repainted";
    EXPECT_EQ(dlg.GetStatusText(), uitest::kConnecting);
}

namespace {
struct Flipper {
    CPexoraDlg* dlg;
    std::atomic<bool> stop{ false };
    int calls = 0;
};
unsigned __stdcall FlipStatus(void* p) {
    Flipper* f = static_cast<Flipper*>(p);
    while (!f->stop) {
        f->dlg->SetConnectStatus(f->calls % 3 - 1);
        ++f->calls;
    }
    return 0;
}
}  // namespace

// Painting and GetConnectStatus read the text while another thread replaces it: every
// read sees one whole text.
TEST_F(PexoraDlgTest, StatusText_ReadWhileAnotherThreadWrites) {
    CPexoraDlg dlg;
    bool allWhole = true;
    int reads = 0;
    uitest::RunModalScript(dlg, [&] {
        Flipper f;
        f.dlg = &dlg;
        HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, FlipStatus, &f, 0, nullptr));
        DWORD start = ::GetTickCount();
        while (::GetTickCount() - start < 1500) {
            int s = dlg.GetConnectStatus();
            std::wstring t = dlg.GetStatusText();
            allWhole = allWhole && (s == -1 || s == 0 || s == 1) &&
                       (t == uitest::kConnecting || t == uitest::kConnected || t == uitest::kFailed);
            dlg.RedrawWindow();
            ++reads;
        }
        f.stop = true;
        ::WaitForSingleObject(h, INFINITE);
        ::CloseHandle(h);
        EXPECT_GT(f.calls, 10);
        return true;
    });
    EXPECT_GT(reads, 10);
    EXPECT_TRUE(allWhole);
}
