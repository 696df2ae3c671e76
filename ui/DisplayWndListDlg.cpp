/*
 * Pages a strip of child windows sideways through one panel. Drag steps, spring-backs and page
 * turns all go through MoveAllBy, which shifts the places kept in m_places and then the windows.
 * The mouse handlers keep the press and the latest point, and the release turns their distance
 * into PageLeft or PageRight, which allow for what the drag has already moved. Code that adds a
 * tile must call UpdateEnds, since paging depends on the first and last windows it records.
 */
#include "ui/DisplayWndListDlg.h"
#include "DataOP/JDNetClient.h"
#include "app/resource.h"
#include "ui/PanelBackdrop.h"
#include "ui/TVWallDlg.h"
#include "ui/TvWallInfoDlg.h"
#include <cmath>

namespace {
// Must equal the starting value of m_ptPress and m_ptLast in the header, or a fresh panel would
// seem to be pressed already.
const LONG kNoPoint = 0x7FFFFFFF;
}  // namespace

BEGIN_MESSAGE_MAP(CDisplayWndListDlg, CDialog)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDisplayWndListDlg::CDisplayWndListDlg() : CDialog(IDD_DISPLAYLIST) {}

CDisplayWndListDlg::~CDisplayWndListDlg() { ClearTiles(); }

BOOL CDisplayWndListDlg::PreTranslateMessage(MSG* pMsg) {
    // Enter and Escape are swallowed, as a dialog's default handling turns them into OK and
    // Cancel.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CDisplayWndListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_brKey.CreateSolidBrush(kPanelKeyColour);
    // The panel's own repaints (after a page turn or a drag step) never paint over a tile.
    ModifyStyle(0, WS_CLIPCHILDREN);
    // Where the platform draws colour keys, the key colour lets the main window show
    // through; elsewhere the erase paints the main window's picture (PanelBackdrop.h).
    ModifyStyleEx(0, WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, kPanelKeyColour, 255, LWA_COLORKEY);
    return TRUE;
}

HBRUSH CDisplayWndListDlg::OnCtlColor(HDC, HWND, UINT nCtlColor) {
    // The dialog's background gets the key colour, which LWA_COLORKEY then leaves undrawn.
    if (nCtlColor == CTLCOLOR_DLG) return m_brKey;
    return reinterpret_cast<HBRUSH>(Default());
}

BOOL CDisplayWndListDlg::OnEraseBkgnd(HDC hdc) {
    if (!PanelPaintsMainBackground()) return static_cast<BOOL>(Default());
    RECT c;
    GetClientRect(&c);
    PaintPanelBackdrop(m_hWnd, hdc, c);
    return TRUE;
}

void CDisplayWndListDlg::SetPagingButtons(CWnd* left, CWnd* right) {
    m_pBtnLeft = left;
    m_pBtnRight = right;
}

void CDisplayWndListDlg::ShowButton(CWnd* button, int nCmdShow) {
    if (button && button->IsWindow()) button->ShowWindow(nCmdShow);
}

RECT CDisplayWndListDlg::ChildRect(const CWnd& child) const {
    RECT r;
    // The recorded place comes before the window's real position, because a window pages away may
    // not stand at its place. A window without a record is measured where it is.
    if (m_places.Find(&child, &r)) return r;
    child.GetWindowRect(&r);
    ScreenToClient(&r);
    return r;
}

RECT CDisplayWndListDlg::ChildScreenRect(const CWnd& child) const {
    RECT r = ChildRect(child);
    POINT origin = { 0, 0 };
    ClientToScreen(&origin);
    ::OffsetRect(&r, origin.x, origin.y);
    return r;
}

void CDisplayWndListDlg::PlaceChild(CWnd& child, const RECT& place) {
    m_places.Set(&child, place);
    child.MoveWindow(CPagedPlaces::Shown(place), TRUE);
}

void CDisplayWndListDlg::UpdateEnds(CWnd* tile, CWnd* last, int newRight, bool showOnlyIfHidden) {
    // The first tile sets both ends and leaves the button alone. After that the last window
    // changes only for an edge further right than the old one, so a tile under an earlier one
    // changes nothing. In a panel 1000 wide, a new right edge of 1240 sets m_bMoreRight.
    if (!m_pFirstWnd) {
        m_pFirstWnd = tile;
        m_pLastWnd = last;
        return;
    }
    if (ChildRect(*m_pFirstWnd).left > newRight) m_pFirstWnd = tile;
    if (ChildRect(*m_pLastWnd).right < newRight) {
        m_pLastWnd = last;
        RECT c;
        GetClientRect(&c);
        if (newRight > c.right) {
            if (!showOnlyIfHidden || !(m_pBtnRight && m_pBtnRight->IsWindowVisible())) ShowButton(m_pBtnRight, SW_SHOW);
            m_bMoreRight = 1;
        }
    }
}

void CDisplayWndListDlg::MoveAllBy(int dx) {
    if (dx == 0) return;
    std::vector<CWnd*> windows(m_tiles.begin(), m_tiles.end());
    windows.insert(windows.end(), m_infoDlgs.begin(), m_infoDlgs.end());
    CRgn uncovered;
    uncovered.CreateRectRgn(0, 0, 0, 0);
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(windows.size()));
    for (CWnd* w : windows) {
        if (!w->IsWindow()) continue;
        RECT place = ChildRect(*w);
        ::OffsetRect(&place, dx, 0);
        // The place moves on even when the window stays put, so no drag step is lost for windows
        // out of reach.
        m_places.Set(w, place);
        // Windows too far away to be put at their places wait where they are.
        RECT before;
        w->GetWindowRect(&before);
        ScreenToClient(&before);
        const RECT after = CPagedPlaces::Shown(place);
        if (::EqualRect(&before, &after)) continue;
        CRgn was, now;
        was.CreateRectRgnIndirect(before);
        now.CreateRectRgnIndirect(after);
        // Only the part of the old rectangle that the new one leaves free is collected for
        // repainting.
        was.CombineRgn(was, now, RGN_DIFF);
        uncovered.CombineRgn(uncovered, was, RGN_OR);
        if (batch)
            batch = ::DeferWindowPos(batch, w->m_hWnd, HWND_BOTTOM, after.left, after.top, 0, 0,
                                     SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        else
            w->SetWindowPos(HWND_BOTTOM, after.left, after.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    if (batch) ::EndDeferWindowPos(batch);
    // The repaint waits until the windows have moved, and covers just the collected strips.
    RedrawWindow(nullptr, uncovered, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// With n at 0, or nothing further left, this only undoes the current drag. Otherwise the content
// moves right by n panel widths less the distance already dragged: after a drag of 150 in a panel
// 1000 wide, d is 850.
void CDisplayWndListDlg::PageLeft(int n) {
    if (!m_pFirstWnd) {
        ShowButton(m_pBtnLeft, SW_HIDE);
        return;
    }
    const int dragged = m_ptPress.x == kNoPoint ? 0 : m_ptLast.x - m_ptPress.x;
    bool changed = false;
    int d;
    if (m_bMoreLeft == 1 && n != 0) {
        RECT panel;
        GetWindowRect(&panel);
        const RECT first = ChildScreenRect(*m_pFirstWnd);
        d = n * (panel.right - panel.left) - dragged;
        // If the first window will then stand right of the panel's left edge, this is the first
        // page and the button goes.
        if (panel.left < first.left + d) {
            ShowButton(m_pBtnLeft, SW_HIDE);
            m_bMoreLeft = 0;
        }
        ShowButton(m_pBtnRight, SW_SHOW);
        m_nPage -= n;
        m_bMoreRight = 1;
        changed = true;
    } else {
        d = -dragged;
    }
    MoveAllBy(d);
    if (changed) {
        // Previews do not survive a page turn; a mere spring-back keeps them.
        RemoveAllTileWindows();
        CJDNetClient::GetInstance()->SendMatrixGet();
    }
}

// Mirrors PageLeft. A drag to the left makes dragged negative, so adding it shortens the way: -150
// in a panel 1000 wide gives 850, applied as a move of -850.
void CDisplayWndListDlg::PageRight(int n) {
    if (!m_pLastWnd) {
        ShowButton(m_pBtnRight, SW_HIDE);
        return;
    }
    const int dragged = m_ptPress.x == kNoPoint ? 0 : m_ptLast.x - m_ptPress.x;
    bool changed = false;
    int d;
    if (m_bMoreRight == 1 && n != 0) {
        RECT panel;
        GetWindowRect(&panel);
        const RECT last = ChildScreenRect(*m_pLastWnd);
        d = n * (panel.right - panel.left) + dragged;
        if (last.right - d < panel.right) {
            ShowButton(m_pBtnRight, SW_HIDE);
            m_bMoreRight = 0;
        }
        ShowButton(m_pBtnLeft, SW_SHOW);
        m_nPage += n;
        m_bMoreLeft = 1;
        changed = true;
    } else {
        d = dragged;
    }
    MoveAllBy(-d);
    if (changed) {
        RemoveAllTileWindows();
        CJDNetClient::GetInstance()->SendMatrixGet();
    }
}

void CDisplayWndListDlg::ClearTiles() {
    // A bottom of 0 tells AddLocation to start a new layout. The end pointers are cleared too, as
    // the windows they point to are deleted below.
    m_rcNextTile = RECT{ 0, 0, 0, 0 };
    m_pFirstWnd = nullptr;
    m_pLastWnd = nullptr;
    m_bMoreLeft = 0;
    m_bMoreRight = 0;
    m_nPage = 0;
    m_places.Clear();
    // A tile lets go of its previews (and their players) before its window goes.
    while (!m_tiles.empty()) {
        delete m_tiles.back();
        m_tiles.pop_back();
    }
    while (!m_infoDlgs.empty()) {
        delete m_infoDlgs.back();
        m_infoDlgs.pop_back();
    }
}

void CDisplayWndListDlg::RemoveAllTileWindows() {
    for (CTVWallDlg* tile : m_tiles) tile->RemoveAllWindows();
}

void CDisplayWndListDlg::OnLButtonDown(UINT, POINT pt) {
    m_ptPress = pt;
    m_ptLast = pt;
}

void CDisplayWndListDlg::OnMouseMove(UINT flags, POINT pt) {
    // Only a press inside the panel starts a drag; a button pressed elsewhere and moved in
    // finds the points still at "no press".
    if (!(flags & MK_LBUTTON) || m_ptLast.x == kNoPoint) return;
    if (!m_bDragging) {
        const double dx = pt.x - m_ptLast.x, dy = pt.y - m_ptLast.y;
        // m_ptLast still holds the press point here, so slow moves add up until they exceed 2
        // pixels: (2, 0) does not start a drag, (2, 1) does.
        if (std::sqrt(dx * dx + dy * dy) <= 2.0) return;
        m_bDragging = 1;
    }
    ::SetCapture(m_hWnd);
    // An empty panel moves nothing, but the drag is followed all the same, so that its
    // release pages as any drag does (which, without tiles, hides the paging button).
    if (m_pFirstWnd) MoveAllBy(pt.x - m_ptLast.x);
    m_ptLast = pt;
}

void CDisplayWndListDlg::OnLButtonUp(UINT, POINT) {
    if (m_ptPress.x != kNoPoint && m_ptLast.x != kNoPoint) {
        // Any drag that is not a page turn springs back, also one released a pixel away
        // (the drag started further out).
        const int D = m_ptLast.x - m_ptPress.x;
        // A drag of 150 to the right turns the page through PageLeft(1); one of 40 ends in
        // PageRight(0), which moves everything back by 40. A click that never became a drag leaves
        // D at 0 and moves nothing.
        if (D > 100) PageLeft(1);
        else if (D >= 1) PageRight(0);
        else if (-D > 100) PageRight(1);
        else if (-D >= 1) PageLeft(0);
    }
    m_bDragging = 0;
    // Paging reads both points, so they are reset only after it. A later page turn by button then
    // finds no dragged distance to allow for.
    m_ptPress = POINT{ kNoPoint, kNoPoint };
    m_ptLast = POINT{ kNoPoint, kNoPoint };
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}
