/*
 * Shows a wall's name and its layouts, and carries out the switch when one is chosen. The two
 * strips are child windows placed in proportion to the panel; the painting takes the position of
 * its lines and caption from the layouts strip, so they follow each resize. A choice arrives as
 * WM_WALL_CELL_CLICKED with an index into m_layouts. The handler then changes the wall tile's
 * state directly before it sends commands to the node, and that order matters because the tile
 * builds its command from the new layout.
 */
#include "ui/TvWallInfoDlg.h"
#include "DataOP/JDNetClient.h"
#include "DataOP/Messages.h"
#include "app/Helpers.h"
#include "app/LanguageTable.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "framework/Gdi.h"
#include "model/PXSceneInfo.h"
#include "ui/LayoutMetrics.h"
#include "ui/TVWallPXDlg.h"
#include "ui/TileSkin.h"

namespace {

// Cuts toward zero rather than rounding, so the order of the arithmetic shows: for H = 450, 2 *
// Trunc(H * 0.25f) is 2 * 112 = 224, not 225.
int Trunc(double v) { return static_cast<int>(v); }

// The strip's rectangle in the panel's client coordinates.
RECT StripRect(const CWnd& panel, const CWnd& strip) {
    RECT r;
    strip.GetWindowRect(&r);
    panel.ScreenToClient(&r);
    return r;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTvWallInfoDlg, CDialog)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_HELPINFO()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_MESSAGE(WM_WALL_CELL_CLICKED, OnCellClicked)
    ON_MESSAGE(WM_WALLINFO_IGNORED, OnWallInfoIgnored)
END_MESSAGE_MAP()

CTvWallInfoDlg::CTvWallInfoDlg(CTVWallPXDlg* wallTile, CWnd* pParent)
    : CDialog(IDD_TVWALL_INFO, pParent), m_pWallTile(wallTile) {}

BOOL CTvWallInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The panel paints its whole picture; the lists keep their own pixels.
    ModifyStyle(0, WS_CLIPCHILDREN);
    const LayoutMetrics& m = *GetLayoutMetrics();
    RECT c;
    GetClientRect(&c);
    const int H = c.bottom - c.top;
    const DWORD style = WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_CENTER;
    // With a panel height of 1000 the strip starts at 272 and is 500 high. These values hold until
    // the next WM_SIZE, where OnSize applies wider margins and some extra height.
    RECT layouts = { Trunc(c.left + 20 * m.m_fScaleX), c.top + Trunc(H * 0.27272728f), Trunc(c.right - 20 * m.m_fScaleX), 0 };
    layouts.bottom = layouts.top + 2 * Trunc(H * 0.25f);
    RECT receivers = { layouts.left, layouts.bottom + Trunc(H * 0.14285715f), layouts.right, 0 };
    receivers.bottom = receivers.top + Trunc(H * 0.25f);
    m_stripLayouts.Create(L"", style, layouts, this);
    m_stripReceivers.Create(L"", style, receivers, this);
    // Both strips are created with the same visible style, so this one has to be hidden
    // explicitly.
    m_stripReceivers.ShowWindow(SW_HIDE);
    m_stripLayouts.ShowWindow(SW_SHOW);
    return TRUE;
}

void CTvWallInfoDlg::OnSize(UINT, int, int) {
    // WM_SIZE can arrive while the dialog is still being created, before OnInitDialog has made the
    // strips.
    if (!m_stripLayouts.IsWindow() || !m_stripReceivers.IsWindow()) return;
    const LayoutMetrics& m = *GetLayoutMetrics();
    RECT c;
    GetClientRect(&c);
    const int H = c.bottom - c.top;
    RECT layouts = { Trunc(c.left + 40 * m.m_fScaleX), c.top + Trunc(H * 0.27272728f), Trunc(c.right - 40 * m.m_fScaleX), 0 };
    layouts.bottom = Trunc(layouts.top + 2 * Trunc(H * 0.25f) + 50 * m.m_fScaleY);
    RECT receivers = { layouts.left, layouts.bottom + Trunc(H * 0.14285715f), layouts.right, 0 };
    receivers.bottom = receivers.top + Trunc(H * 0.25f);
    m_stripLayouts.MoveWindow(layouts, TRUE);
    m_stripReceivers.MoveWindow(receivers, TRUE);
}

void CTvWallInfoDlg::OnPaint() {
    CPaintDC dc(m_hWnd);
    const LayoutMetrics& m = *GetLayoutMetrics();
    RECT c;
    GetClientRect(&c);
    static CImage s_background;
    if (LoadTileSkin(s_background, "TVWallInfo_bg.png", true)) {
        // The stretch mode and brush origin are changed for the picture only, so the saved state
        // is limited to this block.
        CScopedSaveDC keep(dc);
        // Windows asks for the brush origin to be set again after HALFTONE is chosen, or the brush
        // pattern may be misaligned.
        dc.SetStretchBltMode(HALFTONE);
        ::SetBrushOrgEx(dc, 0, 0, nullptr);
        s_background.StretchBlt(dc, c);
    }
    const RECT s = StripRect(*this, m_stripLayouts);
    const int y = Trunc(s.top - 27 * m.m_fScaleY);
    // The line is drawn in the outer quarters only, leaving the middle half for the caption: a
    // strip from 40 to 440 gets lines from 40 to 140 and from 340 to 440.
    const int quarter = (s.right - s.left) / 4;
    {
        CPen pen;
        pen.CreatePen(PS_SOLID, 1, RGB(77, 77, 77));
        CScopedSelect usePen(dc, pen);
        dc.MoveTo(s.left, y);
        dc.LineTo(s.left + quarter, y);
        dc.MoveTo(s.left + quarter * 3, y);
        dc.LineTo(s.right, y);
    }
    dc.SetTextColor(RGB(150, 150, 150));
    dc.SetBkMode(TRANSPARENT);
    {
        CFont font;
        font.CreateFont(static_cast<int>(30 * m.m_fScaleY), 0, 0, 0, 3, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
        CScopedSelect useFont(dc, font);
        RECT name = { c.left + 10, 30, c.right - 10, 80 };
        dc.DrawText(m_strWallName, &name, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    CFont font;
    font.CreateFont(static_cast<int>(20 * m.m_fScaleY), 0, 0, 0, 3, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    CScopedSelect useFont(dc, font);
    // At scale 1 and a strip top of 272 the caption takes y 237 to 257 and the line lies at 245,
    // so the text sits in the line's gap.
    RECT caption = { s.left, Trunc(s.top - 35 * m.m_fScaleY), s.right, 0 };
    caption.bottom = caption.top + Trunc(20 * m.m_fScaleY);
    dc.DrawText(GetLanguageText(GetLanguageTable(), L"UI_TV_INFO_LAYOUT"), &caption,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CTvWallInfoDlg::OnLButtonDown(UINT, POINT) { Default(); }

void CTvWallInfoDlg::OnLButtonUp(UINT, POINT) {
    Default();
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// lParam 1 marks a choice made by a click. Other values still switch the tile and send the
// parameter and matrix requests, but neither activate the scene nor connect sources.
LRESULT CTvWallInfoDlg::OnCellClicked(WPARAM wParam, LPARAM lParam) {
    // wParam is unsigned, so this one comparison also turns away a negative index that was cast to
    // it.
    if (!m_pWallTile || wParam >= m_layouts.size()) return 0;
    const CPXSceneInfo* layout = m_layouts[wParam];
    // Choosing the current layout again must not clear the previews on the wall.
    if (layout == m_pWallTile->m_pScene) return 0;
    const bool byClick = lParam == 1;
    const bool smart = theApp.m_bSmartSource == 1 && byClick;
    // The source shown in the old layout's largest window, read before the layout goes.
    std::string carried;
    if (smart) carried = m_pWallTile->GetLargestWindowSourceBytes();

    // The tile keeps this pointer without owning it, so the layout must outlive its use there.
    m_pWallTile->m_pScene = layout;
    m_pWallTile->RemoveAllWindows();
    // The selection and the target receivers were taken from the old layout's cells and mean
    // nothing in the new one.
    m_pWallTile->m_rcSelected = RECT{ 0, 0, 0, 0 };
    m_pWallTile->m_targetRx.clear();
    m_pWallTile->m_targetRxAlias.clear();
    theApp.m_bCellClickReady = 0;

    CJDNetClient* client = CJDNetClient::GetInstance();
    if (byClick && theApp.m_bSmartSource == 0) client->SendSceneActive(layout->m_strName.c_str());
    // BuildCellMap reads the tile's m_pScene, so this has to follow the assignment above. An empty
    // carried name sends "null" for the chosen cells.
    if (smart) m_pWallTile->ApplyCellMap(m_pWallTile->BuildCellMap(), carried);
    const std::string& name = layout->m_strName;
    // Cut at the first dash: "hall-a-b" is sent as "hall a-b". A name without a dash is sent
    // twice, "hall" as "hall hall".
    const size_t dash = name.find('-');
    const std::string wall = dash == std::string::npos ? name : name.substr(0, dash);
    const std::string part = dash == std::string::npos ? name : name.substr(dash + 1);
    client->SendParamSet((wall + " " + part).c_str());
    client->SendMatrixGet();

    m_pWallTile->Invalidate(TRUE);
    Invalidate(TRUE);
    // The panel clips its children, so invalidating it does not reach the strip, which has to be
    // repainted separately.
    m_stripLayouts.Invalidate(FALSE);
    return 0;
}
