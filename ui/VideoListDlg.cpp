/*
 * Keeps a row of source tiles that is dragged sideways and turned page by page. Each tile has a
 * recorded place in m_places, which may differ from where its window is; moves are calculated from
 * the place. While the mouse drags, the tiles follow by the distance between m_ptPress and
 * m_ptLast, and on release PageLeft or PageRight either completes a full panel width or takes that
 * distance back. The panel owns its tiles and deletes them after their players have stopped, at
 * the latest when its window is destroyed.
 */
#include "ui/VideoListDlg.h"
#include "app/resource.h"
#include "preview/StreamPlayer.h"
#include "ui/WndStatic.h"
#include <cmath>
#include <vector>

namespace {
// Marks a point as unset; mouse moves are ignored while m_ptLast.x holds it.
const LONG kNoPoint = 0x7FFFFFFF;
const COLORREF kListColour = RGB(209, 211, 212);

void ShowButton(CWnd* button, int show) {
    if (button && button->m_hWnd) button->ShowWindow(show);
}

// The strip of the panel a tile leaves uncovered when it moves sideways by dx.
RECT UncoveredStrip(const RECT& old, int dx) {
    // For a tile from x 100 to 200, dx = 30 uncovers 100 to 130 and dx = -30 uncovers 170 to 200.
    RECT strip = old;
    if (dx > 0) strip.right = old.left + dx;
    else strip.left = old.right + dx;
    return strip;
}
}  // namespace

VideoListDlg::VideoListDlg() : CDialog(IDD_VIDEOLIST) {}
VideoListDlg::~VideoListDlg() = default;

BEGIN_MESSAGE_MAP(VideoListDlg, CDialog)
    ON_WM_DESTROY()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_HELPINFO()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

BOOL VideoListDlg::PreTranslateMessage(MSG* pMsg) {
    // Enter and Escape would end a dialog; a panel inside the main window keeps running.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// The buttons are only borrowed; either may be null or have no window yet, which ShowButton
// checks.
void VideoListDlg::SetPagingButtons(CWnd* left, CWnd* right) { m_pBtnLeft = left; m_pBtnRight = right; }

// Resets the paging and drag state only: the tiles and their recorded places stay.
void VideoListDlg::ResetLayout() {
    m_rcPage = RECT{ 0, 0, 0, 0 };
    m_rcCursor = RECT{ 0, 0, 0, 0 };
    m_bDragging = 0;
    m_pFirstTile = nullptr;
    m_pLastTile = nullptr;
    m_bMoreRight = 0;
    m_bMoreLeft = 0;
    // "No press", not (0, 0): a button pressed elsewhere and moved in must not start a
    // drag from the corner.
    m_ptPress = POINT{ kNoPoint, kNoPoint };
    m_ptLast = POINT{ kNoPoint, kNoPoint };
}

RECT VideoListDlg::TileRect(CWndStatic* tile) const {
    RECT r;
    // The recorded place comes first because the window of a far-away tile does not stand at it.
    if (m_places.Find(tile, &r)) return r;
    tile->GetWindowRect(&r);
    ScreenToClient(&r);
    return r;
}

RECT VideoListDlg::TileScreenRect(CWndStatic* tile) const {
    RECT r = TileRect(tile);
    POINT origin = { 0, 0 };
    ClientToScreen(&origin);
    ::OffsetRect(&r, origin.x, origin.y);
    return r;
}

// The true place is recorded, while the window goes where CPagedPlaces::Shown puts it; later moves
// start from the record.
void VideoListDlg::PlaceTileWindow(CWndStatic* tile, const RECT& place) {
    m_places.Set(tile, place);
    tile->MoveWindow(CPagedPlaces::Shown(place), TRUE);
}

// Shifts every place by dx, then moves the windows in one batch. With a region given, the
// uncovered strips are added to it and the caller repaints; with null they are invalidated here.
void VideoListDlg::MoveTiles(int dx, HRGN uncovered) {
    if (m_tiles.empty() || dx == 0) return;
    std::vector<RECT> strips;
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(m_tiles.size()));
    for (CWndStatic* tile : m_tiles) {
        RECT place = TileRect(tile);
        ::OffsetRect(&place, dx, 0);
        m_places.Set(tile, place);
        // Tiles too far away to be put at their places wait where they are.
        RECT before;
        tile->GetWindowRect(&before);
        ScreenToClient(&before);
        const RECT after = CPagedPlaces::Shown(place);
        // A window that does not move uncovers nothing, so it needs neither a strip nor an entry
        // in the batch.
        if (::EqualRect(&before, &after)) continue;
        // Uses the window's own shift, which can differ from dx when the tile comes from or goes
        // to a waiting position.
        strips.push_back(UncoveredStrip(before, after.left - before.left));
        // DeferWindowPos returns null on failure, and the batch must not be used after that.
        if (batch)
            batch = ::DeferWindowPos(batch, tile->m_hWnd, HWND_BOTTOM, after.left, after.top, 0, 0,
                                     SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    if (batch) ::EndDeferWindowPos(batch);
    if (uncovered) {
        for (const RECT& s : strips) {
            CRgn part;
            part.CreateRectRgnIndirect(s);
            ::CombineRgn(uncovered, uncovered, part, RGN_OR);
        }
    } else {
        for (const RECT& s : strips) InvalidateRect(&s, TRUE);
    }
}

// Moves the tiles right by a. A page turn adds what the drag has left of a panel width; otherwise
// a is the drag distance negated, which puts the tiles back.
void VideoListDlg::PageLeft(int animate) {
    if (!m_pFirstTile) {
        ShowButton(m_pBtnLeft, SW_HIDE);
        return;
    }
    int a;
    if (animate == 1 && m_bMoreLeft == 1) {
        RECT panel;
        GetWindowRect(&panel);
        const RECT first = TileScreenRect(m_pFirstTile);
        // With a panel 800 wide, a press at 100 and a release at 250, the tiles have already moved
        // 150, so a is 650. Without a press both points are equal and a is the full width.
        a = (panel.right - panel.left) + m_ptPress.x - m_ptLast.x;
        // The first tile would land to the right of the panel's left edge, so nothing is left to
        // show on that side.
        if (panel.left < first.left + a) {
            ShowButton(m_pBtnLeft, SW_HIDE);
            m_bMoreLeft = 0;
        }
        ShowButton(m_pBtnRight, SW_SHOW);
        m_bMoreRight = 1;
    } else {
        a = m_ptPress.x - m_ptLast.x;
    }
    MoveTiles(a, nullptr);
    UpdateWindow();
}

// Mirrors PageLeft: a counts leftwards here, so MoveTiles gets -a.
void VideoListDlg::PageRight(int animate) {
    if (!m_pLastTile) {
        ShowButton(m_pBtnRight, SW_HIDE);
        return;
    }
    int a;
    if (animate == 1 && m_bMoreRight == 1) {
        RECT panel;
        GetWindowRect(&panel);
        const RECT last = TileScreenRect(m_pLastTile);
        a = (panel.right - panel.left) + m_ptLast.x - m_ptPress.x;
        // With a at 650, a last tile ending at 1400 would end at 750; in a panel whose right edge
        // is at 800 this is the last page.
        if (last.right - a < panel.right) {
            ShowButton(m_pBtnRight, SW_HIDE);
            m_bMoreRight = 0;
        }
        ShowButton(m_pBtnLeft, SW_SHOW);
        m_bMoreLeft = 1;
    } else {
        a = m_ptLast.x - m_ptPress.x;
    }
    MoveTiles(-a, nullptr);
    UpdateWindow();
}

void VideoListDlg::StopAllPreviews() { StopAllPreviewsOf({ this }); }

void VideoListDlg::StopAllPreviewsOf(std::initializer_list<VideoListDlg*> lists) {
    // Every player is told to stop before any is waited for, so the tiles' threads end
    // side by side and the window freezes for one player's stop, not one per tile.
    std::vector<CStreamPlayer*> players;
    for (VideoListDlg* list : lists) {
        if (!list) continue;
        list->m_rcCursor = RECT{ 0, 0, 0, 0 };
        list->m_bMoreRight = 0;
        // These point at tiles deleted below, so they must not outlive them.
        list->m_pFirstTile = nullptr;
        list->m_pLastTile = nullptr;
        for (CWndStatic* tile : list->m_tiles) players.push_back(&tile->m_player);
    }
    // The players are members of the tiles, so no tile may be deleted before this returns.
    CStreamPlayer::StopAll(players.data(), players.size());
    for (VideoListDlg* list : lists) {
        if (!list) continue;
        // The places are looked up by tile pointer and would otherwise refer to deleted tiles.
        list->m_places.Clear();
        while (!list->m_tiles.empty()) {
            CWndStatic* tile = list->m_tiles.front();
            tile->DestroyWindow();
            delete tile;
            list->m_tiles.pop_front();
        }
    }
}

BOOL VideoListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pBkBrush.CreateSolidBrush(kListColour);
    return TRUE;
}

void VideoListDlg::OnDestroy() {
    // WM_DESTROY reaches a parent before its children are destroyed, so the tiles' windows still
    // exist here.
    StopAllPreviews();
    Default();
}

void VideoListDlg::OnLButtonDown(UINT, POINT pt) {
    // Both points start equal, so a plain click gives a distance of 0 on release and turns no
    // page.
    m_ptPress = pt;
    m_ptLast = pt;
    Default();
}

void VideoListDlg::OnMouseMove(UINT flags, POINT pt) {
    if ((flags & MK_LBUTTON) && m_ptLast.x != kNoPoint) {
        if (!m_bDragging) {
            const double dx = pt.x - m_ptLast.x, dy = pt.y - m_ptLast.y;
            // Until a drag starts m_ptLast is still the press point. A move of (2, 0) is not
            // enough, while (2, 1), about 2.24 pixels, starts the drag.
            if (std::sqrt(dx * dx + dy * dy) > 2) m_bDragging = 1;
        }
        // The capture keeps the moves and the release coming when the mouse leaves the panel.
        // Without tiles m_ptLast stays at the press, so the release does nothing.
        if (m_bDragging && !m_tiles.empty()) {
            ::SetCapture(m_hWnd);
            CRgn uncovered;
            uncovered.CreateRectRgn(0, 0, 0, 0);
            MoveTiles(pt.x - m_ptLast.x, uncovered);
            // The strips are repainted together and at once, so no trail of old pictures stays
            // behind the moving tiles.
            RedrawWindow(nullptr, uncovered, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            m_ptLast = pt;
        }
    }
    Default();
}

void VideoListDlg::OnLButtonUp(UINT, POINT) {
    // This is how far the tiles have moved with the mouse. A short drag to the right goes back
    // through PageRight(0), which moves left, and a short one to the left through PageLeft(0).
    const int d = m_ptLast.x - m_ptPress.x;
    // Any drag that is not a page turn springs back, also one released a pixel away (the
    // drag started further out).
    if (d > kPageDragPixels) PageLeft(1);
    else if (d >= 1) PageRight(0);
    else if (-d > kPageDragPixels) PageRight(1);
    else if (-d >= 1) PageLeft(0);
    m_bDragging = 0;
    // Cleared only after the paging calls, which read both points.
    m_ptPress = POINT{ kNoPoint, kNoPoint };
    m_ptLast = POINT{ kNoPoint, kNoPoint };
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    Default();
}

HBRUSH VideoListDlg::OnCtlColor(HDC, HWND, UINT nCtlColor) {
    // The brush is a member because Windows goes on using it after this handler returns.
    if (nCtlColor == CTLCOLOR_DLG) return m_pBkBrush;
    return reinterpret_cast<HBRUSH>(Default());
}
