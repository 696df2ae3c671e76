#include "ui/SingleScreenPXDlg.h"
#include "app/PexoraApp.h"
#include "ui/LayoutMetrics.h"
#include "ui/PanelBackdrop.h"
#include "ui/TileSkin.h"
#include "ui/VideoDlg.h"

BEGIN_MESSAGE_MAP(CSingleScreenPXDlg, CTVWallDlg)
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSingleScreenPXDlg::CSingleScreenPXDlg(CWnd* pParent) : CTVWallDlg(pParent) {}

BOOL CSingleScreenPXDlg::OnInitDialog() {
    CTVWallDlg::OnInitDialog();
    m_brKey.CreateSolidBrush(kPanelKeyColour);
    return TRUE;
}

BOOL CSingleScreenPXDlg::PreTranslateMessage(MSG* pMsg) {
    // Enter and Escape would otherwise reach the dialog as OK and Cancel and could close the tile.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

HBRUSH CSingleScreenPXDlg::OnCtlColor(HDC, HWND, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_DLG) return m_brKey;
    return reinterpret_cast<HBRUSH>(Default());
}

BOOL CSingleScreenPXDlg::OnEraseBkgnd(HDC hdc) {
    // The dialog erases with the key brush; where the key is not drawn, the backdrop.
    if (!PanelPaintsMainBackground()) return static_cast<BOOL>(Default());
    RECT c;
    GetClientRect(&c);
    PaintPanelBackdrop(m_hWnd, hdc, c);
    return TRUE;
}

void CSingleScreenPXDlg::GetCellRects(std::vector<RECT>& out) {
    RECT c;
    GetClientRect(&c);
    // With a label height of 40, a client of 300 by 200 gives the cell 7, 7, 293, 155.
    out.push_back(RECT{ c.left + 7, c.top + 7, c.right - 7, c.bottom - (GetLayoutMetrics()->m_nLabelHeight + 5) });
}

void CSingleScreenPXDlg::DrawBackground(HDC hdc) {
    const int L = GetLayoutMetrics()->m_nLabelHeight;
    RECT c;
    GetClientRect(&c);
    const int W = c.right - c.left, H = c.bottom - c.top;
    static CImage s_screen;
    if (LoadTileSkin(s_screen, "TX_BG.png", false)) s_screen.StretchBlt(hdc, RECT{ c.left, c.top, c.left + W, c.top + H - L + 2 });
    if (!m_windows.empty()) return;
    // The logo of the first path seen stays: a logo downloaded later does not replace it.
    static CImage s_logo;
    if (!LoadTileImage(s_logo, theApp.m_strLogoPath, true)) return;
    // The logo takes eight tenths of the width at a ratio of 261 to 76, centred above the label:
    // with W 300, H 200 and L 40 it is 240 by 69 at 30, 45.
    const int x = W / 10;
    const int w = static_cast<int>(W / 10.0 * 8);
    const int h = static_cast<int>(W / 10.0 * 8 * 76 / 261);
    const int y = static_cast<int>((H - L - W / 10.0 * 8 * 76 / 261) * 0.5);
    s_logo.AlphaBlend(hdc, RECT{ x, y, x + w, y + h });
}

void CSingleScreenPXDlg::DrawCaption(HDC hdc) {
    const LayoutMetrics& m = *GetLayoutMetrics();
    const int L = m.m_nLabelHeight;
    CDCHandle dc(hdc);
    CFont font;
    font.CreateFont(static_cast<int>(20 * m.m_fScaleY), 0, 0, 0, 3, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    CScopedSelect useFont(hdc, font);
    dc.SetTextColor(RGB(102, 102, 102));
    dc.SetBkMode(TRANSPARENT);
    RECT c;
    GetClientRect(&c);
    RECT upper = { c.left, c.bottom - L + 5, c.right, c.bottom - L / 2 };
    dc.DrawText(m_strDisplayName, &upper, DT_CENTER | DT_SINGLELINE);
    if (m_windows.empty()) return;
    RECT lower = { c.left, c.bottom - L / 2, c.right, c.bottom };
    dc.DrawText(m_windows.back()->GetSourceDisplayName(), &lower, DT_CENTER | DT_SINGLELINE);
}
