// Where the connection warning appears: its template places it at (0, 0) of its owner's
// client area (the template's position is that of the dialog's own client area, its frame
// around it), so it opens at the owner's top-left corner, not centred on the screen.
#include <gtest/gtest.h>
#include "app/resource.h"
#include "framework/Afx.h"
#include "ui/WarningDlg.h"

namespace {

struct ShownHookReset {
    ~ShownHookReset() { CDialog::SetModalShownHook(nullptr); }
};

}  // namespace

TEST(WarningDlgPlacement, OpensAtOwnersClientOrigin) {
    CWnd owner;
    // Away from the screen's centre and with a caption, so the client origin differs both
    // from where a centred dialog would stand and from the owner's window corner.
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"warning owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               RECT{ 120, 90, 1020, 790 }, nullptr, 0));
    POINT origin = { 0, 0 };
    ASSERT_TRUE(::ClientToScreen(owner.m_hWnd, &origin));

    CWarningDlg dlg(&owner);
    dlg.SetButtonTexts(L"Reconnect", L"Settings");
    dlg.SetDescriptions(L"Cannot reach the node.", L"Check the cable.");
    RECT shown = { 0, 0, 0, 0 };
    POINT shownOrigin = { 0, 0 };
    HWND shownOwner = nullptr;
    {
        ShownHookReset reset;
        CDialog::SetModalShownHook([&](CDialog* d) {
            if (d != &dlg) return;
            ::GetWindowRect(d->m_hWnd, &shown);
            ::ClientToScreen(d->m_hWnd, &shownOrigin);
            shownOwner = ::GetWindow(d->m_hWnd, GW_OWNER);
            HWND reconnect = ::GetDlgItem(d->m_hWnd, IDC_WARNING_RECONNECT);
            ::PostMessageW(d->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_WARNING_RECONNECT, BN_CLICKED),
                           reinterpret_cast<LPARAM>(reconnect));
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    const HWND ownerWindow = owner.m_hWnd;
    owner.DestroyWindow();

    EXPECT_EQ(shownOwner, ownerWindow);
    EXPECT_GT(shown.right - shown.left, 0);
    EXPECT_EQ(shownOrigin.x, origin.x);
    EXPECT_EQ(shownOrigin.y, origin.y);
}
