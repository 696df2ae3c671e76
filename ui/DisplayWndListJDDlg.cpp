/*
 * Fills the panel with location tiles, single screens and video walls. Each adding method derives
 * the new rectangle from the previous one in m_rcNextTile, reports its right edge to UpdateEnds
 * and then places the window. Paging and dragging do not move m_rcNextTile or m_rcPage, so tiles
 * belong in a panel that stands on its first page, as ClearTiles leaves it.
 */
#include "ui/DisplayWndListJDDlg.h"
#include "app/Helpers.h"
#include "app/resource.h"
#include "model/PXDeviceRX.h"
#include "model/PXSceneInfo.h"
#include "ui/LayoutMetrics.h"
#include "ui/LocationDlg.h"
#include "ui/SingleScreenPXDlg.h"
#include "ui/TVWallPXDlg.h"
#include "ui/TvWallInfoDlg.h"

namespace {

// The wall a scene belongs to: its name up to the first '-', or the whole name.
std::string WallKey(const std::string& sceneName) { return sceneName.substr(0, sceneName.find('-')); }

}  // namespace

BOOL CDisplayWndListJDDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

SIZE CDisplayWndListJDDlg::TileSize(bool singleDisplay) const {
    const LayoutMetrics& m = *GetLayoutMetrics();
    const int a = m.m_nTileSpacing, L = m.m_nLabelHeight;
    RECT c;
    GetClientRect(&c);
    const int W = c.right - c.left, H = c.bottom - c.top;
    // Four columns and five gaps fill the width: with W 1290 and a 10, w is 310, and 4 * 310 + 5 *
    // 10 is 1290 again. The height is 16:9 plus the label. A single display too tall for the panel
    // is cut to the height, and its width follows.
    int w = (W - a) / 4 - a;
    int h = 9 * w / 16 + L;
    if (singleDisplay && 2 * a + h > H) {
        h = H - 2 * a;
        w = 16 * h / 9;
    }
    return SIZE{ w, h };
}

int CDisplayWndListJDDlg::AddLocation(const std::wstring& groupName) {
    const LayoutMetrics& m = *GetLayoutMetrics();
    const int a = m.m_nTileSpacing, S = m.m_nRowSpacing;
    const SIZE size = TileSize(false);
    const int w = size.cx, h = size.cy;
    CLocationDlg* tile = new CLocationDlg(this);
    tile->Create(IDD_TVWALL, this);
    tile->m_strGroupName = groupName;
    tile->m_bAcceptsDrop = 1;

    const int n = static_cast<int>(m_tiles.size());
    RECT& r = m_rcNextTile;
    int left, top;
    // A page holds two rows of four. The bottom is 0 only before the first tile of a layout.
    if (r.bottom == 0) {
        left = a;
        top = 2 * a;
    } else if (n % 4 != 0) {
        left = r.right + a;
        top = r.top;
    } else if (n % 8 == 4) {
        // The fifth tile of a page starts the second row, three columns back from the fourth.
        top = r.bottom + S / 2;
        left = r.left - 3 * (w + a);
    } else {
        // The ninth tile opens the next page. Twice the spacing spans the gap at the end of this
        // page and the one at the start of the next: with W 1290 and a 10, the eighth tile ends at
        // 1280 and the ninth starts at 1300.
        top = a / 2;
        left = r.right + 2 * a;
    }
    r = RECT{ left, top, left + w, top + h };

    m_tiles.push_back(tile);
    UpdateEnds(tile, tile, r.right, true);
    PlaceChild(*tile, r);
    tile->ShowWindow(SW_SHOW);
    return 1;
}

int CDisplayWndListJDDlg::AddSingleScreen(const CPXDeviceRX* receiver) {
    if (!receiver) return 1;
    const LayoutMetrics& m = *GetLayoutMetrics();
    const int a = m.m_nTileSpacing, S = m.m_nRowSpacing;
    const SIZE size = TileSize(true);
    const int w = size.cx, h = size.cy;
    CSingleScreenPXDlg* tile = new CSingleScreenPXDlg(this);
    tile->Create(IDD_TVWALL, this);
    tile->m_strRxName = receiver->m_strName;
    // The name shown falls back to the receiver's own name when it has no alias.
    tile->m_strDisplayName = Utf8ToWString(receiver->m_strAliasName.empty() ? receiver->m_strName : receiver->m_strAliasName);
    tile->m_bAcceptsDrop = receiver->m_nOnline;

    RECT client;
    GetClientRect(&client);
    const int W = client.right - client.left;
    RECT& r = m_rcNextTile;
    int left, top;
    bool nextPage = false;
    if (m_tiles.empty()) {
        m_rcPage = client;
        left = a;
        top = 2 * a;
    } else if (m_tiles.back()->m_strDisplayName.empty()) {
        // Single screens get their m_strDisplayName above, so an empty one marks another kind of
        // tile, and the screen does not join its page.
        nextPage = true;   // after a wall
    } else if (r.right + w < m_rcPage.right) {
        left = r.right + a;
        top = r.top;
    } else if (r.right + w > m_rcPage.right && r.bottom + h < m_rcPage.bottom) {
        // The row is full but another fits below. With W 1290, w 310 and a 10, the fourth tile
        // starts at 970, and 970 - 3 * 320 leads back to 10.
        top = r.bottom + S / 2;
        left = r.left - 3 * (a + w);
    } else {
        nextPage = true;
    }
    if (nextPage) {
        ::OffsetRect(&m_rcPage, W, 0);
        top = a / 2;
        left = m_rcPage.left + a;
    }
    r = RECT{ left, top, left + w, top + h };

    m_tiles.push_back(tile);
    UpdateEnds(tile, tile, r.right, false);
    PlaceChild(*tile, r);
    tile->ShowWindow(SW_SHOW);
    return 1;
}

int CDisplayWndListJDDlg::AddVideoWall(const CPXSceneInfo* scene) {
    if (!scene) return 1;
    const std::string key = WallKey(scene->m_strName);
    // All layouts of one wall share its tile: a further layout only joins the list.
    for (CTvWallInfoDlg* info : m_infoDlgs) {
        for (const CPXSceneInfo* known : info->m_layouts) {
            if (WallKey(known->m_strName) != key) continue;
            // The list keeps the pointer itself, so the scene must outlive the information panel.
            // The tile keeps the shape its first layout gave it.
            info->m_layouts.push_back(scene);
            return 1;
        }
    }

    m_nMode = 4;
    const LayoutMetrics& m = *GetLayoutMetrics();
    const float sx = m.m_fScaleX, sy = m.m_fScaleY;
    const int a = m.m_nTileSpacing;
    RECT client;
    GetClientRect(&client);
    const int W = client.right - client.left, H = client.bottom - client.top;
    // The width leaves room for the information panel, 300 scaled pixels, and two gaps. The wall
    // starts as the largest 16:9 area that fits.
    int wallW = static_cast<int>((W - 2 * a) - 300 * sx);
    int wallH = 9 * wallW / 16;
    if (2 * a + wallH > H) {
        wallH = H - 2 * a;
        wallW = 16 * wallH / 9;
    }
    const int rows = scene->m_nRows, cols = scene->m_nCols;
    // The shorter side of the grid shrinks its dimension: 2 rows by 4 columns turn 900 x 506 into
    // 900 x 253. The cast to float matters, as 2 / 4 in integers would be 0.
    if (rows > cols) wallW = static_cast<int>(static_cast<float>(cols) / rows * wallW);
    else if (rows < cols) wallH = static_cast<int>(static_cast<float>(rows) / cols * wallH);

    CTVWallPXDlg* tile = new CTVWallPXDlg(this);
    CTvWallInfoDlg* info = new CTvWallInfoDlg(tile, this);
    tile->m_pInfoDlg = info;
    info->m_layouts.push_back(scene);
    info->SetWallName(Utf8ToWString(key));
    info->Create(IDD_TVWALL_INFO, this);
    tile->Create(IDD_TVWALL, this);

    RECT& r = m_rcNextTile;
    if (m_tiles.empty()) {
        m_rcPage = client;
        r.top = (H - wallH) / 2;
        r.bottom = r.top + wallH;
        // r.left is not set here; it is still 0 from ClearTiles or from the start.
        r.right = r.left + wallW;
    } else {
        // One wall per page.
        ::OffsetRect(&m_rcPage, W, 0);
        r.left = m_rcPage.left;
        r.right = r.left + wallW;
        r.top = (H - wallH) / 2;
        r.bottom = r.top + wallH;
    }
    m_rcInfo.left = r.right + a;
    m_rcInfo.right = static_cast<int>(m_rcInfo.left + 300 * sx);
    m_rcInfo.top = r.top;
    m_rcInfo.bottom = r.bottom;

    m_infoDlgs.push_back(info);
    m_tiles.push_back(tile);
    // The information panel is passed as the last window because it reaches further right than the
    // tile.
    UpdateEnds(tile, info, m_rcInfo.right, false);

    // Tile and panel together, centred on their page.
    const int g = (r.left + W - m_rcInfo.right) / 2;
    ::OffsetRect(&r, g, 0);
    ::OffsetRect(&m_rcInfo, g, 0);
    // r.left still marked the page's left edge when the shift was worked out, so g is half the
    // spare width: (1000 + 1000 - 1900) / 2 is 50 on a second page 1000 wide.
    PlaceChild(*tile, r);
    tile->ShowWindow(SW_SHOW);
    // The information panel takes nearly the full panel height, whatever the wall's own, so the
    // top and bottom copied from the tile are replaced.
    m_rcInfo.top = static_cast<int>(client.top + 25 * sy);
    m_rcInfo.bottom = static_cast<int>(client.bottom - 25 * sx);
    PlaceChild(*info, m_rcInfo);
    info->ShowWindow(SW_SHOW);
    return 1;
}

// Appends to out without clearing it. A tile counts as visible when the centre of its place lies
// in the panel, so one dragged more than half out is left off.
void CDisplayWndListJDDlg::GetVisibleTiles(std::vector<CTVWallDlg*>& out) {
    RECT panel;
    GetWindowRect(&panel);
    for (CTVWallDlg* tile : m_tiles) {
        const RECT r = ChildScreenRect(*tile);
        const POINT centre = { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
        if (::PtInRect(&panel, centre)) out.push_back(tile);
    }
}
