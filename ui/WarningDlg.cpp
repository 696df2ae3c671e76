/*
 * Stores the texts of the warning and puts them on screen at two different moments: the button
 * captions are copied to the controls once, in OnInitDialog, while the two lines are read from the
 * members at each paint. Both setters therefore belong before the dialog is opened.
 */
#include "ui/WarningDlg.h"
#include "app/LanguageTable.h"
#include "app/resource.h"
#include "framework/Gdi.h"

BEGIN_MESSAGE_MAP(CWarningDlg, CDialog)
    ON_BN_CLICKED(IDC_WARNING_RECONNECT, OnReconnect)
    ON_BN_CLICKED(IDC_WARNING_SETTINGS, OnSettings)
    ON_WM_PAINT()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CWarningDlg::CWarningDlg(CWnd* pParent) : CDialog(IDD_WARNING_DIALOG, pParent) {}

// A call while the dialog is open leaves the visible captions as they are.
void CWarningDlg::SetButtonTexts(const std::wstring& button1, const std::wstring& button2) {
    m_strButton1 = button1;
    m_strButton2 = button2;
}

void CWarningDlg::SetDescriptions(const std::wstring& line1, const std::wstring& line2) {
    m_strLine1 = line1;
    m_strLine2 = line2;
}

BOOL CWarningDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(GetLanguageText(GetLanguageTable(), L"UI_WARNING").c_str());
    ::SetDlgItemTextW(m_hWnd, IDC_WARNING_RECONNECT, m_strButton1.c_str());
    ::SetDlgItemTextW(m_hWnd, IDC_WARNING_SETTINGS, m_strButton2.c_str());
    return TRUE;
}

void CWarningDlg::OnPaint() {
    CPaintDC dc(m_hWnd);
    RECT r;
    GetClientRect(&r);
    // Fixed pixel sizes: this small dialog is not scaled with the main window.
    {
        CFont big;
        big.CreateFont(20, 0, 0, 0, 20, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
        CScopedSelect use(dc, big);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        // The insets add up, as both blocks share r: the first line starts at y = 30 with 50
        // pixels free on each side, the second at y = 60 with 80.
        r.top += 30;
        r.left += 50;
        r.right -= 50;
        dc.DrawText(m_strLine1, &r, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    }
    {
        CFont small;
        small.CreateFont(16, 0, 0, 0, 16, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
        CScopedSelect use(dc, small);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(0x969696);
        // The second line starts 30 pixels below the first line's top, however many rows
        // the first one took.
        r.top += 30;
        r.left += 30;
        r.right -= 30;
        dc.DrawText(m_strLine2, &r, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    }
}
