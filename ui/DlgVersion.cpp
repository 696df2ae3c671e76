#include "ui/DlgVersion.h"
#include "app/LanguageTable.h"
#include "app/resource.h"
#include "framework/Gdi.h"

BEGIN_MESSAGE_MAP(CDlgVersion, CDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CDlgVersion::CDlgVersion() : CDialog(IDD_VERSION) {}

BOOL CDlgVersion::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgVersion::OnPaint() {
    CPaintDC dc(m_hWnd);
    CFont font;
    font.CreateFont(30, 0, 0, 0, 70, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    CScopedSelect use(dc, font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(100, 100, 100));
    RECT r;
    GetClientRect(&r);
    r.top += (r.bottom - r.top) / 3;
    // Without DT_SINGLELINE the vertical centring does nothing: the text starts at the top
    // of the rectangle, a third of the way down.
    dc.DrawText(GetLanguageText(GetLanguageTable(), L"DISC_VERSION"), &r, DT_CENTER | DT_VCENTER);
}
