#include <gtest/gtest.h>
#include "app/resource.h"
#include "framework/Afx.h"
#include "framework/Gdi.h"
#include "tests/support/Screen.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/WarningDlg.h"
#include <functional>

namespace {

struct ShownHookReset {
    ~ShownHookReset() { CDialog::SetModalShownHook(nullptr); }
};

std::wstring TextOf(HWND w) {
    wchar_t buf[256] = { 0 };
    ::GetWindowTextW(w, buf, 255);
    return buf;
}

// Runs the real dialog; act() gets its window once it is shown and answers it.
INT_PTR RunWarning(CWarningDlg& dlg, const std::function<void(HWND)>& act) {
    ShownHookReset reset;
    CDialog::SetModalShownHook([&](CDialog* d) {
        if (d == &dlg) act(d->m_hWnd);
    });
    return dlg.DoModal();
}

void Click(HWND dlg, int id) {
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dlg, id)));
}

}  // namespace

// Only the settings button means "change the settings" (IDOK); the reconnect button,
// Enter (the default button), Escape and the close box all mean "connect again".
TEST(WarningDlg, Results_Table) {
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        INT_PTR expected;
    } cases[] = {
        { "reconnect_button", [](HWND d) { Click(d, IDC_WARNING_RECONNECT); }, IDCANCEL },
        { "settings_button", [](HWND d) { Click(d, IDC_WARNING_SETTINGS); }, IDOK },
        { "enter_is_reconnect",
          [](HWND d) { ::PostMessageW(::GetDlgItem(d, IDC_WARNING_RECONNECT), WM_KEYDOWN, VK_RETURN, 0); }, IDCANCEL },
        { "escape_is_reconnect",
          [](HWND d) { ::PostMessageW(::GetDlgItem(d, IDC_WARNING_RECONNECT), WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL },
        { "close_box_is_reconnect", [](HWND d) { ::PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWarningDlg dlg;
        EXPECT_EQ(RunWarning(dlg, c.act), c.expected);
    }
}

// The caption and the button texts come from the language table and the main window's
// texts, set again before every showing.
TEST(WarningDlg, TextsAppliedAtEachShowing) {
    CWarningDlg dlg;
    for (const wchar_t* suffix : { L"", L" again" }) {
        dlg.SetButtonTexts(std::wstring(L"Reconnect") + suffix, std::wstring(L"Settings") + suffix);
        dlg.SetDescriptions(L"Line one", L"Line two");
        std::wstring caption, b1, b2;
        RunWarning(dlg, [&](HWND d) {
            caption = TextOf(d);
            b1 = TextOf(::GetDlgItem(d, IDC_WARNING_RECONNECT));
            b2 = TextOf(::GetDlgItem(d, IDC_WARNING_SETTINGS));
            Click(d, IDC_WARNING_SETTINGS);
        });
        EXPECT_EQ(caption, L"Warning");
        EXPECT_EQ(b1, std::wstring(L"Reconnect") + suffix);
        EXPECT_EQ(b2, std::wstring(L"Settings") + suffix);
    }
}

// The first line is painted black from 30 pixels down, the second grey from 60 pixels
// down, both at fixed sizes and centred; nothing is painted in the margin above them.
TEST(WarningDlg, Paint_TwoLinesAtFixedOffsets) {
    CWarningDlg dlg;
    dlg.SetButtonTexts(L"Reconnect", L"Settings");
    dlg.SetDescriptions(L"Cannot reach the node.", L"Check the cable.");
    int black = 0, grey = 0, above = 0;
    RunWarning(dlg, [&](HWND d) {
        ::UpdateWindow(d);
        const testsupport::ScreenGrab shown = testsupport::ScreenGrab::Client(d);
        const testsupport::Rgb ink = { 0, 0, 0 }, second = { 0x96, 0x96, 0x96 };
        for (int y = 0; y < 90; ++y) {
            for (int x = 0; x < shown.Width(); x += 2) {
                const testsupport::Rgb c = shown.At(x, y);
                if (y < 28 && (c == ink || c == second)) ++above;
                if (y >= 30 && y < 52 && c.r < 60 && c.g < 60 && c.b < 60) ++black;
                if (y >= 60 && y < 80 && c == second) ++grey;
            }
        }
        Click(d, IDC_WARNING_RECONNECT);
    });
    EXPECT_GT(black, 10);
    EXPECT_GT(grey, 5);
    EXPECT_EQ(above, 0);
}
