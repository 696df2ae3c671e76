#include "ui/PresetDlg.h"
#include "app/Helpers.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "framework/Gdi.h"
#include "framework/Image.h"

const int CPresetDlg::kButtonIds[CPresetDlg::kButtonCount] = {
    IDC_PRESET_BAR_1, IDC_PRESET_BAR_2, IDC_PRESET_BAR_3, IDC_PRESET_BAR_4,
    IDC_PRESET_BAR_5, IDC_PRESET_BAR_6, IDC_PRESET_BAR_7, IDC_PRESET_BAR_8,
    IDC_PRESET_BAR_SAVE, IDC_PRESET_BAR_APPLY, IDC_PRESET_BAR_CLEAR,
};

BEGIN_MESSAGE_MAP(CPresetDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPresetDlg::CPresetDlg() : CDialog(IDD_PRESET) {}

void CPresetDlg::DoDataExchange(CDataExchange* pDX) {
    for (int i = 0; i < kButtonCount; ++i) DDX_Control(pDX, kButtonIds[i], m_buttons[i]);
}

BOOL CPresetDlg::OnInitDialog() { return CDialog::OnInitDialog(); }

void CPresetDlg::OnPaint() {
    // One picture for every bar of the process; a failed load is tried again next time.
    static CImage s_background;
    if (s_background.IsNull()) s_background.Load(AnsiToWString(theApp.m_strSkinDir + "BG-ViewSwitch.png").c_str());
    CPaintDC dc(m_hWnd);
    if (s_background.IsNull()) return;
    RECT client;
    GetClientRect(&client);
    dc.SetStretchBltMode(HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);   // HALFTONE needs the brush origin reset
    // The picture's outer margin (20 pixels at the top and left, 25 at the right and
    // bottom) stays out of the bar.
    RECT src = { 20, 20, s_background.GetWidth() - 25, s_background.GetHeight() - 25 };
    s_background.StretchBlt(dc, client, src);
}
