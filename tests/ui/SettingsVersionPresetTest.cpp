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
        ASSERT_TRUE(ClickTab(dlg, 2));
        ASSERT_TRUE(ShowsPage(dlg, dlg.m_pageVersion));
        RECT client;
        dlg.m_pageVersion.GetClientRect(&client);
        RECT ink = { 0, 0, 0, 0 };
        testsupport::PumpUntil([&] {
            dlg.m_pageVersion.UpdateWindow();
            ink = InkBounds(dlg.m_pageVersion.m_hWnd, RGB(100, 100, 100), 12);
            return !::IsRectEmpty(&ink);
        }, 5000);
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
        RECT client, first;
        dlg.GetClientRect(&client);
        ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, IDC_SAVE_PRESET_SLOT1), &first);
        dlg.ScreenToClient(&first);
        RECT ink = { 0, 0, 0, 0 };
        testsupport::PumpUntil([&] {
            dlg.UpdateWindow();
            ink = InkBounds(dlg.m_hWnd, RGB(50, 50, 50), 10);
            return !::IsRectEmpty(&ink);
        }, 5000);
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
// 8, Save, Apply, Clear) and paints the inner part of its picture over the whole bar: the
// skin's picture is a dark gradient, lighter at the top, inside a lighter frame whose left
// and top sides lie on the inner part's edge and whose right and bottom sides lie in the
// margin left out. Nothing in the program makes the bar's window; the test does, to see
// both.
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
    // The picture's colours: the gradient's top and bottom rows, and its frame.
    CImage picture;
    ASSERT_EQ(picture.Load(AnsiToWString(theApp.m_strSkinDir + "BG-ViewSwitch.png").c_str()), S_OK);
    auto pixel = [&](int x, int y) {
        const BYTE* p = picture.GetPixelAddress(x, y);
        return testsupport::Rgb{ p[2], p[1], p[0] };
    };
    const int w = picture.GetWidth(), h = picture.GetHeight();
    const testsupport::Rgb frame = pixel(w / 2, 21), lightest = pixel(w / 2, 1), darkest = pixel(w / 2, h - 2);
    ASSERT_GT(frame.r, lightest.r + 10) << "the skin's frame is lighter than its gradient";
    const testsupport::ScreenGrab shown = testsupport::ScreenGrab::Client(bar.m_hWnd);
    ASSERT_EQ(shown.Width(), 900);
    ASSERT_EQ(shown.Height(), 220);
    auto inGradient = [&](const testsupport::Rgb& c) {
        return c.r + 3 >= darkest.r && c.r <= lightest.r + 3 && c.g + 3 >= darkest.g && c.g <= lightest.g + 3 &&
               c.b + 3 >= darkest.b && c.b <= lightest.b + 3;
    };
    // Inside the bar (clear of the frame's rounded top-left corner) and along its right and
    // bottom edges only the gradient shows: no part of the frame, no unpainted background.
    int outside = 0;
    testsupport::Rgb first = { 0, 0, 0 };
    for (int y = 8; y < 220; y += 2)
        for (int x = 8; x < 900; x += 2)
            if (!inGradient(shown.At(x, y)) && !outside++) first = shown.At(x, y);
    EXPECT_EQ(outside, 0) << "pixels that are not the picture's gradient, the first " << first;
    // Lighter at the top than at the bottom: the picture stands upright.
    const testsupport::Rgb top = shown.At(450, 8), bottom = shown.At(450, 214);
    EXPECT_GE(top.r, bottom.r + 4) << top << " over " << bottom;
    EXPECT_GE(top.g, bottom.g + 4) << top << " over " << bottom;
    EXPECT_GE(top.b, bottom.b + 4) << top << " over " << bottom;
    // The frame's top and left sides run along the bar's top and left edges.
    auto frameNear = [&](int x0, int y0, int dx, int dy) {
        for (int i = 0; i < 5; ++i)
            if (testsupport::Near(shown.At(x0 + i * dx, y0 + i * dy), frame, 12)) return true;
        return false;
    };
    for (int x : { 100, 450, 800 }) EXPECT_TRUE(frameNear(x, 0, 0, 1)) << "no frame along the top edge at x " << x;
    for (int y : { 60, 110, 160 }) EXPECT_TRUE(frameNear(0, y, 1, 0)) << "no frame along the left edge at y " << y;
    bar.DestroyWindow();
    host.DestroyWindow();
}
