/*
 * Builds the main window, lays out and skins its panels and buttons, paints the background and
 * status line, and runs the link to the node. OnInitDialog computes the metrics, places the source
 * list, then the panel above it, then the buttons around both, and starts the first connection. A
 * worker thread makes each attempt and posts its outcome; the user-interface thread then sends the
 * device request or shows a warning from which another attempt can start. The status text is
 * shared under a lock, and the stored window handle is cleared before the link is stopped.
 */
#include <winsock2.h>
#include "ui/PexoraDlg.h"
#include "DataOP/JDNetClient.h"
#include "DataOP/Messages.h"
#include "DataOP/PostText.h"
#include "app/Helpers.h"
#include "app/LanguageTable.h"
#include "app/LogFile.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "framework/Image.h"
#include "model/JsonDataManager.h"
#include "preview/LogoDownload.h"
#include "ui/AboutDlg.h"
#include "ui/LayoutMetrics.h"
#include "ui/WndStatic.h"
#include <process.h>

namespace {

const int kNodePort = 23;
const char kDeviceRequest[] = "config get devicejsonstring\r\n";
// A COLORREF holds blue, green, red from high byte to low, so the plain 200 below is a pure red of
// 200, while this grey reads the same either way.
const COLORREF kStatusGrey = 0x2E2E2E;
const COLORREF kStatusRed = 200;

std::wstring Lang(const wchar_t* key) { return GetLanguageText(GetLanguageTable(), key); }

std::wstring SkinPath(const char* file) { return AnsiToWString(theApp.m_strSkinDir + file); }

const LayoutMetrics& Metrics() { return *GetLayoutMetrics(); }

}  // namespace

BEGIN_MESSAGE_MAP(CPexoraDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_ERASEBKGND()
    ON_WM_HELPINFO()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_DEVICE_JSON_READY, OnDeviceJsonReady)
    ON_MESSAGE(WM_DEVICES_INFO, OnNoAction)
    ON_MESSAGE(WM_MATRIX_INFO, OnMatrixInfo)
    ON_MESSAGE(WM_MATRIX_SET_REPLY, OnSetReply)
    ON_MESSAGE(WM_PARAM_SET_REPLY, OnSetReply)
    ON_MESSAGE(WM_NOTIFY_ENDPOINT, OnNotifyEndpoint)
    ON_MESSAGE(WM_PARAM_INFO, OnParamInfo)
    ON_MESSAGE(WM_CONNECT_RESULT, OnConnectResult)
    ON_MESSAGE(WM_SCENE_JSON_READY, OnSceneJsonReady)
    ON_MESSAGE(WM_LOGO_READY, OnLogoReady)
    ON_MESSAGE(WM_SWITCH_DISPLAY_VIEW, OnSwitchDisplayView)
    ON_MESSAGE(WM_REFRESH_VIEWS, OnRefreshViews)
    ON_BN_CLICKED(IDC_BTN_CLOSE, OnBnClickedClose)
    // The other buttons (ui/PexoraDlgButtons.cpp, ui/PexoraDlgPresets.cpp).
    ON_BN_CLICKED(IDC_BTN_BACK, OnBnClickedBack)
    ON_BN_CLICKED(IDC_BTN_SETTING, OnBnClickedSetting)
    ON_BN_CLICKED(IDC_BTN_TVWALL_LEFT, OnBnClickedTvWallLeft)
    ON_BN_CLICKED(IDC_BTN_TVWALL_RIGHT, OnBnClickedTvWallRight)
    ON_BN_CLICKED(IDC_BTN_VIDEOLIST_LEFT, OnBnClickedVideoListLeft)
    ON_BN_CLICKED(IDC_BTN_VIDEOLIST_RIGHT, OnBnClickedVideoListRight)
    ON_BN_CLICKED(IDC_BTN_ENVIRO_CALL, OnBnClickedEnviroCall)
    ON_BN_CLICKED(IDC_BTN_TX_FULLSCREEN, OnBnClickedTxFullScreen)
    ON_COMMAND(1038, OnRedrawWallRightArea)   // no control of the window bears it
    ON_BN_CLICKED(IDC_BTN_PRESET, OnBnClickedPreset)
    ON_BN_CLICKED(IDC_BTN_PRESET1, ApplyPreset1)
    ON_BN_CLICKED(IDC_BTN_PRESET2, ApplyPreset2)
    ON_BN_CLICKED(IDC_BTN_PRESET3, ApplyPreset3)
    ON_BN_CLICKED(IDC_BTN_POWER_ON, OnBnClickedPowerOn)
    ON_BN_CLICKED(IDC_BTN_POWER_OFF, OnBnClickedPowerOff)
    ON_COMMAND(1008, OnNothing)
    ON_COMMAND(1015, OnNothing)
    ON_COMMAND(1017, OnNothing)
    ON_COMMAND(1030, OnNothing)
END_MESSAGE_MAP()

CPexoraDlg::CPexoraDlg(CWnd* pParent)
    : CDialog(IDD_PEXORA_DIALOG, pParent), m_multicast(this), m_dlgEnvironment(IDD_ENVIRONMENT, IDR_HTML_ENVIRONMENT) {
    // An icon from LoadIcon is shared and belongs to the system, so nothing here destroys it.
    m_hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDI_MAINICON));
}

CPexoraDlg::~CPexoraDlg() {
    // Owned records; everything else goes with the members.
    ClearSourceRecords();
}

// Binds the button members to their controls. This has to be done before OnInitDialog reaches
// LoadSkins, which moves the buttons and loads their pictures.
void CPexoraDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_BTN_BACK, m_btnBack);
    DDX_Control(pDX, IDC_BTN_LOGO, m_btnLogo);
    DDX_Control(pDX, IDC_BTN_SETTING, m_btnSetting);
    DDX_Control(pDX, IDC_BTN_LOGO_RIGHT, m_btnLogoRight);
    DDX_Control(pDX, IDC_BTN_TVWALL_RIGHT, m_btnTvWallRight);
    DDX_Control(pDX, IDC_BTN_TVWALL_LEFT, m_btnTvWallLeft);
    DDX_Control(pDX, IDC_BTN_VIDEOLIST_LEFT, m_btnVideoListLeft);
    DDX_Control(pDX, IDC_BTN_CLOSE, m_btnClose);
    DDX_Control(pDX, IDC_BTN_VIDEOLIST_RIGHT, m_btnVideoListRight);
    DDX_Control(pDX, IDC_BTN_ALL, m_btnAll);
    DDX_Control(pDX, IDC_BTN_PRESET1, m_btnPreset1);
    DDX_Control(pDX, IDC_BTN_PRESET2, m_btnPreset2);
    DDX_Control(pDX, IDC_BTN_PRESET3, m_btnPreset3);
    DDX_Control(pDX, IDC_BTN_POWER_ON, m_btnPowerOn);
    DDX_Control(pDX, IDC_BTN_POWER_OFF, m_btnPowerOff);
    DDX_Control(pDX, IDC_BTN_PRESET, m_btnPreset);
    DDX_Control(pDX, IDC_BTN_ENVIRO_CALL, m_btnEnviroCall);
    DDX_Control(pDX, IDC_BTN_TX_FULLSCREEN, m_btnTxFullScreen);
}

BOOL CPexoraDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Other threads reach the window only through this handle. It must be set before
    // StartConnection, because the connect thread posts its result to it and posts nothing while
    // it is null.
    m_hStatusWnd = m_hWnd;
    // The title names the window for the task bar and for tools that look for it.
    SetWindowText(L"Pexora");
    // The store must exist before the first node reply arrives on the receive thread.
    CJsonDataManager::GetInstance();

    wchar_t about[128] = { 0 };
    ::LoadStringW(AfxGetResourceHandle(), IDS_ABOUTBOX, about, 127);
    if (about[0]) {
        if (HMENU menu = GetSystemMenu(FALSE)) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The restored size is the work area too: Wine leaves the size of a maximised window to
    // the window manager, and without one (a bare X server) the window would stay at its
    // template size while reporting itself maximised.
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_MAXIMIZE);

    // The metrics are all zero until this call, and every placement below reads them, so it has to
    // come before the panels are created and placed.
    ComputeLayoutMetrics(GetLayoutMetrics());

    if (m_sourceList.m_hWnd) {
        m_sourceList.DestroyWindow();
        ::Sleep(100);
    }
    m_sourceList.Create(IDD_VIDEOLIST, this);
    // The source list goes first: PlacePanel takes the list's top edge as the limit for the
    // panel's bottom.
    PlaceSourceList(SW_HIDE);
    m_displayPanel.Create(IDD_DISPLAYLIST, this);
    PlacePanel(SW_HIDE);
    // The panels page by the main window's buttons, and drags of source tiles land on the
    // display panel and the ALL button.
    m_sourceList.SetPagingButtons(&m_btnVideoListLeft, &m_btnVideoListRight);
    m_fullScreenList.SetPagingButtons(&m_btnVideoListLeft, &m_btnVideoListRight);
    m_displayPanel.SetPagingButtons(&m_btnTvWallLeft, &m_btnTvWallRight);
    CWndStatic::SetDropTargets(&m_displayPanel, &m_btnAll);
    // Needs both panels in place, as the arrows and the bottom row are positioned from their
    // rectangles.
    LoadSkins();
    StartConnection();
    Invalidate(TRUE);
    return TRUE;
}

// ---- layout rules -------------------------------------------------------------------

RECT CPexoraDlg::SourceListRect(const RECT& client, const LayoutMetrics& m) {
    // Measured up from the bottom of the client area. On 1920 by 1080 the list spans 165 to 1755
    // across and 770 to 950 down: 1080 less the bar of 130, then a height of 180.
    RECT r = client;
    r.left += m.m_nSideMargin;
    r.right -= m.m_nSideMargin;
    r.bottom -= m.m_nBottomBarHeight;
    r.top = r.bottom - m.m_nSourceListHeight;
    return r;
}

// Computes the panel's place between the top bar and the source list, centred across the client
// area. On 1920 by 1080, with a list top of 770 and a rest height of 25, it runs from 70 to 745,
// so h is 675. The inset comes to (-1777 - 125 + 1920) / 2 = 9 and is raised to the side margin of
// 165.
RECT CPexoraDlg::PanelRect(const RECT& client, int sourceListTop, const LayoutMetrics& m) {
    RECT r;
    r.top = m.m_nTopBarHeight + 5;
    r.bottom = sourceListTop - m.m_nRestHeight;
    int h = r.bottom - r.top;
    // Two rows of four 16:9 tiles with their gaps and caption bands fit this wide; the
    // divisions truncate toward zero, as the integer operators do.
    int inset = ((3 * m.m_nTileSpacing + 2 * m.m_nLabelHeight - h) * 32 / 9 - 5 * m.m_nTileSpacing - client.left +
                 client.right) / 2;
    // The margin is the lower limit; on wider screens the computed inset wins and keeps the tiles
    // from spreading. On 2560 by 1080 it is (-1692 - 165 + 2560) / 2 = 351 against a margin of
    // 220, so the panel spans 351 to 2209.
    if (inset < m.m_nSideMargin) inset = m.m_nSideMargin;
    r.left = client.left + inset;
    r.right = client.right - inset;
    return r;
}

RECT CPexoraDlg::StatusTextRect(const RECT& client, const LayoutMetrics& m) {
    RECT r = client;
    r.left += static_cast<int>(400 * m.m_fScaleX);
    r.right -= static_cast<int>(415 * m.m_fScaleX);
    r.top += static_cast<int>(20 * m.m_fScaleY);
    r.bottom = r.top + static_cast<int>(50 * m.m_fScaleY);
    return r;
}

// The area to invalidate when the status text changes. It has the same left and right edges as
// StatusTextRect but starts at the client's top, so it covers the text: at full scale 0 to 70
// against 20 to 70.
RECT CPexoraDlg::StatusStripRect(const RECT& client, const LayoutMetrics& m) {
    RECT r = client;
    r.left += static_cast<int>(400 * m.m_fScaleX);
    r.right -= static_cast<int>(415 * m.m_fScaleX);
    r.bottom = r.top + static_cast<int>(70 * m.m_fScaleY);
    return r;
}

// Middle of the gap that PanelRect leaves between panel and source list. On a height of 1080 that
// is 1080 - 130 - 180 - 12 = 758, between the panel's bottom at 745 and the list's top at 770.
int CPexoraDlg::SeparatorY(const RECT& client, const LayoutMetrics& m) {
    return client.bottom - m.m_nBottomBarHeight - m.m_nSourceListHeight - m.m_nRestHeight / 2;
}

void CPexoraDlg::PlaceSourceList(int nCmdShow) {
    RECT client;
    GetClientRect(&client);
    m_sourceList.MoveWindow(SourceListRect(client, Metrics()), TRUE);
    m_sourceList.ShowWindow(nCmdShow);
    m_sourceList.UpdateWindow();
}

// Reads where the source list really lies, so it must follow PlaceSourceList whenever the list
// moves.
void CPexoraDlg::PlacePanel(int nCmdShow) {
    RECT client;
    GetClientRect(&client);
    RECT list = ChildRect(m_sourceList);
    m_displayPanel.MoveWindow(PanelRect(client, list.top, Metrics()), TRUE);
    m_displayPanel.ShowWindow(nCmdShow);
    m_displayPanel.UpdateWindow();
}

// ---- skins --------------------------------------------------------------------------

void CPexoraDlg::LoadSkins() {
    const LayoutMetrics& m = Metrics();
    const float sx = m.m_fScaleX, sy = m.m_fScaleY;
    const std::string& skin = theApp.m_strSkinDir;
    auto path = [&](const char* file) { return skin + file; };
    auto load = [&](CPngButton& b, const char* normal, const char* pressed, const char* disabled) {
        // The joined paths are kept in named strings because LoadImages gets bare pointers into
        // them, which must stay valid for the whole call. A null disabled name is passed on as
        // null, not as an empty path.
        std::string n = path(normal), p = path(pressed), d = disabled ? path(disabled) : std::string();
        b.LoadImages(n.c_str(), p.c_str(), disabled ? d.c_str() : nullptr);
    };
    RECT M;
    GetClientRect(&M);

    m_btnBack.MoveWindow(M.left, M.top, static_cast<int>(100 * sx), m.m_nTopBarHeight, TRUE);
    load(m_btnBack, "BACK.png", "BACK_pre.png", nullptr);

    m_btnLogoRight.MoveWindow(static_cast<int>(M.right - 333 * sx), M.top, static_cast<int>(83 * sx),
                              static_cast<int>(74 * sy), TRUE);
    load(m_btnLogoRight, "logo_right.png", "logo_right.png", nullptr);

    m_btnSetting.MoveWindow(static_cast<int>(M.right - 167 * sx), M.top, static_cast<int>(83 * sx),
                            static_cast<int>(74 * sy), TRUE);
    load(m_btnSetting, "set.png", "set_pre.png", nullptr);

    // Close is placed after its pictures, so it keeps this rectangle whatever their size.
    load(m_btnClose, "Close.png", "Close_pre.png", nullptr);
    m_btnClose.MoveWindow(static_cast<int>(M.right - 84 * sx), M.top, static_cast<int>(83 * sx),
                          static_cast<int>(74 * sy), TRUE);

    RECT P = ChildRect(m_displayPanel);
    // Puts the arrow's top 82 scaled pixels above the panel's middle. For a panel from 70 to 745
    // that is 70 + 337 - 82 = 325.
    int yP = static_cast<int>(P.top + (P.bottom - P.top) / 2 - 82 * sy);
    // Zero width and height set the position only, so the move has to come before the pictures are
    // loaded; done afterwards, it would shrink the arrow to nothing.
    m_btnTvWallLeft.MoveWindow(static_cast<int>(P.left - 96 * sx), yP, 0, 0, TRUE);
    load(m_btnTvWallLeft, "VideoListLeft.png", "VideoListLeft_pre.png", "VideoListLeft.png");
    m_btnTvWallLeft.ShowWindow(SW_HIDE);
    m_btnTvWallRight.MoveWindow(static_cast<int>(P.right + 20 * sx), yP, 0, 0, TRUE);
    load(m_btnTvWallRight, "VideoListRight.png", "VideoListRight_pre.png", "VideoListRight.png");
    m_btnTvWallRight.ShowWindow(SW_HIDE);

    RECT S = ChildRect(m_sourceList);
    int yS = static_cast<int>(S.top + (S.bottom - S.top) / 2 - 82 * sy);
    m_btnVideoListLeft.MoveWindow(static_cast<int>(S.left - 96 * sx), yS, 0, 0, TRUE);
    load(m_btnVideoListLeft, "VideoListLeft.png", "VideoListLeft_pre.png", "VideoListLeft.png");
    m_btnVideoListLeft.ShowWindow(SW_HIDE);
    m_btnVideoListRight.MoveWindow(static_cast<int>(S.right + 10 * sx), yS, 0, 0, TRUE);
    load(m_btnVideoListRight, "VideoListRight.png", "VideoListRight_pre.png", "VideoListRight.png");
    m_btnVideoListRight.ShowWindow(SW_HIDE);

    // The bottom row, right to left, each button's right edge one pixel left of the
    // previous one's left edge.
    struct BottomButton {
        CPngButton* button;
        // In design pixels, scaled in the loop below.
        int width;
        const char* normal;
        const char* pressed;
        const char* disabled;
        // A key for the language table, not the text that is shown.
        const wchar_t* text;
    };
    const BottomButton row[] = {
        { &m_btnPowerOff, 140, "PowerOff.png", "PowerOff_pre.png", nullptr, L"UI_DSP_OFF" },
        { &m_btnPowerOn, 140, "PowerOn.png", "PowerOn_pre.png", nullptr, L"UI_DSP_ON" },
        { &m_btnTxFullScreen, 190, "TxAll.png", "TxAll_pre.png", nullptr, L"UI_BTN_FULL_TX" },
        { &m_btnPreset3, 140, "Preset_3.png", "Preset_3_pre.png", "Preset_3_pre.png", L"UI_BTN_PRESET3" },
        { &m_btnPreset2, 140, "Preset_2.png", "Preset_2_pre.png", "Preset_2_pre.png", L"UI_BTN_PRESET2" },
        { &m_btnPreset1, 140, "Preset_1.png", "Preset_1_pre.png", "Preset_1_pre.png", L"UI_BTN_PRESET1" },
        { &m_btnPreset, 140, "Preset.png", "Preset_pre.png", nullptr, L"UI_PRESET_SAVE" },
        { &m_btnEnviroCall, 146, "CallEnviro.png", "CallEnviro_pre.png", nullptr, L"UI_BTN_ENVIRO_CTRL" },
    };
    const int yB = static_cast<int>(S.bottom + 18 * sy);
    // Left edge of the first button. The 140 must equal the width of the first row entry, because
    // the loop does not move x for that one. With a list edge of 1755 the buttons start at 1615,
    // then 1615 - 1 - 140 = 1474, then 1474 - 1 - 190 = 1283.
    int x = static_cast<int>(S.right - 140 * sx);
    bool first = true;
    for (const BottomButton& b : row) {
        int w = static_cast<int>(b.width * sx);
        if (!first) x = x - 1 - w;
        first = false;
        b.button->MoveWindow(x, yB, w, m.m_nBottomBarHeight, TRUE);
        load(*b.button, b.normal, b.pressed, b.disabled);
        b.button->SetText(Lang(b.text), 0x969696, 18, static_cast<int>(72 * sy));
    }

    // Read after the loop, which has just placed this button. The ALL button stretches from the
    // side margin to this button's right edge, at full scale from 165 to 718, and its bottom is
    // level with the row's.
    RECT enviro = ChildRect(m_btnEnviroCall);
    int allLeft = M.left + m.m_nSideMargin, allTop = static_cast<int>(yB + 5 * sy);
    m_btnAll.MoveWindow(allLeft, allTop, enviro.right - allLeft, yB + m.m_nBottomBarHeight - allTop, TRUE);
    load(m_btnAll, "All.png", "All_pre.png", nullptr);
    m_btnAll.SetText(Lang(L"UI_BTN_TO_ALL_SCREENS"), 0x969696, 18, static_cast<int>(35 * sy));

    m_btnTvWallLeft.ShowWindow(SW_HIDE);
    m_btnTvWallRight.ShowWindow(SW_HIDE);
    m_btnVideoListLeft.ShowWindow(SW_HIDE);
    m_btnVideoListRight.ShowWindow(SW_HIDE);
    m_btnTxFullScreen.ShowWindow(SW_HIDE);
    ShowGroupButtons(SW_HIDE);
}

// ---- painting -----------------------------------------------------------------------

BOOL CPexoraDlg::OnEraseBkgnd(HDC) { return TRUE; }

// The inner block ends the paint before RedrawStatusStrip runs. That call invalidates the strip
// and paints it synchronously, which enters OnPaint again; inside the block the end of the outer
// paint would still be pending. DrawStatusLine has cleared the flag by then, so the second pass
// asks for no third.
void CPexoraDlg::OnPaint() {
    bool again;
    {
        CPaintDC dc(m_hWnd);
        DrawBackground(dc);
        again = DrawStatusLine(dc);
    }
    if (again) RedrawStatusStrip();
}

void CPexoraDlg::DrawBackground(CDCHandle dc) {
    // One picture for the process; a failed load is tried again at the next paint.
    static CImage s_background;
    if (s_background.IsNull()) s_background.Load(SkinPath("BG.png").c_str());
    RECT client;
    GetClientRect(&client);
    if (!s_background.IsNull()) {
        dc.SetStretchBltMode(HALFTONE);
        ::SetBrushOrgEx(dc, 0, 0, nullptr);   // HALFTONE needs the brush origin reset
        s_background.StretchBlt(dc, client);
    }
    if (m_bNormalLayout != 1) return;

    const LayoutMetrics& m = Metrics();
    const int y = SeparatorY(client, m);
    const int W = client.right - client.left;
    // The width is split into 13 cells: six of line, one for the caption, the rest line again. For
    // 1920 a cell is 147, so the line stops at 882 and resumes at 1029; the remainder of the
    // division goes to the right part.
    const int cell = W / 13;
    {
        CPen pen;
        pen.CreatePen(PS_SOLID, 2, 0xB4B4B4);
        // Declared after the pen, so it is destroyed first and the pen is no longer selected when
        // it is deleted. The fonts here and in DrawStatusLine rely on the same order.
        CScopedSelect usePen(dc, pen);
        dc.MoveTo(0, y);
        dc.LineTo(cell * 6, y);
        dc.MoveTo(cell * 7, y);
        dc.LineTo(W, y);
    }
    CFont font;
    font.CreateFont(static_cast<int>(25 * m.m_fScaleY), 0, 0, 0, 100, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    CScopedSelect useFont(dc, font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(0x333333);
    RECT caption = { cell * 6, static_cast<int>(y - 12 * m.m_fScaleY), cell * 7, static_cast<int>(y + 15 * m.m_fScaleY) };
    dc.DrawText(Lang(L"DISC_SOURCE_LIST"), &caption, DT_CENTER | DT_VCENTER);
}

// Red needs an exact match with the failure text, whereas the success text may stand anywhere in
// the status. The success test comes last and wins when both hold; every other status is grey.
COLORREF CPexoraDlg::StatusTextColour(const std::wstring& status, const std::wstring& failText,
                                      const std::wstring& successText) {
    COLORREF c = kStatusGrey;
    if (status == failText) c = kStatusRed;
    if (status.find(successText) != std::wstring::npos) c = kStatusGrey;
    return c;
}

// Draws the status and returns true once after m_bStatusDirty was set to 1, clearing the flag so
// that the extra repaint in OnPaint cannot repeat itself.
bool CPexoraDlg::DrawStatusLine(CDCHandle dc) {
    const LayoutMetrics& m = Metrics();
    RECT client;
    GetClientRect(&client);
    RECT r = StatusTextRect(client, m);
    CFont font;
    font.CreateFont(static_cast<int>(30 * m.m_fScaleY), 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    CScopedSelect useFont(dc, font);
    dc.SetBkMode(TRANSPARENT);
    // A copy taken under the lock: the receive thread may replace the text meanwhile.
    std::wstring status = GetStatusText();
    dc.SetTextColor(StatusTextColour(status, Lang(L"NOTIFY_CONN_CENTER_DEV_FAIL"), Lang(L"NOTIFY_CONN_CENTER_DEV_SUCC")));
    dc.DrawText(status, &r, DT_CENTER | DT_VCENTER);
    if (m_bStatusDirty != 1) return false;
    m_bStatusDirty = 0;
    return true;
}

void CPexoraDlg::RedrawStatusStrip() {
    // Loaded once into a local, so the test and the calls below use the same value even if the
    // window's shutdown clears the member in between.
    HWND h = m_hStatusWnd.load();
    if (!h) return;
    RECT client;
    ::GetClientRect(h, &client);
    RECT strip = StatusStripRect(client, Metrics());
    ::RedrawWindow(h, &strip, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

HCURSOR CPexoraDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

// ---- system menu, keys, Close -------------------------------------------------------

void CPexoraDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    // Windows uses the low four bits of a system command for itself, so the sixteen values from 16
    // to 31 count as one command, the About entry.
    if (nID >= 16 && nID <= 31) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

BOOL CPexoraDlg::PreTranslateMessage(MSG* pMsg) {
    // Keeps Enter and Escape from reaching the dialog's default handling, which would end the
    // window without the question and the clean-up in OnBnClickedClose.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CPexoraDlg::OnBnClickedClose() {
    if (MessageBox(Lang(L"NOTIFY_EXIT_MSGBOX").c_str(), Lang(L"NOTIFY").c_str(), MB_OKCANCEL) != IDOK) return;
    // Stopping the previews can take a while; the disabled button cannot start a second close in
    // that time.
    m_btnClose.EnableWindow(FALSE);
    StopPreviews();
    EndDialog(IDOK);
}

// Empties the window of running content, both on closing and before each new connection. The
// source records are freed only after the tiles are cleared and the previews stopped.
void CPexoraDlg::StopPreviews() {
    m_displayPanel.ClearTiles();
    // Every player of both lists is told to stop before any is waited for, so the window
    // waits about one player's stop bound however many streams stall.
    VideoListDlg::StopAllPreviewsOf({ &m_sourceList, &m_fullScreenList });
    ClearSourceRecords();
    m_btnVideoListLeft.ShowWindow(SW_HIDE);
    m_btnVideoListRight.ShowWindow(SW_HIDE);
    m_btnTvWallLeft.ShowWindow(SW_HIDE);
    m_btnTvWallRight.ShowWindow(SW_HIDE);
}

// The list owns its records through plain pointers. Emptying it after the deletes lets the
// destructor call this again after StopPreviews without freeing anything twice.
void CPexoraDlg::ClearSourceRecords() {
    for (SourceRecord* r : m_sourceRecords) delete r;
    m_sourceRecords.clear();
}

void CPexoraDlg::RedrawPagingButtons() {
    CRgn area;
    // CombineRgn needs an existing region as its target, so the union starts as an empty one.
    // Joining the four rectangles gives one repaint instead of four.
    area.CreateRectRgn(0, 0, 0, 0);
    for (CPngButton* b : { &m_btnVideoListLeft, &m_btnVideoListRight, &m_btnTvWallLeft, &m_btnTvWallRight }) {
        CRgn one;
        one.CreateRectRgnIndirect(ChildRect(*b));
        area.CombineRgn(area, one, RGN_OR);
    }
    RedrawWindow(nullptr, area, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- connection ---------------------------------------------------------------------

std::wstring CPexoraDlg::GetStatusText() {
    CScopedLock lock(m_csStatus);
    // The returned copy is made before the lock is released, so the caller never reads the shared
    // string itself.
    return m_strStatus;
}

void CPexoraDlg::SetStatusText(const std::wstring& text) {
    CScopedLock lock(m_csStatus);
    m_strStatus = text;
}

// Derives the state from the displayed text instead of a separate field: 0 while connecting, -1
// after a failure, and 1 for any other text, not just the success message.
int CPexoraDlg::GetConnectStatus() {
    std::wstring status = GetStatusText();
    if (status == Lang(L"NOTIFY_CONN_CENTER_DEV")) return 0;
    if (status == Lang(L"NOTIFY_CONN_CENTER_DEV_FAIL")) return -1;
    return 1;
}

void CPexoraDlg::SetConnectStatus(int state) {
    const wchar_t* key = state == -1 ? L"NOTIFY_CONN_CENTER_DEV_FAIL"
                       : state == 0  ? L"NOTIFY_CONN_CENTER_DEV"
                       : state == 1  ? L"NOTIFY_CONN_CENTER_DEV_SUCC"
                                     : nullptr;
    // A state other than -1, 0 or 1 leaves the text as it is, but the strip is still repainted.
    if (key) SetStatusText(Lang(key));
    HWND h = m_hStatusWnd.load();
    if (!h) return;
    if (::GetWindowThreadProcessId(h, nullptr) == ::GetCurrentThreadId()) {
        RedrawStatusStrip();
        return;
    }
    // Another thread: ask for the repaint and go on. Waiting here could deadlock with a
    // user-interface thread that is itself waiting for this (receive) thread to end.
    RECT client;
    ::GetClientRect(h, &client);
    RECT strip = StatusStripRect(client, Metrics());
    ::InvalidateRect(h, &strip, TRUE);
}

void CPexoraDlg::StartConnection() {
    // A second request during an attempt is dropped. The flag stays set until OnConnectResult
    // handles the posted result, so every way out below must lead to such a message.
    if (m_bConnecting == 1) return;
    for (CPngButton* b : { &m_btnVideoListLeft, &m_btnVideoListRight, &m_btnTvWallLeft, &m_btnTvWallRight,
                           &m_btnTxFullScreen, &m_btnEnviroCall })
        b->ShowWindow(SW_HIDE);
    m_displayPanel.ShowWindow(SW_HIDE);
    m_sourceList.ShowWindow(SW_HIDE);
    m_btnSetting.m_nUserFlag = 0;
    ShowGroupButtons(SW_HIDE);
    StopPreviews();

    // The previous attempt's thread has posted its result; let it finish before its client
    // goes away.
    if (m_hConnectThread) {
        ::WaitForSingleObject(m_hConnectThread.Get(), INFINITE);
        m_hConnectThread.Reset();
    }
    // Stopping the old client joins its threads: a receive thread ends within one pass,
    // a reconnect thread after its current attempt and pause. Only then is it deleted.
    if (CJDNetClient* old = CJDNetClient::PeekInstance()) {
        old->SetAutoReconnect(0);
        old->SetLinkOwner(nullptr);
        old->SetOwnerWnd(nullptr);
        CJDNetClient::DeleteInstance();
    }

    m_bConnecting = 1;
    SetStatusText(Lang(L"NOTIFY_CONN_CENTER_DEV"));
    m_bStatusDirty = 1;
    RedrawStatusStrip();

    // Emptied only now that the old client and its threads are gone; earlier, a late reply from
    // the previous node could have filled the store again.
    CJsonDataManager* store = CJsonDataManager::GetInstance();
    store->ClearScenes();
    store->ClearDevices();
    store->ClearGroups();

    // The worker and the logo download use this copy, so a change of the configured address during
    // the attempt does not affect them. It has to be written before the thread starts.
    m_strConnectAddress = theApp.m_strServerIp;
    // _beginthreadex returns 0 on failure and leaves the handle open for the caller, which
    // StartConnection and StopNodeLink need in order to wait for the thread.
    HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ConnectThreadProc, this, 0, nullptr));
    if (!h) {
        // Without a thread there is no result to wait for: report the failure at once.
        CLogFile::GetInstance()->Write("Start connect thread fail");
        // Takes the same road as a failed attempt: OnConnectResult clears m_bConnecting and shows
        // the warning.
        PostMessage(WM_CONNECT_RESULT, 0, 0);
        return;
    }
    m_hConnectThread.Reset(h);
}

// Runs one connection attempt off the user-interface thread. Address, timings and owners are set
// before ConnectServer, so they already hold during the attempt.
unsigned __stdcall ConnectThreadProc(void* param) {
    CPexoraDlg* dlg = static_cast<CPexoraDlg*>(param);
    CJDNetClient* client = CJDNetClient::GetInstance();
    client->SetServer(dlg->m_strConnectAddress.c_str(), kNodePort);
    client->SetTimings(dlg->m_linkTimings);
    client->SetOwnerWnd(dlg);
    client->SetLinkOwner(dlg);
    int ok = client->ConnectServer();
    // Must be posted, not sent: the user-interface thread may be waiting without limit for this
    // thread to end, and a sent message would leave each waiting for the other.
    if (HWND h = dlg->m_hStatusWnd.load()) ::PostMessageW(h, WM_CONNECT_RESULT, ok ? 1 : 0, 0);
    return 0;
}

LRESULT CPexoraDlg::OnConnectResult(WPARAM wParam, LPARAM) {
    // Cleared first, as StartConnection would otherwise refuse the new attempt chosen in the
    // warning below.
    m_bConnecting = 0;
    if (wParam == 1) {
        SetStatusText(Lang(L"NOTIFY_CONN_CENTER_DEV_SUCC"));
        m_bStatusDirty = 1;
        m_btnSetting.m_nUserFlag = 1;
        RedrawWindow();
        // The size is that of the array less its terminating zero: 30 - 1 = 29 bytes, the line end
        // included.
        if (CJDNetClient* client = CJDNetClient::PeekInstance())
            client->SendData(static_cast<int>(sizeof(kDeviceRequest) - 1), kDeviceRequest);
        // A logo download that cannot start is only logged; the connection stands.
        std::string node = WStringToUtf8(m_strConnectAddress);
        if (!StartLogoDownload(node.c_str(), theApp.m_strDataDir, m_hWnd))
            CLogFile::GetInstance()->Write("Start logo download fail");
        return 0;
    }

    SetStatusText(Lang(L"NOTIFY_CONN_CENTER_DEV_FAIL"));
    m_bStatusDirty = 1;
    RedrawWindow();
    m_dlgWarning.SetButtonTexts(Lang(L"UI_RECONNECT"), Lang(L"UI_MODIFY_SETTING"));
    m_dlgWarning.SetDescriptions(Lang(L"DISC_CONN_CENTER_DEV_FAIL"), Lang(L"NOTIFY_CONN_FAIL_DESC"));
    // The modal loop goes on dispatching this window's messages, so other handlers can run before
    // the answer is there.
    INT_PTR answer = m_dlgWarning.DoModal();
    if (answer == IDOK) {
        // Skipped when the settings dialog already has a window, since the same object cannot be
        // opened a second time.
        if (!m_dlgSetting.m_hWnd) m_dlgSetting.DoModal();
    } else if (answer == IDCANCEL) {
        // Returns without waiting for the new attempt, whose result comes as another message, so
        // repeated failures do not nest inside each other.
        StartConnection();
    }
    return 0;
}

LRESULT CPexoraDlg::OnLogoReady(WPARAM wParam, LPARAM) {
    // Any result other than 1 falls back to the logo in the skin folder.
    theApp.m_strLogoPath = wParam == 1 ? theApp.m_strDataDir + L"logo.png" : SkinPath("logo.png");
    const LayoutMetrics& m = Metrics();
    RECT client;
    GetClientRect(&client);
    m_btnLogo.MoveWindow(static_cast<int>(client.left + 150 * m.m_fScaleX), static_cast<int>(client.top - 5 * m.m_fScaleY),
                         static_cast<int>(100 * m.m_fScaleX), static_cast<int>(100 * m.m_fScaleY), TRUE);
    // Wide paths: the data folder may lie outside the ANSI code page.
    m_btnLogo.LoadImages(theApp.m_strLogoPath.c_str(), theApp.m_strLogoPath.c_str(), nullptr);
    return 0;
}

// ---- shutdown -----------------------------------------------------------------------

RECT CPexoraDlg::ChildRect(const CWnd& child) const {
    // GetWindowRect answers in screen coordinates; they are converted to this window's client
    // area, the system in which the layout code works.
    RECT r;
    child.GetWindowRect(&r);
    ScreenToClient(&r);
    return r;
}

void CPexoraDlg::StopNodeLink() {
    // The thread is awaited before the client is looked up, because it creates the client itself
    // through GetInstance. In the other order it could bring up a new client after the deletion.
    // The wait lasts as long as the running attempt.
    if (m_hConnectThread) {
        ::WaitForSingleObject(m_hConnectThread.Get(), INFINITE);
        m_hConnectThread.Reset();
    }
    if (CJDNetClient* client = CJDNetClient::PeekInstance()) {
        client->SetLinkOwner(nullptr);
        client->SetOwnerWnd(nullptr);
        CJDNetClient::DeleteInstance();
    }
}

void CPexoraDlg::OnDestroy() {
    // No worker may reach the window once it is gone, and texts they posted that still
    // wait in the queue would be dropped with it: stop them first, then free the texts.
    m_hStatusWnd = nullptr;
    StopNodeLink();
    // Comes after StopNodeLink, so no joined worker can add another text once the queue has been
    // drained.
    DrainPostedTexts(m_hWnd);
    Default();
}

// Cuts the link as OnDestroy does but leaves the message queue alone. With the handle cleared
// first, the connect thread posts no result and SetConnectStatus returns without touching the
// window.
void CPexoraDlg::Shutdown() {
    m_hStatusWnd = nullptr;
    StopNodeLink();
}
