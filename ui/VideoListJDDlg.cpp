#include "ui/VideoListJDDlg.h"
#include "app/Helpers.h"
#include "app/resource.h"
#include "ui/LayoutMetrics.h"
#include "ui/WndStatic.h"

namespace {
CWndStatic* MakeTile(CWnd* parent, const SourceRecord& record) {
    CWndStatic* tile = new CWndStatic(parent);
    tile->m_bOnline = record.bOnline;
    // The whole name the node sent: previews and switching commands name it exactly.
    tile->m_szName = Utf8ToWString(record.strName);
    tile->m_strNameBytes = record.strName;
    tile->m_strDisplayName = Utf8ToWString(record.strAlias.empty() ? record.strName : record.strAlias);
    return tile;
}
}  // namespace

void CVideoListJDDlg::PlaceTile(CWndStatic* tile, const RECT& r) {
    tile->Create(IDD_WNDSTATIC, this);
    PlaceTileWindow(tile, r);
    tile->ShowWindow(SW_SHOW);
    m_tiles.push_back(tile);
    RECT client;
    GetClientRect(&client);
    if (client.right < r.right) {
        if (m_pBtnRight && m_pBtnRight->m_hWnd) m_pBtnRight->ShowWindow(SW_SHOW);
        m_bMoreRight = 1;
    }
}

void CVideoListJDDlg::AddSourceTile(const SourceRecord& record) {
    const LayoutMetrics& m = *GetLayoutMetrics();
    // Products with the factors are formed in double precision, as the metrics' own are.
    const double sx = m.m_fScaleX, sy = m.m_fScaleY;
    m_nMargin = static_cast<int>(50 * sx);
    CWndStatic* tile = MakeTile(this, record);
    if (m_rcCursor.bottom == 0) {
        GetClientRect(&m_rcCursor);
        m_rcCursor.top = static_cast<int>(m_rcCursor.top + 5 * sy);
        m_rcCursor.bottom = m_rcCursor.top + m.m_nLabelHeight / 2 + m.m_nPreviewHeight;
        m_rcCursor.left = static_cast<int>(m_rcCursor.left + 30 * sx);
        m_rcCursor.right = m_rcCursor.left + m.m_nPreviewWidth;
        m_pFirstTile = tile;
    } else {
        // A wider gap after every seventh tile marks where a page of the row ends.
        const double gap = m_tiles.size() % 7 == 0 ? 60 * sx : 30 * sx;
        // m_tiles does not hold the new tile yet: the eighth sees 7 and gets the wide gap, the
        // ninth sees 8.
        m_rcCursor.left = static_cast<int>(m_rcCursor.right + gap);
        m_rcCursor.right = m_rcCursor.left + m.m_nPreviewWidth;
    }
    m_pLastTile = tile;
    PlaceTile(tile, m_rcCursor);
}

void CVideoListJDDlg::AddFullScreenTile(const SourceRecord& record) {
    const LayoutMetrics& lm = *GetLayoutMetrics();
    const int m = static_cast<int>(50 * static_cast<double>(lm.m_fScaleX));
    m_nMargin = m;
    RECT client;
    GetClientRect(&client);
    const int w = (client.right - 6 * m - client.left) / 5;
    const int h = (client.bottom - 5 * m - client.top) / 4;
    int tileW, tileH;
    if (h + 2 * m <= client.bottom - client.top) {
        tileW = w;
        tileH = lm.m_nLabelHeight / 2 + static_cast<int>(w * 0.5625);
    } else {
        const int picture = h - lm.m_nLabelHeight / 2;
        tileW = static_cast<int>(picture * 1.7777778);
        tileH = h;
    }
    // Centres five tiles and the four margins between them: for a client width of 1920 and m = 50,
    // tileW is 324 and x0 is (1920 - 1870 + 50) / 2 = 50.
    const int x0 = (client.right - 5 * (tileW + m) - client.left + m) / 2;

    CWndStatic* tile = MakeTile(this, record);
    if (m_rcCursor.bottom == 0) {
        m_rcPage = client;
        m_rcCursor.top = client.top + m;
        m_rcCursor.bottom = m_rcCursor.top + tileH;
        m_rcCursor.left = x0;
        m_rcCursor.right = x0 + tileW;
        m_pFirstTile = tile;
    } else {
        const int x = m_rcCursor.right + m;
        const int y = m_rcCursor.bottom + m;
        if (x + tileW < m_rcPage.right) {
            m_rcCursor.left = x;
            m_rcCursor.right = x + tileW;
        } else if (x + tileW > m_rcPage.right && y + tileH < m_rcPage.bottom) {
            // With those numbers a sixth tile would end at 2244, so it goes back four columns,
            // from 1546 to 50, and down a row.
            m_rcCursor.left -= 4 * (tileW + m);
            m_rcCursor.right = m_rcCursor.left + tileW;
            m_rcCursor.top = y;
            m_rcCursor.bottom = y + tileH;
        } else {
            // The page rectangle moves one panel width to the right and filling restarts at its
            // top left.
            const int width = client.right - client.left;
            m_rcPage.left += width;
            m_rcPage.right += width;
            m_rcCursor.top = m;
            m_rcCursor.bottom = m + tileH;
            m_rcCursor.left = m_rcPage.left + x0;
            m_rcCursor.right = m_rcCursor.left + tileW;
        }
    }
    // The first tile is also the last one so far; without it no later tile could be
    // compared with the last and the grid could never page right.
    if (!m_pLastTile || m_rcCursor.right > TileRect(m_pLastTile).right) m_pLastTile = tile;
    PlaceTile(tile, m_rcCursor);
}

void CVideoListJDDlg::StartTilePreview(const char* name, const char* url) {
    if (!name) return;
    // Two transmitters may bear one true name: each start is for the tiles not playing yet,
    // so a tile already playing keeps its own stream (a player is started only when
    // stopped), and an offline tile has nothing to play.
    for (CWndStatic* tile : m_tiles) {
        if (tile->GetNameBytes() != name || !tile->m_bOnline || tile->m_player.AreThreadsRunning()) continue;
        tile->m_player.Start(url, tile->m_hWnd);
    }
}
