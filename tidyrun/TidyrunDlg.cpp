/*
 * Offers a check box and, on OK, deletes the data folder if the box is ticked. The OK handler gets
 * the path from GetConfigFolderPath and passes it to RemoveFolderTree on the same thread, so the
 * dialog stays open until the removal ends. Cancel just closes it.
 */
#include "tidyrun/TidyrunDlg.h"
#include "tidyrun/RemoveTree.h"
#include <shlobj.h>

BEGIN_MESSAGE_MAP(CTidyrunDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_BTN_OK, OnBnClickedOk)
    ON_BN_CLICKED(IDC_BTN_CANCEL, OnBnClickedCancel)
END_MESSAGE_MAP()

CTidyrunDlg::CTidyrunDlg(CWnd* pParent)
    : CDialog(IDD_TIDYRUN_DIALOG, pParent),
      m_hIcon(::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

void CTidyrunDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHECK_REMOVE_CONFIG, m_checkRemoveConfig);
}

BOOL CTidyrunDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    return TRUE;
}

void CTidyrunDlg::OnPaint() {
    if (!::IsIconic(m_hWnd)) {
        CDialog::OnPaint();
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT rect;
    GetClientRect(&rect);
    // Centres the icon, with + 1 rounding an odd gap up: a width of 37 and a 32-pixel icon give (5
    // + 1) / 2 = 3.
    int x = (rect.right - rect.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (rect.bottom - rect.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &ps);
}

HCURSOR CTidyrunDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

std::wstring CTidyrunDlg::GetConfigFolderPath() {
    wchar_t documents[MAX_PATH] = { 0 };
    // FALSE means a missing Documents folder is not created; a failed lookup ends as an empty
    // path, which OnBnClickedOk takes as nothing to remove.
    BOOL ok = ::SHGetSpecialFolderPathW(nullptr, documents, CSIDL_PERSONAL, FALSE);
    return MakeConfigFolderPath(ok, documents);
}

void CTidyrunDlg::OnBnClickedOk() {
    UpdateData(TRUE);
    if (m_checkRemoveConfig.SendMessage(BM_GETCHECK) == BST_CHECKED) {
        std::wstring folder = GetConfigFolderPath();
        // Silent by design: what cannot be removed stays, and the dialog closes all the same.
        if (!folder.empty()) RemoveFolderTree(folder);
    }
    CDialog::OnOK();
}

void CTidyrunDlg::OnBnClickedCancel() { EndDialog(IDCANCEL); }
