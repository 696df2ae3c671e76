#include "ui/WndStatic.h"
#include "DataOP/JDNetClient.h"
#include "DataOP/Messages.h"
#include "app/Helpers.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "framework/Gdi.h"
#include "framework/Image.h"
#include "model/JsonDataManager.h"
#include "ui/DisplayWndListJDDlg.h"
#include "ui/LayoutMetrics.h"
#include "ui/LocationDlg.h"
#include "ui/PngButton.h"
#include "ui/TVWallDlg.h"
#include "ui/VideoDlg.h"
#include <algorithm>
#include <set>
#include <vector>

namespace {
// Equals the x that m_ptPress starts with, so OnMouseMove can tell that the tile was never
// pressed.
const LONG kNoPoint = 0x7FFFFFFF;
const COLORREF kListColour = RGB(209, 211, 212);   // the source list's own background
const COLORREF kLabelColour = RGB(0x66, 0x66, 0x66);

CDisplayWndListJDDlg* g_dropPanel = nullptr;
CPngButton* g_allButton = nullptr;

// Pictures every tile draws, loaded once for all of them.
struct SharedImages {
    CImage background;   // TX_BG.png, premultiplied
    CImage greyLogo;     // the node's logo in grey, premultiplied
    bool logoTried = false;
};
SharedImages& Images() {
    static SharedImages images;
    return images;
}

// The logo in grey for an offline tile; the weights are the usual luma ones, and the
// product with alpha leaves the picture premultiplied for AlphaBlend.
void MakeGrey(CImage& image) {
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            BYTE* p = image.GetPixelAddress(x, y);
            const double grey = 0.11 * p[0] + 0.59 * p[1] + 0.3 * p[2];
            // The alpha byte itself stays as it is. A pure green of 200 with alpha 128 gives grey
            // 118, and 118 * 128 / 255 is stored as 59.
            const BYTE v = static_cast<BYTE>(grey * p[3] / 255);
            p[0] = p[1] = p[2] = v;
        }
    }
}

POINT Centre(const RECT& r) { return POINT{ (r.left + r.right) / 2, (r.top + r.bottom) / 2 }; }

RECT Shrunk(RECT r, int by) {
    ::InflateRect(&r, -by, -by);
    return r;
}

CTVWallDlg* DisplayTileOf(HWND hwnd) {
    CTVWallDlg* tile = dynamic_cast<CTVWallDlg*>(CWnd::FromHandlePermanent(hwnd));
    return tile && tile->m_nViewTag == CTVWallDlg::kViewTag ? tile : nullptr;
}

// Whether a preview of this source already covers the point (the tile's client
// coordinates).
bool ShowsSourceAt(CTVWallDlg* tile, const CWndStatic* source, POINT at) {
    for (CVideoDlg* p : tile->m_windows) {
        if (p->m_pSourceTile != source || !p->IsWindow()) continue;
        RECT r;
        p->GetWindowRect(&r);
        tile->ScreenToClient(&r);
        if (::PtInRect(&r, at)) return true;
    }
    return false;
}
}  // namespace

CWndStatic::CWndStatic(CWnd* pParent) : CDialog(IDD_WNDSTATIC, pParent) {
    m_player.SetLabelStrip(GetLayoutMetrics()->m_nLabelHeight / 2);
}

CWndStatic::~CWndStatic() {
    DiscardFloat();
    // Copies of this preview that display tiles still hold would keep a pointer to a tile
    // that no longer exists: they go with it, while its player can still let them go.
    for (CVideoDlg* f : CVideoDlg::FloatsOf(this)) {
        CTVWallDlg* owner = f->IsWindow() ? DisplayTileOf(::GetParent(f->m_hWnd)) : nullptr;
        if (owner && owner->ReleasePreview(f)) continue;
        if (f->m_hWnd) m_player.RemoveRenderWindow(f->m_hWnd);
        f->m_pSourceTile = nullptr;
    }
}

void CWndStatic::SetDropTargets(CDisplayWndListJDDlg* panel, CPngButton* allButton) {
    g_dropPanel = panel;
    g_allButton = allButton;
}
CDisplayWndListJDDlg* CWndStatic::GetDropPanel() { return g_dropPanel; }

std::string CWndStatic::GetNameBytes() const {
    if (!m_strNameBytes.empty() && Utf8ToWString(m_strNameBytes) == m_szName) return m_strNameBytes;
    return WStringToUtf8(m_szName);
}
CPngButton* CWndStatic::GetAllButton() { return g_allButton; }

void CWndStatic::ReleaseSharedImages() {
    Images().background.Destroy();
    Images().greyLogo.Destroy();
    // Without this reset OnPaint would not try the logo again; the background needs no flag, as it
    // is loaded whenever it is null.
    Images().logoTried = false;
}

BEGIN_MESSAGE_MAP(CWndStatic, CDialog)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_PAINT()
    ON_MESSAGE(WM_TILE_SWITCH, OnTileSwitch)
    ON_WM_ERASEBKGND()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

LRESULT CWndStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The download state sees each message first; one it handles never reaches the message map.
    if (HandleTileBinaryMessage(m_dbDownload, message, wParam, lParam, &result)) return result;
    return CDialog::WindowProc(message, wParam, lParam);
}

bool CWndStatic::IsOverAll(POINT screen) {
    CPngButton* all = g_allButton;
    if (!all || !all->IsWindow() || !all->IsWindowVisible()) return false;
    RECT r;
    all->GetWindowRect(&r);
    return ::PtInRect(&r, screen) != FALSE;
}

void CWndStatic::SetAllHighlight(int on) {
    CPngButton* all = g_allButton;
    // Mouse moves call this again and again during a drag; the comparison limits repainting to
    // real changes.
    if (!all || !all->IsWindow() || all->m_bHighlight == on) return;
    all->m_bHighlight = on;
    all->m_nFontWeight = on ? 700 : 400;
    all->Invalidate();
}

// The float is not attached to the player yet; the callers do that with AddRenderWindow when they
// want a picture in it.
CVideoDlg* CWndStatic::MakeFloat() {
    CVideoDlg* f = new CVideoDlg;
    f->Create(IDD_VIDEO, AfxGetMainWnd());
    f->m_pSourceTile = this;
    return f;
}

void CWndStatic::DiscardFloat() {
    if (!m_pFloat) return;
    // A copy without its source yet was never attached.
    if (m_pFloat->m_pSourceTile) m_player.RemoveRenderWindow(m_pFloat->m_hWnd);
    m_pFloat->LeaveScreen();
    m_pFloat->DestroyWindow();
    delete m_pFloat;
    m_pFloat = nullptr;
}

CVideoDlg* CWndStatic::PlaceCopy(const RECT& r) {
    // The copy goes through m_pFloat as a dragged float does; a drag under way keeps its own.
    CVideoDlg* dragged = m_pFloat;
    // The copy names its source only once a display tile holds it. It is attached to the
    // player after that, so until then no renderer of the player draws into it, and the
    // tile, which hands its layout to the source's renderer of the copy, need not wait for
    // the play thread's drawing to find none.
    m_pFloat = new CVideoDlg;
    m_pFloat->CreateHiddenChild(AfxGetMainWnd());
    DropOnDisplay(r);
    CVideoDlg* placed = m_pFloat;
    m_pFloat = dragged;
    if (placed) placed->m_pSourceTile = this;
    return placed;
}

void CWndStatic::OnLButtonDown(UINT, POINT pt) {
    m_ptPress = pt;
    // The capture from the press on: moves that arrive while this thread is busy (a report
    // or an earlier drop still being laid out) reach it as one move far off the tile,
    // which without the capture would go to the window under the pointer and the drag
    // would never start.
    ::SetCapture(m_hWnd);
    Default();
}

void CWndStatic::OnMouseMove(UINT flags, POINT pt) {
    // A press belongs to the button's one stroke: a move without it ends the press, so a
    // button later pressed elsewhere and slid in finds no press here.
    if (!(flags & MK_LBUTTON)) m_ptPress = POINT{ kNoPoint, kNoPoint };
    if (!(flags & MK_LBUTTON) || m_ptPress.x == kNoPoint) return;
    if (!m_bDragging) {
        const long long dx = pt.x - m_ptPress.x, dy = pt.y - m_ptPress.y;
        const long long limit = kDragStartPixels;
        // Only a tile that shows a live picture has something to switch.
        if (dx * dx + dy * dy <= limit * limit || !m_bOnline || !m_player.m_bFrameReceived.load()) return;
        m_bDragging = 1;
        ::SetCapture(m_hWnd);
    }
    RECT tile;
    GetWindowRect(&tile);
    const POINT p = { tile.left + pt.x, tile.top + pt.y };
    if (!m_pFloat) {
        m_pFloat = MakeFloat();
        m_pFloat->ShowWindow(SW_SHOW);
        m_player.AddRenderWindow(m_pFloat->m_hWnd);
    }
    const LayoutMetrics& m = *GetLayoutMetrics();
    m_pFloat->MoveWindow(p.x - m.m_nPreviewWidth / 2, p.y - m.m_nPreviewHeight / 2, m.m_nPreviewWidth,
                         m.m_nPreviewHeight, TRUE);
    SetAllHighlight(IsOverAll(p) ? 1 : 0);
}

void CWndStatic::OnLButtonUp(UINT, POINT pt) {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    m_ptPress = POINT{ kNoPoint, kNoPoint };
    SetAllHighlight(0);
    if (!m_pFloat) {
        m_bDragging = 0;
        return;
    }
    POINT p = pt;
    ClientToScreen(&p);
    if (IsOverAll(p)) DropOnAll();
    else FinishDrop();
    m_bDragging = 0;
    m_pFloat = nullptr;   // a placed float now belongs to its display tile
}

// Places first and sends afterwards, since the receiver is found through the float's new parent
// window. The caller clears m_pFloat only after this returns, because BuildMatrixSetText still
// looks for it.
void CWndStatic::FinishDrop() {
    RECT r;
    m_pFloat->GetWindowRect(&r);
    DropOnDisplay(r);
    CDisplayWndListJDDlg* panel = g_dropPanel;
    if (!panel || panel->m_nMode == 1 || !m_pFloat || !m_pFloat->IsWindow()) return;
    CTVWallDlg* owner = DisplayTileOf(::GetParent(m_pFloat->m_hWnd));
    if (!owner || !owner->m_bAcceptsDrop) return;
    const std::string text = BuildMatrixSetText();
    if (!text.empty()) SendMatrixSetText(text);
}

LRESULT CWndStatic::OnTileSwitch(WPARAM, LPARAM) {
    // With no drag under way there is nothing to drop: the note only lets the capture go.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (!m_pFloat) return 0;
    // The drag cannot end with a release any more: it ends here, and so does its press.
    m_ptPress = POINT{ kNoPoint, kNoPoint };
    RECT r;
    m_pFloat->GetWindowRect(&r);
    if (IsOverAll(Centre(r))) DropOnAll();
    else FinishDrop();
    m_bDragging = 0;
    m_pFloat = nullptr;
    return 0;
}

void CWndStatic::OnSetFocus(HWND) {
    Default();
    Invalidate();
}

void CWndStatic::DropOnDisplay(const RECT& r) {
    if (!m_pFloat) return;
    CDisplayWndListJDDlg* panel = g_dropPanel;
    // A panel the operator cannot see (the full-screen source view hides it) takes no drop.
    if (panel && panel->IsWindow() && panel->IsWindowVisible() && panel->m_nMode != 1) {
        RECT area;
        panel->GetWindowRect(&area);
        if (r.left >= area.left && r.right <= area.right) {
            const POINT c = Centre(r);
            for (CTVWallDlg* tile : panel->m_tiles) {
                RECT tr;
                tile->GetWindowRect(&tr);
                if (!::PtInRect(&tr, c)) continue;
                if (tile->m_bAcceptsDrop && tile->HitTestCell(r) == 1) {
                    HWND hwnd = m_pFloat->m_hWnd;
                    // A dragged float would be hidden by becoming a child (see LeaveScreen).
                    m_pFloat->LeaveScreen();
                    tile->DropWindow(m_pFloat, r);
                    // A tile that found no cell under the centre has deleted the float.
                    if (!::IsWindow(hwnd)) m_pFloat = nullptr;
                    return;
                }
                break;
            }
        }
    }
    DiscardFloat();
}

std::string CWndStatic::BuildMatrixSetText() {
    std::string text = GetNameBytes() + " ";
    const std::vector<HWND> windows = m_player.GetRenderWindows();
    // The first window is the tile's own; the drop placed the last one attached, unless a
    // copy for the switching report was attached during the drag: the float of the drop
    // being completed is then the one meant.
    if (windows.size() < 2) return std::string();
    HWND dropped = windows.back();
    if (m_pFloat && std::find(windows.begin() + 1, windows.end(), m_pFloat->m_hWnd) != windows.end())
        dropped = m_pFloat->m_hWnd;
    if (!::IsWindow(dropped)) return std::string();
    CTVWallDlg* tile = DisplayTileOf(::GetParent(dropped));
    if (!tile) return std::string();
    if (!tile->m_strRxName.empty()) {
        text += tile->m_strRxName;
    } else {
        for (size_t i = 0; i < tile->m_targetRx.size(); ++i) text += tile->TargetRxBytes(i) + " ";
    }
    return text;
}

void CWndStatic::SendMatrixSetText(const std::string& text) {
    CJDNetClient::GetInstance()->SendMatrixSet(text.c_str());
}

void CWndStatic::DropOnAll() {
    DiscardFloat();
    CDisplayWndListJDDlg* panel = g_dropPanel;
    if (!panel || panel->m_tiles.empty()) return;
    CJsonDataManager* store = CJsonDataManager::GetInstance();
    std::string text = GetNameBytes();
    if (panel->m_nMode == 1) {
        // Each receiver once; names are compared whole, so "RX-1" is not taken for a part
        // of "RX-10".
        std::set<std::string> named;
        auto add = [&](const std::string& name) {
            if (named.insert(name).second) text += " " + name;
        };
        for (CTVWallDlg* tile : panel->m_tiles) {
            CLocationDlg* location = dynamic_cast<CLocationDlg*>(tile);
            if (!location) continue;
            const std::string group = WStringToUtf8(location->m_strGroupName);
            std::vector<CPXDeviceRX> free;
            store->GetFreeRxList(group.c_str(), free);
            for (const CPXDeviceRX& rx : free)
                if (rx.m_nOnline) add(rx.m_strName);
            std::vector<CPXSceneInfo*> scenes;
            store->GetSceneList(scenes, group.c_str());
            for (const CPXSceneInfo* scene : scenes) {
                for (const auto& cell : scene->m_mapRxCells) {
                    CPXDeviceRX rx;
                    if (store->FindRx(cell.second.c_str(), rx) && rx.m_nOnline) add(cell.second);
                }
            }
        }
    } else {
        for (CTVWallDlg* tile : panel->m_tiles) {
            if (tile->m_pScene) {
                for (const auto& cell : tile->m_pScene->m_mapRxCells) {
                    CPXDeviceRX rx;
                    if (!store->FindRx(cell.second.c_str(), rx) || !rx.m_nOnline) continue;
                    RECT r = tile->CellRectFromKey(cell.first);
                    tile->ClientToScreen(&r);
                    if (CVideoDlg* placed = PlaceCopy(Shrunk(r, 5))) {
                        placed->ShowWindow(SW_SHOW);
                        m_player.AddRenderWindow(placed->m_hWnd);
                    }
                    text += " " + cell.second;
                }
            } else if (tile->m_bAcceptsDrop && !tile->m_strRxName.empty()) {
                RECT r;
                tile->GetWindowRect(&r);
                if (CVideoDlg* placed = PlaceCopy(Shrunk(r, 5))) {
                    placed->ShowWindow(SW_SHOW);
                    m_player.AddRenderWindow(placed->m_hWnd);
                }
                text += " " + tile->m_strRxName;
            }
        }
    }
    SendMatrixSetText(text);
}

void CWndStatic::ShowOnReceiver(const char* rx) {
    CDisplayWndListJDDlg* panel = g_dropPanel;
    if (!rx || !panel) return;
    // A place that shows this source already keeps its preview: opening a group asks for
    // the report more than once, and replacing a preview by the same picture would cost a
    // new window each time.
    for (CTVWallDlg* tile : panel->m_tiles) {
        if (tile->m_pScene) {
            for (const auto& cell : tile->m_pScene->m_mapRxCells) {
                if (cell.second != rx) continue;
                RECT r = tile->CellRectFromKey(cell.first);
                if (::IsRectEmpty(&r) || ShowsSourceAt(tile, this, Centre(r))) continue;
                tile->ClientToScreen(&r);
                r.right -= 10;
                r.bottom -= 10;
                if (CVideoDlg* placed = PlaceCopy(r)) {
                    m_player.AddRenderWindow(placed->m_hWnd);
                    placed->ShowWindow(SW_SHOW);
                }
            }
        } else if (tile->m_strRxName == rx) {
            RECT r;
            tile->GetClientRect(&r);
            if (ShowsSourceAt(tile, this, Centre(r))) continue;
            tile->GetWindowRect(&r);
            r.right -= 10;
            r.bottom -= 10;
            if (CVideoDlg* placed = PlaceCopy(r)) m_player.AddRenderWindow(placed->m_hWnd);
        }
    }
}

void CWndStatic::OnPaint() {
    CPaintDC dc(m_hWnd);
    RECT client;
    GetClientRect(&client);
    const int W = client.right - client.left, H = client.bottom - client.top;
    if (W <= 0 || H <= 0) return;
    const LayoutMetrics& m = *GetLayoutMetrics();
    const int pictureBottom = H - m.m_nLabelHeight / 2;

    SharedImages& images = Images();
    if (images.background.IsNull()) {
        const std::wstring path = AnsiToWString(theApp.m_strSkinDir + "TX_BG.png");
        if (SUCCEEDED(images.background.Load(path.c_str()))) images.background.Premultiply();
    }
    // An empty path does not count as a try, so a logo path set later is still picked up. A failed
    // load is not repeated at each paint.
    if (!images.logoTried && !theApp.m_strLogoPath.empty()) {
        images.logoTried = true;
        if (SUCCEEDED(images.greyLogo.Load(theApp.m_strLogoPath.c_str()))) MakeGrey(images.greyLogo);
    }

    // Composed off-screen and shown in one copy, so the tile never flashes half drawn.
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(dc, W, H);
    CScopedSelect useBitmap(mem, bitmap);
    // Covers the whole bitmap first, because the pictures are blended over it and OnEraseBkgnd
    // paints nothing.
    mem.FillSolidRect(client, kListColour);
    if (!images.background.IsNull()) images.background.AlphaBlend(mem, RECT{ 0, 0, W, pictureBottom });
    if (!m_bOnline && !images.greyLogo.IsNull()) {
        // The logo takes eight tenths of the width in the ratio 261 to 76 and is centred in the
        // picture area. For W = 300 and pictureBottom = 170 it is 240 wide and about 69.9 high, at
        // x = 30 and y = 50.
        const double width = W / 10.0 * 8;
        const double height = width * 76 / 261;
        const int x = W / 10;
        const int y = static_cast<int>((pictureBottom - height) * 0.5);
        images.greyLogo.AlphaBlend(mem, RECT{ x, y, x + static_cast<int>(width), y + static_cast<int>(height) });
    }
    {
        CFont font;
        font.CreateFont(static_cast<int>(20 * m.m_fScaleY), 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, L"Arial");
        CScopedSelect useFont(mem, font);
        mem.SetBkMode(TRANSPARENT);
        mem.SetTextColor(kLabelColour);
        RECT label = client;
        // The name goes into the strip below pictureBottom, 5 pixels down, so it stays clear of
        // the picture.
        label.top = H - m.m_nLabelHeight / 2 + 5;
        mem.DrawText(m_strDisplayName, &label, DT_CENTER | DT_VCENTER);
    }
    dc.BitBlt(0, 0, W, H, mem, 0, 0, SRCCOPY);
}
