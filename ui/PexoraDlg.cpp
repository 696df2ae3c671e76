#include "ui/PexoraDlg.h"
#include "app/LanguageTable.h"
#include "app/resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

CPexoraDlg::CPexoraDlg(CWnd* pParent) : CDialog(IDD_PEXORA_DIALOG, pParent) {
    m_hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDI_MAINICON));
}

BEGIN_MESSAGE_MAP(CPexoraDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_ERASEBKGND()
    ON_WM_HELPINFO()
    ON_BN_CLICKED(IDC_BTN_CLOSE, OnBnClickedClose)
    ON_COMMAND(1008, OnNothing)
    ON_COMMAND(1015, OnNothing)
    ON_COMMAND(1017, OnNothing)
    ON_COMMAND(1030, OnNothing)
END_MESSAGE_MAP()

void CPexoraDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_BTN_CLOSE, m_btnClose);
}

BOOL CPexoraDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    wchar_t about[128] = {0};
    ::LoadStringW(AfxGetResourceHandle(), IDS_ABOUTBOX, about, 127);
    if (about[0]) {
        HMENU menu = GetSystemMenu(FALSE);
        if (menu) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    ShowWindow(SW_MAXIMIZE);
    // Without a window manager (Wine on a bare X server) maximising a captionless popup
    // does nothing, so the window takes the work area itself when it was not given it.
    RECT work, now;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(&now);
    if (!::EqualRect(&work, &now))
        SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top, SWP_NOZORDER);
    Invalidate(TRUE);
    return TRUE;
}

void CPexoraDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX || (nID >= 16 && nID <= 31)) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

BOOL CPexoraDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CPexoraDlg::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT rc;
    GetClientRect(&rc);
    HBRUSH bg = ::CreateSolidBrush(RGB(0x1E, 0x22, 0x28));
    ::FillRect(dc, &rc, bg);
    ::DeleteObject(bg);
    ::EndPaint(m_hWnd, &ps);
}

HCURSOR CPexoraDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

BOOL CPexoraDlg::OnEraseBkgnd(HDC) { return TRUE; }

void CPexoraDlg::OnBnClickedClose() {
    const LanguageTable& lang = GetLanguageTable();
    std::wstring text = GetLanguageText(lang, L"NOTIFY_EXIT_MSGBOX");
    std::wstring caption = GetLanguageText(lang, L"NOTIFY");
    if (MessageBox(text.c_str(), caption.c_str(), MB_OKCANCEL) != IDOK) return;
    m_btnClose.EnableWindow(FALSE);
    StopPreviews();
    EndDialog(IDOK);
}

void CPexoraDlg::StopPreviews() {}

void CPexoraDlg::Shutdown() {}
