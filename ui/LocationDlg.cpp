/*
 * Draws one group as a tile with its picture and name, and lets the parent display panel take part
 * in the mouse stroke. Button and move messages are mapped to the panel's coordinates and sent on
 * at once; a release that did not end a panel drag goes to the base class as well. Selecting the
 * tile writes the group name and mode into the panel before the main window is asked to switch its
 * view.
 */
#include "ui/LocationDlg.h"
#include "DataOP/Messages.h"
#include "framework/WinApp.h"
#include "ui/DisplayWndListJDDlg.h"
#include "ui/LayoutMetrics.h"
#include "ui/PanelBackdrop.h"
#include "ui/TileSkin.h"

BEGIN_MESSAGE_MAP(CLocationDlg, CTVWallDlg)
    ON_WM_CTLCOLOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CLocationDlg::CLocationDlg(CWnd* pParent) : CTVWallDlg(pParent) { m_bAcceptsDrop = 1; }

BOOL CLocationDlg::OnInitDialog() {
    CTVWallDlg::OnInitDialog();
    m_brKey.CreateSolidBrush(kPanelKeyColour);
    return TRUE;
}

BOOL CLocationDlg::PreTranslateMessage(MSG* pMsg) {
    // Enter and Escape are swallowed, since a dialog's default handling turns them into its OK and
    // Cancel commands, which would close the tile.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

HBRUSH CLocationDlg::OnCtlColor(HDC, HWND, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_DLG) return m_brKey;
    return reinterpret_cast<HBRUSH>(Default());
}

void CLocationDlg::GetCellRects(std::vector<RECT>& out) {
    RECT c;
    GetClientRect(&c);
    c.bottom -= GetLayoutMetrics()->m_nLabelHeight;
    out.push_back(c);
}

void CLocationDlg::DrawBackground(HDC hdc) {
    RECT c;
    GetClientRect(&c);
    // The tile erases nothing itself, so what the picture's transparent parts and the
    // caption band show is put down first.
    PaintPanelBackdrop(m_hWnd, hdc, c);
    static CImage s_group;
    if (!LoadTileSkin(s_group, "Group.png", true)) return;
    const int L = GetLayoutMetrics()->m_nLabelHeight;
    s_group.AlphaBlend(hdc, RECT{ 0, 0, c.right - c.left, c.bottom - c.top - L / 2 });
}

void CLocationDlg::DrawCaption(HDC hdc) {
    const LayoutMetrics& m = *GetLayoutMetrics();
    CDCHandle dc(hdc);
    CFont font;
    font.CreateFont(static_cast<int>(20 * m.m_fScaleY), 0, 0, 0, 3, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    CScopedSelect useFont(hdc, font);
    dc.SetTextColor(RGB(102, 102, 102));
    dc.SetBkMode(TRANSPARENT);
    RECT r;
    GetClientRect(&r);
    // The name takes the lower half of the label band, just where the picture from DrawBackground
    // ends: with a label height of 50, the last 25 pixels.
    r.top = r.bottom - m.m_nLabelHeight / 2;
    dc.DrawText(m_strGroupName, &r, DT_CENTER | DT_SINGLELINE);
}

void CLocationDlg::ToPanel(UINT message, UINT flags, POINT pt) {
    CDisplayWndListJDDlg* panel = dynamic_cast<CDisplayWndListJDDlg*>(GetParent());
    if (!panel || !panel->IsWindow()) return;
    ::MapWindowPoints(m_hWnd, panel->m_hWnd, &pt, 1);
    panel->SendMessage(message, flags, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
}

void CLocationDlg::OnLButtonDown(UINT flags, POINT pt) {
    CTVWallDlg::OnLButtonDown(flags, pt);
    ToPanel(WM_LBUTTONDOWN, flags, pt);
}

void CLocationDlg::OnMouseMove(UINT flags, POINT pt) {
    // Once the panel drags, it holds the mouse and gets the moves itself.
    ToPanel(WM_MOUSEMOVE, flags, pt);
}

void CLocationDlg::OnLButtonUp(UINT flags, POINT pt) {
    CDisplayWndListJDDlg* panel = dynamic_cast<CDisplayWndListJDDlg*>(GetParent());
    // Read before the release is forwarded: SendMessage returns only after the panel has handled
    // it, and by then the panel may have ended its drag and cleared the flag.
    const bool dragged = panel && panel->m_bDragging;
    ToPanel(WM_LBUTTONUP, flags, pt);
    if (dragged) return;
    CTVWallDlg::OnLButtonUp(flags, pt);
}

void CLocationDlg::SelectCellAt(int, int) {
    // Anywhere in the tile, its caption included, opens the group.
    if (CDisplayWndListJDDlg* panel = dynamic_cast<CDisplayWndListJDDlg*>(GetParent())) {
        panel->m_strGroupName = m_strGroupName;
        panel->m_nMode = 4;
    }
    // Posted, so the switch runs only after the current handler has returned to the message loop.
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_SWITCH_DISPLAY_VIEW, 0, 0);
}
