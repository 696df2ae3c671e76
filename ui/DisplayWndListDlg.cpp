#include "ui/DisplayWndListDlg.h"
#include "app/resource.h"

CDisplayWndListDlg::CDisplayWndListDlg() : CDialog(IDD_DISPLAYLIST) {}
CDisplayWndListDlg::~CDisplayWndListDlg() = default;

BEGIN_MESSAGE_MAP(CDisplayWndListDlg, CDialog)
END_MESSAGE_MAP()

BOOL CDisplayWndListDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}
void CDisplayWndListDlg::SetPagingButtons(CWnd* left, CWnd* right) { m_pBtnLeft = left; m_pBtnRight = right; }
void CDisplayWndListDlg::PageLeft(int) {}
void CDisplayWndListDlg::PageRight(int) {}
void CDisplayWndListDlg::ClearTiles() {}
void CDisplayWndListDlg::RemoveAllTileWindows() {}
BOOL CDisplayWndListDlg::OnInitDialog() { return CDialog::OnInitDialog(); }
void CDisplayWndListDlg::OnLButtonDown(UINT, POINT) {}
void CDisplayWndListDlg::OnMouseMove(UINT, POINT) {}
void CDisplayWndListDlg::OnLButtonUp(UINT, POINT) {}
HBRUSH CDisplayWndListDlg::OnCtlColor(HDC, HWND, UINT) { return nullptr; }
