#include "ui/TVWallDlg.h"
#include "DataOP/BXFrame.h"
#include "DataOP/BXNetClient.h"
#include "DataOP/JDNetClient.h"
#include "DataOP/Messages.h"
#include "DataOP/Rx.h"
#include "DataOP/RuntimeStore.h"
#include "app/Helpers.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "model/JsonDataManager.h"
#include "ui/TileSkin.h"
#include "ui/VideoDlg.h"
#include "ui/WndStatic.h"
#include <algorithm>
#include <cmath>

namespace {

const LONG kNoPoint = 0x7FFFFFFF;

// Row and column of a cell key, read from its first and last character as the node's
// single-digit keys allow; false for a key that does not start and end with a digit.
bool KeyDigits(const std::string& key, int& row, int& col) {
    // "2-3" gives row 2 and column 3, and a single "5" gives 5 for both. The outputs are left
    // alone on failure.
    if (key.empty() || key[0] < '0' || key[0] > '9' || key.back() < '0' || key.back() > '9') return false;
    row = key[0] - '0';
    col = key.back() - '0';
    return true;
}

POINT Centre(const RECT& r) { return POINT{ (r.left + r.right) / 2, (r.top + r.bottom) / 2 }; }

// The overlay list names a preview's source by its drag float's source tile.
std::string PreviewSourceName(CWnd* window) {
    CVideoDlg* preview = dynamic_cast<CVideoDlg*>(window);
    return preview ? preview->GetSourceNameBytes() : std::string();
}

}  // namespace

BEGIN_MESSAGE_MAP(CTVWallDlg, CDialog)
    ON_WM_PAINT()
    ON_MESSAGE(WM_REMOVE_WALL_WINDOW, OnRemoveWallWindow)
    ON_MESSAGE(WM_WALL_REDRAW, OnWallRedraw)
    ON_MESSAGE(WM_WALL_IGNORED, OnWallIgnored)
    ON_MESSAGE(WM_TILE_DROPPED, OnTileDropped)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_HELPINFO()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CTVWallDlg::CTVWallDlg(CWnd* pParent) : CDialog(IDD_TVWALL, pParent) { CRx::SetSourceNameFn(&PreviewSourceName); }

CTVWallDlg::~CTVWallDlg() {
    ClearRxList();
    // The lists are already empty if OnDestroy ran; otherwise the previews are deleted here.
    DeleteAllPreviews();
}

void CTVWallDlg::DeleteAllPreviews() {
    RemoveAllWindows();
    // Previews whose removal was still queued: their message will find no tile.
    for (CVideoDlg* p : m_removing) DeletePreview(p);
    m_removing.clear();
}

void CTVWallDlg::OnDestroy() {
    // WM_DESTROY reaches a parent before its child windows go, so the previews still have handles
    // to take off their players.
    DeleteAllPreviews();
    Default();
}

BOOL CTVWallDlg::PreTranslateMessage(MSG* pMsg) { return CDialog::PreTranslateMessage(pMsg); }

BOOL CTVWallDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Keeps the tile's own painting out of the areas its child previews cover.
    ModifyStyle(0, WS_CLIPCHILDREN);
    return TRUE;
}

// ---- cells --------------------------------------------------------------------------

void CTVWallDlg::EnsureCellSize() {
    if (!m_pScene || m_pScene->m_nRows <= 0 || m_pScene->m_nCols <= 0) return;
    RECT c;
    GetClientRect(&c);
    const SIZE client = { c.right - c.left, c.bottom - c.top };
    // The sizes are kept until the scene pointer or the client size changes.
    if (m_nCellWidth != 0 && m_nCellHeight != 0 && m_pSizedScene == m_pScene && client.cx == m_sizedClient.cx &&
        client.cy == m_sizedClient.cy)
        return;
    m_nCellWidth = client.cx / m_pScene->m_nCols;
    m_nCellHeight = client.cy / m_pScene->m_nRows;
    m_pSizedScene = m_pScene;
    m_sizedClient = client;
}

void CTVWallDlg::GetCellRects(std::vector<RECT>& out) {
    RECT c;
    GetClientRect(&c);
    // At least one row and column, so a tile with no grid set gives one cell over the whole client
    // and nothing is divided by zero.
    const int rows = std::max(1, m_nRows), cols = std::max(1, m_nCols);
    const int cw = (c.right - c.left) / cols, ch = (c.bottom - c.top) / rows;
    // Neighbours are one pixel apart: 100 wide with 2 columns gives 0 to 50 and 51 to 101. The
    // rectangles are added to out, which is not cleared.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            out.push_back(RECT{ c.left + j * (cw + 1), c.top + i * (ch + 1), c.left + (j + 1) * cw + j,
                                c.top + (i + 1) * ch + i });
}

RECT CTVWallDlg::CellRectFromKey(const std::string& key) {
    EnsureCellSize();
    int i = 0, j = 0;
    // An unreadable key gives an empty rectangle. With cells of 100 by 50, "1-2" gives 200, 50,
    // 300, 100.
    if (!KeyDigits(key, i, j)) return RECT{ 0, 0, 0, 0 };
    const int cw = m_nCellWidth, ch = m_nCellHeight;
    return RECT{ j * cw, i * ch, (j + 1) * cw, (i + 1) * ch };
}

void CTVWallDlg::RefreshCellNames(const RECT& rect) {
    if (!m_pScene) return;
    EnsureCellSize();
    m_targetRx.clear();
    m_targetRxAlias.clear();
    m_targetRxBytes.clear();
    CJsonDataManager* store = CJsonDataManager::GetInstance();
    const int cw = m_nCellWidth, ch = m_nCellHeight;
    for (const auto& cell : m_pScene->m_mapRxCells) {
        int i = 0, j = 0;
        if (!KeyDigits(cell.first, i, j)) continue;
        const POINT centre = { cw * (j + 1) - cw / 2, ch * (i + 1) - ch / 2 };
        if (!::PtInRect(&rect, centre)) continue;
        m_targetRx.push_back(Utf8ToWString(cell.second));
        m_targetRxBytes.push_back(cell.second);
        m_targetRxAlias.push_back(Utf8ToWString(store->GetAliasName(cell.second.c_str())));
    }
}

std::string CTVWallDlg::TargetRxBytes(size_t i) const {
    if (i >= m_targetRx.size()) return std::string();
    if (i < m_targetRxBytes.size() && Utf8ToWString(m_targetRxBytes[i]) == m_targetRx[i]) return m_targetRxBytes[i];
    return WStringToUtf8(m_targetRx[i]);
}

void CTVWallDlg::SelectCellAt(int screenX, int screenY) {
    POINT pt = { screenX, screenY };
    ScreenToClient(&pt);
    std::vector<RECT> cells;
    GetCellRects(cells);
    if (cells.empty()) return;
    for (const RECT& cell : cells) {
        if (!::PtInRect(&cell, pt)) continue;
        RECT old = m_rcSelected;
        m_rcSelected = cell;
        ::InflateRect(&old, 5, 5);
        InvalidateRect(&old);
        RECT now = m_rcSelected;
        ::InflateRect(&now, 5, 5);
        InvalidateRect(&now);
        break;
    }
    // A point outside the cells keeps the old selection, and the names are read again for it.
    RefreshCellNames(m_rcSelected);
}

void CTVWallDlg::OnCellPress(int, int) {}
void CTVWallDlg::OnCellDoubleClick(int, int) {}

// ---- drops --------------------------------------------------------------------------

int CTVWallDlg::HitTestCell(const RECT& screenRect) {
    if (!m_pScene) return m_bAcceptsDrop;
    EnsureCellSize();
    RECT r = screenRect;
    ScreenToClient(&r);
    const POINT centre = Centre(r);
    CJsonDataManager* store = CJsonDataManager::GetInstance();
    const int cw = m_nCellWidth, ch = m_nCellHeight;
    for (const auto& cell : m_pScene->m_mapRxCells) {
        int i = 0, j = 0;
        if (!KeyDigits(cell.first, i, j)) continue;
        const RECT area = { j * cw, i * ch, (j + 1) * cw, (i + 1) * ch };
        if (!::PtInRect(&area, centre)) continue;
        CPXDeviceRX rx;
        // An unknown receiver refuses the drop at once; an offline one lets the search go on, and
        // it ends in 0 unless another key covers the same spot with a receiver that is online.
        if (!store->FindRx(cell.second.c_str(), rx)) return 0;
        if (rx.m_nOnline) return 1;
    }
    return 0;
}

void CTVWallDlg::DeletePreview(CVideoDlg* preview) {
    if (!preview) return;
    // The player must let go of the window before it is destroyed. The caller takes the pointer
    // out of m_windows or m_removing, as this method does not.
    if (preview->m_pSourceTile && preview->m_hWnd) preview->m_pSourceTile->m_player.RemoveRenderWindow(preview->m_hWnd);
    if (preview->m_hWnd) preview->DestroyWindow();
    delete preview;
}

// Callers must not use the preview after this, since a failed post deletes it at once. It leaves
// m_windows here, so a loop over that list must stop after the call.
void CTVWallDlg::QueueRemoval(CVideoDlg* preview) {
    m_windows.remove(preview);
    // It stops showing at once: no picture is drawn into it while its message waits.
    if (preview->m_pSourceTile && preview->m_hWnd) preview->m_pSourceTile->m_player.RemoveRenderWindow(preview->m_hWnd);
    if (preview->IsWindow()) preview->ShowWindow(SW_HIDE);
    // OnRemoveWallWindow accepts only pointers found in this list, so a preview missing from it
    // would not be deleted.
    m_removing.push_back(preview);
    if (!PostMessage(WM_REMOVE_WALL_WINDOW, reinterpret_cast<WPARAM>(preview), 0)) {
        m_removing.remove(preview);
        DeletePreview(preview);
    }
}

void CTVWallDlg::DropWindow(CVideoDlg* preview, const RECT& screenRect) {
    if (!preview) return;
    std::vector<RECT> cells;
    GetCellRects(cells);
    RECT r = screenRect;
    ScreenToClient(&r);
    const POINT centre = Centre(r);
    auto hit = std::find_if(cells.begin(), cells.end(), [&](const RECT& c) { return ::PtInRect(&c, centre) != FALSE; });
    // The tile owns the preview from the call on, so one dropped outside the cells is deleted, not
    // handed back.
    if (hit == cells.end()) {
        DeletePreview(preview);
        return;
    }
    const RECT cell = *hit;

    // SetParent does not change these styles itself, so the popup is made a child first;
    // MoveWindow below then takes client coordinates.
    preview->ModifyStyle(WS_POPUP, WS_CHILD);
    ::SetParent(preview->m_hWnd, m_hWnd);
    if (preview->m_pSourceTile) preview->m_pSourceTile->m_player.SetRenderScene(m_pScene, preview->m_hWnd);
    m_windows.push_back(preview);

    RefreshCellNames(cell);

    // A newer drop takes the cell from the preview that held it.
    const POINT cellCentre = Centre(cell);
    for (CVideoDlg* other : m_windows) {
        if (other == preview || !other->IsWindow()) continue;
        RECT wr;
        other->GetWindowRect(&wr);
        ScreenToClient(&wr);
        if (::PtInRect(&wr, cellCentre)) {
            QueueRemoval(other);
            // The loop must end here: QueueRemoval has erased the element it stands on. So one
            // drop pushes out at most one preview.
            break;
        }
    }

    if (preview->IsWindow()) {
        preview->MoveWindow(cell, FALSE);
        preview->ShowWindow(SW_SHOW);
        if (!m_pScene) Invalidate(TRUE);
    }
}

void CTVWallDlg::PlaceWindow(CVideoDlg* preview, int screenX, int screenY) {
    if (screenX == kNoPoint || !preview) return;
    RECT wr;
    preview->GetWindowRect(&wr);
    ScreenToClient(&wr);
    POINT pt = { screenX, screenY };
    ScreenToClient(&pt);
    std::vector<RECT> cells;
    GetCellRects(cells);
    for (const RECT& cell : cells) {
        if (!::PtInRect(&cell, pt)) continue;
        // The preview snaps back into its cell only if the given point and its own centre are in
        // the same one; otherwise the receivers are disconnected and a listed preview is removed.
        if (::PtInRect(&cell, Centre(wr))) {
            preview->MoveWindow(cell, TRUE);
            return;
        }
        break;
    }
    SendDisconnect();
    if (std::find(m_windows.begin(), m_windows.end(), preview) != m_windows.end()) QueueRemoval(preview);
}

void CTVWallDlg::SendDisconnect() {
    std::string text = "NULL ";
    if (!m_strRxName.empty()) {
        text += m_strRxName;
    } else {
        for (size_t i = 0; i < m_targetRx.size(); ++i) text += TargetRxBytes(i) + " ";
    }
    CJDNetClient::GetInstance()->SendMatrixSet(text.c_str());
}

bool CTVWallDlg::ReleasePreview(CVideoDlg* preview) {
    const bool dropped = std::find(m_windows.begin(), m_windows.end(), preview) != m_windows.end();
    const bool waiting = std::find(m_removing.begin(), m_removing.end(), preview) != m_removing.end();
    if (!dropped && !waiting) return false;
    m_windows.remove(preview);
    // Its removal message, should it still come, finds it no longer queued.
    m_removing.remove(preview);
    DeletePreview(preview);
    if (IsWindow()) Invalidate(TRUE);
    return true;
}

void CTVWallDlg::RemoveAllWindows() {
    for (CVideoDlg* p : m_windows) DeletePreview(p);
    m_windows.clear();
}

LRESULT CTVWallDlg::OnRemoveWallWindow(WPARAM wParam, LPARAM) {
    CVideoDlg* preview = reinterpret_cast<CVideoDlg*>(wParam);
    // Only a preview this tile queued is touched: any other pointer may be long deleted.
    auto it = std::find(m_removing.begin(), m_removing.end(), preview);
    if (it == m_removing.end()) return -1;
    m_removing.erase(it);
    if (!preview->IsWindow()) {
        DeletePreview(preview);
        return -1;
    }
    RECT where;
    // Read before the deletion, since the place to repaint is unknown once the window is gone.
    preview->GetWindowRect(&where);
    ScreenToClient(&where);
    m_windows.remove(preview);
    DeletePreview(preview);
    if (m_pScene) InvalidateRect(&where, TRUE);
    else Invalidate(TRUE);
    ::SetFocus(m_hWnd);
    return 0;
}

LRESULT CTVWallDlg::OnWallRedraw(WPARAM, LPARAM) {
    Invalidate(TRUE);
    return 0;
}

LRESULT CTVWallDlg::OnTileDropped(WPARAM, LPARAM lParam) {
    // Screen points left or above the primary screen are negative: unpack them signed.
    SelectCellAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    return 0;
}

// ---- input and painting -------------------------------------------------------------

void CTVWallDlg::OnLButtonDown(UINT, POINT pt) {
    OnCellPress(pt.x, pt.y);
    Default();
}

void CTVWallDlg::OnLButtonDblClk(UINT, POINT pt) {
    OnCellDoubleClick(pt.x, pt.y);
    Default();
}

void CTVWallDlg::OnLButtonUp(UINT, POINT pt) {
    ClientToScreen(&pt);
    SelectCellAt(pt.x, pt.y);
    Default();
}

void CTVWallDlg::OnPaint() {
    {
        // The inner block ends the paint before Default runs, so the default handler finds the
        // window already validated.
        CPaintDC dc(m_hWnd);
        DrawBackground(dc);
        DrawCells(dc);
        DrawCaption(dc);
    }
    Default();
}

void CTVWallDlg::DrawCaption(HDC) {}

void CTVWallDlg::DrawBackground(HDC hdc) {
    static CImage s_wall;
    if (!LoadTileSkin(s_wall, "tvwall.png", false)) return;
    RECT c;
    GetClientRect(&c);
    // 50 pixels of the picture fall outside the tile on every side.
    const RECT dst = { c.left - 50, c.top - 50, c.left - 50 + (c.right - c.left) + 100,
                       c.top - 50 + (c.bottom - c.top) + 100 };
    s_wall.StretchBlt(hdc, dst);
}

// ---- receiver overlays and the layout request ----------------------------------------

void CTVWallDlg::CreateRxList(const std::vector<WallRxRecord>& records) {
    for (const WallRxRecord& r : records) {
        // A record is for this tile only if the number and both texts match.
        if (r.wallNumber != m_wallNumbers[0] || r.wallText2 != m_szWallText2 || r.wallText1 != m_szWallText1) continue;
        CreateRx(r.row, r.col, r.id, r.name.c_str(), r.wallNumber);
    }
}

void CTVWallDlg::CreateRx(int row, int col, int id, const wchar_t* name, int wallNumber) {
    const BXDeviceRecord* device = CRuntimeStore::GetInstance()->FindDevice(name ? name : L"", id);
    // Without the device record there is nothing to tell the receiver about.
    if (!device) return;
    CRx* rx = new CRx(WStringToUtf8(device->receiverText).c_str(), device, wallNumber, row, col);
    RECT c;
    GetClientRect(&c);
    const double W = c.right - c.left, H = c.bottom - c.top;
    // The counts are square-rooted: 16 with W 800 makes 4 columns of 200, and column 3 starts at
    // 600.
    const double colSide = std::sqrt(static_cast<double>(m_nOverlayColCount));
    const double rowSide = std::sqrt(static_cast<double>(m_nOverlayRowCount));
    const int x = c.left + static_cast<int>(W / colSide * col);
    const int y = c.top + static_cast<int>(H / rowSide * row);
    rx->SetArea(static_cast<float>(x), static_cast<float>(y), static_cast<float>(static_cast<int>(W / colSide)),
                static_cast<float>(static_cast<int>(H / rowSide)));
    m_rxList.push_back(rx);
}

void CTVWallDlg::UpdateRxOverlay(CRx* rx, CWnd* window) {
    if (!rx || !window || !window->IsWindow()) return;
    RECT wr;
    window->GetWindowRect(&wr);
    ScreenToClient(&wr);
    float meet[4];
    // Window and receiver area are both in client coordinates of the tile; where they do not meet,
    // an overlay for the window is taken off again.
    if (IntersectFloatRect(meet, static_cast<float>(wr.left), static_cast<float>(wr.top),
                           static_cast<float>(wr.right - wr.left), static_cast<float>(wr.bottom - wr.top), rx->m_fX,
                           rx->m_fY, rx->m_fWidth, rx->m_fHeight))
        rx->SetOverlay(window, meet[0], meet[1], meet[2], meet[3]);
    else
        rx->RemoveOverlay(window);
}

void CTVWallDlg::SendLayout() {
    RECT c;
    GetClientRect(&c);
    BXWallLayoutText text(m_wallNumbers[0], m_wallNumbers[1], m_wallNumbers[2], c.right - c.left, c.bottom - c.top);
    for (CVideoDlg* p : m_windows) {
        if (!p->IsWindow()) continue;
        RECT wr;
        p->GetWindowRect(&wr);
        ScreenToClient(&wr);
        text.AddWindow(p->GetSourceNameBytes().c_str(), wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top);
    }
    // A layout that misses some of the previews would be wrong on the wall: not sent.
    if (!text.Ok()) return;
    CBXNetClient::GetInstance()->SendWallLayout(WStringToUtf8(m_szWallText1).c_str(), WStringToUtf8(m_szWallText2).c_str(),
                                                m_wallNumbers[0], GetLocalIpAddress().c_str(), text.c_str());
}

void CTVWallDlg::ClearRxList() {
    for (CRx* rx : m_rxList) delete rx;
    m_rxList.clear();
}
