#include "ui/TVInfoStatic.h"
#include "DataOP/Messages.h"
#include "app/Helpers.h"
#include "app/PexoraApp.h"
#include "framework/Gdi.h"
#include "model/PXSceneInfo.h"
#include "ui/TVWallPXDlg.h"
#include "ui/TvWallInfoDlg.h"
#include <algorithm>
#include <cmath>

namespace {

// As m_ptPress.x this means that no press is being tracked, and OnMouseMove then does not scroll.
const LONG kNoPoint = 0x7FFFFFFF;

DWORD SystemTicks() { return ::GetTickCount(); }
CTVInfoStatic::TickSource g_ticks = &SystemTicks;

// The layout part of a scene name: after its first '-', or the whole name.
std::wstring LayoutPart(const std::string& name) {
    // "Wall-2x2" gives "2x2", and "A-B-C" gives "B-C".
    const size_t dash = name.find('-');
    return Utf8ToWString(dash == std::string::npos ? name : name.substr(dash + 1));
}

}  // namespace

BEGIN_MESSAGE_MAP(CTVInfoStatic, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CTVInfoStatic::CTVInfoStatic(int kind) : m_nKind(kind) {}

void CTVInfoStatic::SetTickSource(TickSource source) { g_ticks = source ? source : &SystemTicks; }

CTvWallInfoDlg* CTVInfoStatic::Panel() const { return dynamic_cast<CTvWallInfoDlg*>(GetParent()); }

int CTVInfoStatic::EntryCount() const {
    CTvWallInfoDlg* panel = Panel();
    if (!panel) return 0;
    if (m_nKind == 0) return static_cast<int>(panel->m_layouts.size());
    return panel->m_pWallTile ? static_cast<int>(panel->m_pWallTile->m_targetRxAlias.size()) : 0;
}

void CTVInfoStatic::SetParamText(const std::wstring& value) {
    CTvWallInfoDlg* panel = Panel();
    if (!panel) return;
    const bool none = value.empty() || value == L"null";
    if (none) {
        m_nSelected = 0;
        panel->PostMessage(WM_WALL_CELL_CLICKED, 0, 0);
    }
    bool named = false;
    for (size_t i = 0; i < panel->m_layouts.size(); ++i) {
        if (LayoutPart(panel->m_layouts[i]->m_strName) != value) continue;
        m_nSelected = static_cast<int>(i);
        panel->PostMessage(WM_WALL_CELL_CLICKED, i, 0);
        named = true;
    }
    // A layout the wall does not have leaves it like no value does: on its first layout,
    // not without cells (which would draw nothing and take no drop).
    if (!none && !named && !panel->m_layouts.empty()) {
        m_nSelected = 0;
        panel->PostMessage(WM_WALL_CELL_CLICKED, 0, 0);
    }
    Invalidate(FALSE);
}

void CTVInfoStatic::OnPaint() {
    CPaintDC paint(m_hWnd);
    RECT c;
    GetClientRect(&c);
    const int W = c.right - c.left, H = c.bottom - c.top;
    if (W <= 0 || H <= 0) return;
    // Drawn off screen and copied in one piece, so scrolling does not flicker.
    CDC mem;
    mem.CreateCompatibleDC(paint);
    CBitmap picture;
    picture.CreateCompatibleBitmap(paint, W, H);
    CScopedSelect usePicture(mem, picture);
    const RECT all = { 0, 0, W, H };
    mem.FillSolidRect(all, RGB(21, 21, 21));
    CFont font;
    font.CreateFont(20, 0, 0, 0, 3, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    CScopedSelect useFont(mem, font);
    mem.SetTextColor(RGB(150, 150, 150));
    mem.SetBkMode(TRANSPARENT);

    CTvWallInfoDlg* panel = Panel();
    if (m_nKind == 0) {
        m_rows.clear();
        const size_t n = panel ? panel->m_layouts.size() : 0;
        int top = m_nScroll;
        // A row starts 31 pixels below the one before; with m_nScroll at -31 row 1 is at the top.
        for (size_t i = 0; i < n; ++i, top += kRowHeight + kRowGap) m_rows.push_back(RECT{ 0, top, W, top + kRowHeight });
        for (size_t i = 0; i < n; ++i) {
            RECT row = m_rows[i];
            if (static_cast<int>(i) == m_nSelected) mem.FillSolidRect(row, RGB(60, 60, 60));
            ::OffsetRect(&row, 0, 5);
            mem.DrawText(LayoutPart(panel->m_layouts[i]->m_strName), &row, DT_CENTER | DT_VCENTER);
        }
    } else if (panel && panel->m_pWallTile) {
        int top = m_nScroll;
        for (const std::wstring& alias : panel->m_pWallTile->m_targetRxAlias) {
            RECT row = { 0, top, W, top + kRowHeight };
            mem.DrawText(alias, &row, DT_CENTER);
            top += kRowHeight + kRowGap;
        }
    }
    ::BitBlt(paint, 0, 0, W, H, mem, 0, 0, SRCCOPY);
}

void CTVInfoStatic::OnLButtonDown(UINT, POINT pt) { m_ptPress = pt; }

void CTVInfoStatic::OnMouseMove(UINT flags, POINT pt) {
    if (m_nContentHeight == 0) m_nContentHeight = EntryCount() * (kRowHeight + kRowGap);
    if (!(flags & MK_LBUTTON) || m_ptPress.x == kNoPoint) return;
    if (!m_bDragging) {
        const double dx = pt.x - m_ptPress.x, dy = pt.y - m_ptPress.y;
        if (std::sqrt(dx * dx + dy * dy) <= 2.0) return;
        m_bDragging = 1;
    }
    if (m_nContentHeight == 0) return;
    ::SetCapture(m_hWnd);
    RECT c;
    GetClientRect(&c);
    const int y0 = m_ptPress.y;
    if (pt.y > y0) {
        // Down only as far as the first row's place: the list never scrolls past its top.
        if (m_nScroll < 0) m_nScroll = std::min(0, m_nScroll + static_cast<int>(pt.y - y0));
    } else if ((c.bottom - c.top) - m_nScroll <= m_nContentHeight) {
        m_nScroll += pt.y - y0;
    }
    m_ptPress = pt;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CTVInfoStatic::OnLButtonUp(UINT, POINT pt) {
    if (!m_bDragging) {
        const DWORD now = g_ticks();
        // Unsigned subtraction stays right when the tick count wraps round to 0.
        if (now - m_dwLastClick > kClickGateMs || theApp.m_bCellClickReady) {
            CTvWallInfoDlg* panel = Panel();
            // m_rows is filled only for kind 0, so a click on the receiver list selects nothing.
            for (size_t i = 0; i < m_rows.size(); ++i) {
                if (!::PtInRect(&m_rows[i], pt)) continue;
                m_nSelected = static_cast<int>(i);
                Invalidate(FALSE);   // the row selected before loses its highlight
                if (panel) panel->PostMessage(WM_WALL_CELL_CLICKED, i, 1);
            }
            m_dwLastClick = now;
        }
    }
    m_bDragging = 0;
    m_ptPress = POINT{ kNoPoint, kNoPoint };
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}
