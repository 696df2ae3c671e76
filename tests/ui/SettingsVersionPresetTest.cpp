// The version page, the save-preset question and the preset bar.
#include <gtest/gtest.h>
#include "app/Helpers.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "framework/Afx.h"
#include "framework/Gdi.h"
#include "framework/Image.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/ui/SettingsTestUtil.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/DlgSetting.h"
#include "ui/PresetDlg.h"
#include "ui/SavePresetDlg.h"
#include <cstdlib>
#include <functional>

using namespace settingstest;

namespace {

// The extent of the pixels of a window that are close to `ink`, in client coordinates;
// an empty rectangle when there are none.
RECT InkBounds(HWND h, COLORREF ink, int tolerance) {
    RECT bounds = { 0, 0, 0, 0 };
    const testsupport::ScreenGrab shown = testsupport::ScreenGrab::Client(h);
    const testsupport::Rgb colour = testsupport::ToRgb(ink);
    bool any = false;
    for (int y = 0; y < shown.Height(); ++y) {
        for (int x = 0; x < shown.Width(); ++x) {
            if (!testsupport::Near(shown.At(x, y), colour, tolerance)) continue;
            if (!any) bounds = { x, y, x + 1, y + 1 };
            bounds.left = std::min<LONG>(bounds.left, x);
            bounds.right = std::max<LONG>(bounds.right, x + 1);
            bounds.top = std::min<LONG>(bounds.top, y);
            bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            any = true;
        }
    }
    return bounds;
}

std::wstring TextOf(HWND h) {
    std::wstring t(256, L'\0');
    t.resize(::GetWindowTextW(h, &t[0], 256));
    return t;
}

}  // namespace

// The version text is painted grey, centred, starting a third of the way down the page.
TEST(VersionPage, PaintsTheVersionText) {
    FreshConfig()->m_nEnviro = 0;
    CDlgSetting dlg;
    CStages script;
    script.Do([&] {
        ClickTab(dlg, 2);
        ASSERT_EQ(dlg.m_pCurPage, &dlg.m_pageVersion);
        dlg.m_pageVersion.UpdateWindow();
        RECT client;
        dlg.m_pageVersion.GetClientRect(&client);
        RECT ink = InkBounds(dlg.m_pageVersion.m_hWnd, RGB(100, 100, 100), 12);
        ASSERT_FALSE(::IsRectEmpty(&ink)) << "no version text";
        EXPECT_GE(ink.top, client.bottom / 3);
        EXPECT_LT(ink.top, client.bottom / 3 + 12);
        EXPECT_LT(ink.bottom, client.bottom / 3 + 40) << "one line of a 30-pixel font";
        EXPECT_NEAR((ink.left + ink.right) / 2, client.right / 2, 3);
        EXPECT_GT(ink.right - ink.left, 100);
    });
    EXPECT_EQ(RunScript(dlg, std::ref(script)), uitest::kScriptDone);
}

// The save-preset question returns the slot clicked, 1 to 3, and 0 for its cancel button,
// the close box, Escape and Enter (which reaches only the hidden OK button, even after an
// earlier showing chose a slot).
TEST(SavePresetDlg, ResultIsTheSlot) {
    CSavePresetDlg dlg;
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        INT_PTR expected;
    } cases[] = {
        { "slot 1", [](HWND d) { testsupport::ClickCentre(::GetDlgItem(d, IDC_SAVE_PRESET_SLOT1)); }, 1 },
        { "slot 2", [](HWND d) { testsupport::ClickCentre(::GetDlgItem(d, IDC_SAVE_PRESET_SLOT2)); }, 2 },
        { "slot 3", [](HWND d) { testsupport::ClickCentre(::GetDlgItem(d, IDC_SAVE_PRESET_SLOT3)); }, 3 },
        { "cancel button", [](HWND d) { testsupport::ClickCentre(::GetDlgItem(d, IDC_SAVE_PRESET_CANCEL)); }, 0 },
        { "slot 2 again", [](HWND d) { testsupport::ClickCentre(::GetDlgItem(d, IDC_SAVE_PRESET_SLOT2)); }, 2 },
        { "enter", [](HWND d) { ::PostMessageW(::GetDlgItem(d, IDC_SAVE_PRESET_SLOT1), WM_KEYDOWN, VK_RETURN, 0); }, 0 },
        { "escape", [](HWND d) { ::PostMessageW(::GetDlgItem(d, IDC_SAVE_PRESET_SLOT1), WM_KEYDOWN, VK_ESCAPE, 0); }, 0 },
        { "close box", [](HWND d) { ::PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::wstring> texts;
        bool hiddenOk = false;
        CStages script;
        script.Do([&] {
            for (int id : { IDC_SAVE_PRESET_SLOT1, IDC_SAVE_PRESET_SLOT2, IDC_SAVE_PRESET_SLOT3, IDC_SAVE_PRESET_CANCEL })
                texts.push_back(TextOf(::GetDlgItem(dlg.m_hWnd, id)));
            hiddenOk = !::IsWindowVisible(::GetDlgItem(dlg.m_hWnd, IDOK)) && !::IsWindowVisible(::GetDlgItem(dlg.m_hWnd, IDCANCEL));
            c.act(dlg.m_hWnd);
        });
        script.Wait(10000);
        EXPECT_EQ(RunScript(dlg, std::ref(script)), c.expected);
        EXPECT_EQ(texts, (std::vector<std::wstring>{ L"Preset 1", L"Preset 2", L"Preset 3", L"Cancel" }));
        EXPECT_TRUE(hiddenOk);
    }
}

// The question is painted dark grey and wrapped, 20 pixels from the top and 30 from the
// sides, above the slot buttons.
TEST(SavePresetDlg, PaintsTheQuestion) {
    CSavePresetDlg dlg;
    bool painted = false;
    CStages script;
    script.Do([&] {
        dlg.UpdateWindow();
        RECT client, first;
        dlg.GetClientRect(&client);
        ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, IDC_SAVE_PRESET_SLOT1), &first);
        dlg.ScreenToClient(&first);
        RECT ink = InkBounds(dlg.m_hWnd, RGB(50, 50, 50), 10);
        ASSERT_FALSE(::IsRectEmpty(&ink)) << "no question";
        EXPECT_GE(ink.top, 20);
        EXPECT_LT(ink.top, 30);
        EXPECT_GE(ink.left, 30);
        EXPECT_LE(ink.right, client.right - 30);
        EXPECT_GT(ink.bottom - ink.top, 20) << "wrapped over several lines";
        EXPECT_LE(ink.bottom, first.top);
        painted = true;
    });
    // Ended by the script, not by a slot: no slot.
    EXPECT_EQ(RunScript(dlg, std::ref(script)), 0);
    EXPECT_TRUE(painted);
}

// The preset bar binds its eleven skinned buttons in the fixed order (presets 1 to 4, 5 to
// 8, Save, Apply, Clear) and paints the inner part of its picture over the whole bar.
// Nothing in the program makes the bar's window; the test does, to see both.
TEST(PresetDlg, ButtonsAndBackground) {
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"preset bar host", WS_POPUP | WS_VISIBLE, RECT{ 0, 0, 900, 220 }, nullptr, 0));
    CPresetDlg bar;
    ASSERT_TRUE(bar.Create(IDD_PRESET, &host));
    bar.MoveWindow(0, 0, 900, 220);
    bar.ShowWindow(SW_SHOW);
    const int ids[] = { 1029, 1031, 1033, 1035, 1030, 1032, 1034, 1036, 1037, 1038, 1039 };
    const wchar_t* captions[] = { L"预设1", L"预设2", L"预设3", L"预设4", L"预设5", L"预设6",
                                  L"预设7", L"预设8", L"保存", L"应用", L"清除" };
    for (int i = 0; i < CPresetDlg::kButtonCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(bar.m_buttons[i].IsWindow());
        EXPECT_EQ(bar.m_buttons[i].GetDlgCtrlID(), ids[i]);
        EXPECT_EQ(CPresetDlg::kButtonIds[i], ids[i]);
        EXPECT_EQ(TextOf(bar.m_buttons[i].m_hWnd), captions[i]);
        EXPECT_TRUE(bar.m_buttons[i].GetStyle() & BS_OWNERDRAW);
    }
    // Buttons out of the way, so the bar's own painting shows everywhere.
    for (CPngButton& b : bar.m_buttons) b.ShowWindow(SW_HIDE);
    bar.RedrawWindow();
    CImage picture;
    ASSERT_EQ(picture.Load(AnsiToWString(theApp.m_strSkinDir + "BG-ViewSwitch.png").c_str()), S_OK);
    const int w = picture.GetWidth(), h = picture.GetHeight();
    const testsupport::ScreenGrab shown = testsupport::ScreenGrab::Client(bar.m_hWnd);
    const POINT samples[] = { { 450, 110 }, { 100, 60 }, { 800, 180 }, { 2, 2 }, { 897, 217 } };
    for (POINT p : samples) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // The bar pixel's place in the picture's inner part (20 pixels in at the top and
        // left, 25 at the right and bottom).
        const int sx = 20 + p.x * (w - 45) / 900, sy = 20 + p.y * (h - 45) / 220;
        const BYTE* src = picture.GetPixelAddress(sx, sy);
        const testsupport::Rgb got = shown.At(p);
        EXPECT_NEAR(got.r, src[2], 12);
        EXPECT_NEAR(got.g, src[1], 12);
        EXPECT_NEAR(got.b, src[0], 12);
    }
    bar.DestroyWindow();
    host.DestroyWindow();
}
