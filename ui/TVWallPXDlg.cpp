/*
 * Turns the layout in m_pScene into rectangles: single cells row by row, then the merged windows
 * laid over them. Hit tests get that list reversed, while the search for the largest window reads
 * it in its natural order. In a layout switch the source shown in the old layout's largest window
 * has to be read first; once m_pScene points at the new layout, BuildCellMap picks the cells to
 * fill and ApplyCellMap sends the node one line with a source for each cell. Without a layout
 * nothing is drawn or sent and the results are empty.
 */
#include "ui/TVWallPXDlg.h"
#include "DataOP/JDNetClient.h"
#include "app/Helpers.h"
#include "framework/Gdi.h"
#include "model/PXSceneInfo.h"
#include "ui/VideoDlg.h"

namespace {

POINT Centre(const RECT& r) { return POINT{ (r.left + r.right) / 2, (r.top + r.bottom) / 2 }; }

// A closed outline through the four corners given.
void Outline(HDC dc, int left, int top, int right, int bottom) {
    const POINT pts[5] = { { left, top }, { right, top }, { right, bottom }, { left, bottom }, { left, top } };
    ::Polyline(dc, pts, 5);
}

}  // namespace

CTVWallPXDlg::CTVWallPXDlg(CWnd* pParent) : CTVWallDlg(pParent) {}

// Enter and Escape are swallowed, since a dialog's default handling takes them as OK and Cancel.
BOOL CTVWallPXDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// Appends to out without clearing it. Each rectangle is drawn in by one pixel per side, which
// leaves the grid line between neighbours free: with cells of 100 by 50, row 0, column 1 gives
// 101, 1, 199, 49.
void CTVWallPXDlg::GetCellRectsInOrder(std::vector<RECT>& out) {
    if (!m_pScene) return;
    EnsureCellSize();
    RECT c;
    GetClientRect(&c);
    const int cw = m_nCellWidth, ch = m_nCellHeight;
    for (int i = 0; i < m_pScene->m_nRows; ++i)
        for (int j = 0; j < m_pScene->m_nCols; ++j)
            out.push_back(RECT{ c.left + j * cw + 1, c.top + i * ch + 1, c.left + (j + 1) * cw - 1, c.top + (i + 1) * ch - 1 });
    // A merged window spans whole cells: with cells of 100 by 50, pos_col 1, pos_row 0 and a size
    // of 2 by 2 cells give 101, 1, 299, 99.
    for (const VideoWallConfig& w : m_pScene->m_vecWallConfig)
        out.push_back(RECT{ c.left + w.pos_col * cw + 1, c.top + w.pos_row * ch + 1,
                            c.left + (w.pos_col + w.col_count) * cw - 1, c.top + (w.pos_row + w.row_count) * ch - 1 });
}

void CTVWallPXDlg::GetCellRects(std::vector<RECT>& out) {
    // Hit tests take the first rectangle that holds a point: merged windows, the later ones
    // first, come before single cells.
    std::vector<RECT> natural;
    GetCellRectsInOrder(natural);
    // Cells A, B and merged windows M1, M2 come out as M2, M1, B, A, ahead of whatever out already
    // held.
    out.insert(out.begin(), natural.rbegin(), natural.rend());
}

void CTVWallPXDlg::DrawCells(HDC hdc) {
    if (!m_pScene) return;
    EnsureCellSize();
    RECT c;
    GetClientRect(&c);
    const int cw = m_nCellWidth, ch = m_nCellHeight;
    {
        LOGBRUSH lb = { BS_SOLID, RGB(82, 82, 82), 0 };
        CPen grid(::ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr));
        CScopedSelect usePen(hdc, grid);
        // Starts at 1 because only the borders between cells get a line: three columns of 100
        // pixels give lines at x = 100 and 200.
        for (int j = 1; j < m_pScene->m_nCols; ++j) {
            ::MoveToEx(hdc, j * cw, 0, nullptr);
            ::LineTo(hdc, j * cw, c.bottom);
        }
        for (int i = 1; i < m_pScene->m_nRows; ++i) {
            ::MoveToEx(hdc, 0, i * ch, nullptr);
            ::LineTo(hdc, c.right, i * ch);
        }
    }
    {
        CPen frame;
        frame.CreatePen(PS_SOLID, 2, RGB(83, 83, 83));
        CScopedSelect usePen(hdc, frame);
        for (const VideoWallConfig& w : m_pScene->m_vecWallConfig)
            Outline(hdc, w.pos_col * cw, w.pos_row * ch, (w.pos_col + w.col_count) * cw - 1, (w.pos_row + w.row_count) * ch);
    }
    // An empty rectangle means no selection; a layout switch resets it to that.
    if (::IsRectEmpty(&m_rcSelected)) return;
    CPen selection;
    selection.CreatePen(PS_SOLID, 2, RGB(236, 55, 64));
    CScopedSelect usePen(hdc, selection);
    // One pixel outside the stored rectangle, which undoes the inset of a cell rectangle, so the
    // frame runs along the cell's border.
    Outline(hdc, m_rcSelected.left - 1, m_rcSelected.top - 1, m_rcSelected.right + 1, m_rcSelected.bottom + 1);
}

CVideoDlg* CTVWallPXDlg::LargestWindowPreview() {
    std::vector<RECT> rects;
    GetCellRectsInOrder(rects);
    RECT largest = { 0, 0, 0, 0 };
    for (const RECT& r : rects) {
        const long long area = static_cast<long long>(r.right - r.left - 1) * (r.bottom - r.top - 1);
        // Strictly greater, so among equal rectangles the first one stays: in a layout without
        // merged windows that is the top left cell.
        if (area > static_cast<long long>(largest.right - largest.left) * (largest.bottom - largest.top)) largest = r;
    }
    for (CVideoDlg* preview : m_windows) {
        if (!preview->IsWindow()) continue;
        RECT wr;
        preview->GetWindowRect(&wr);
        // The rectangles are in client coordinates, so the preview's screen rectangle has to be
        // converted before the two are compared.
        ScreenToClient(&wr);
        if (::PtInRect(&largest, Centre(wr))) return preview;
    }
    return nullptr;
}

std::wstring CTVWallPXDlg::GetLargestWindowSource() {
    CVideoDlg* preview = LargestWindowPreview();
    return preview ? preview->GetSourceName() : std::wstring();
}

std::string CTVWallPXDlg::GetLargestWindowSourceBytes() {
    CVideoDlg* preview = LargestWindowPreview();
    return preview ? preview->GetSourceNameBytes() : std::string();
}

// The result's keys name the cells that are to show the carried source; its values are the
// receivers of those cells.
std::map<std::string, std::string> CTVWallPXDlg::BuildCellMap() {
    std::map<std::string, std::string> cells;
    if (!m_pScene) return cells;
    const std::vector<VideoWallConfig>& merged = m_pScene->m_vecWallConfig;
    // Three strips of one column and two rows each keep this true; a single window two columns
    // wide, or one strip of another height, makes it false and leaves only the largest window to
    // fill.
    bool allOneColumn = !merged.empty();
    for (const VideoWallConfig& w : merged)
        if (w.row_count != merged.front().row_count || w.col_count != merged.front().col_count || w.col_count != 1)
            allOneColumn = false;
    // Without merged windows, or with equal one-column strips, every cell counts.
    if (merged.empty() || allOneColumn) return m_pScene->m_mapRxCells;

    std::vector<RECT> rects;
    GetCellRectsInOrder(rects);
    RECT largest = { 0, 0, 0, 0 };
    long long largestArea = 0;
    for (const RECT& r : rects) {
        const long long area = static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
        if (area > largestArea) {
            largest = r;
            largestArea = area;
        }
    }
    EnsureCellSize();
    const int cw = m_nCellWidth, ch = m_nCellHeight;
    for (int i = 0; i < m_pScene->m_nRows; ++i) {
        for (int j = 0; j < m_pScene->m_nCols; ++j) {
            // A cell belongs to the largest window when its centre lies inside. With cells of 100
            // by 50 and the window 101, 1, 299, 99, the centres at x 150 and 250, y 25 and 75
            // match, so four keys result.
            const POINT centre = { (j * cw + (j + 1) * cw) / 2, (i * ch + (i + 1) * ch) / 2 };
            if (!::PtInRect(&largest, centre)) continue;
            const std::string key = CPXSceneInfo::MakeCellKey(i, j);
            auto it = m_pScene->m_mapRxCells.find(key);
            cells[key] = it == m_pScene->m_mapRxCells.end() ? "null" : it->second;
        }
    }
    return cells;
}

// Only the keys of cells are read. With one row of two cells, the first of them in cells, carried
// "cam" and "pc" stored for the second, the line ends in " cam pc;".
void CTVWallPXDlg::ApplyCellMap(const std::map<std::string, std::string>& cells, const std::string& carried) {
    if (!m_pScene) return;
    // Built from the names' own bytes, which a way through wide text would change when they
    // are not valid UTF-8. The node cuts the text into records at ';': a name holding one
    // would make records nobody meant, so such a line is not sent.
    std::string line = "scene connect " + m_pScene->m_strName;
    bool sendable = CJDNetClient::IsFieldSendable(m_pScene->m_strName, ";");
    for (int i = 0; i < m_pScene->m_nRows; ++i) {
        for (int j = 0; j < m_pScene->m_nCols; ++j) {
            const std::string key = CPXSceneInfo::MakeCellKey(i, j);
            std::string source = "null";
            if (cells.count(key)) {
                // An empty carried name leaves "null" here; the source the layout stores for this
                // cell is not used instead.
                if (!carried.empty()) source = carried;
            } else {
                auto it = m_pScene->m_mapTxCells.find(key);
                if (it != m_pScene->m_mapTxCells.end()) source = it->second;
            }
            // One unusable name blocks the whole line, but the loop goes on so that the refusal is
            // logged with the full text.
            sendable = sendable && CJDNetClient::IsFieldSendable(source, ";");
            line += " " + source;
        }
    }
    line += ";";
    if (!sendable) {
        CJDNetClient::LogRefused("a name holds a control character or ';'", line);
        return;
    }
    CJDNetClient::GetInstance()->SendCommand(line.c_str());
}
