#include "ui/VideoListDlg.h"
#include "app/resource.h"

VideoListDlg::VideoListDlg() : CDialog(IDD_VIDEOLIST) {}
VideoListDlg::~VideoListDlg() = default;

BEGIN_MESSAGE_MAP(VideoListDlg, CDialog)
END_MESSAGE_MAP()

BOOL VideoListDlg::PreTranslateMessage(MSG* pMsg) {
    // Enter and Escape would end a dialog; a panel inside the main window keeps running.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void VideoListDlg::SetPagingButtons(CWnd* left, CWnd* right) { m_pBtnLeft = left; m_pBtnRight = right; }
void VideoListDlg::ResetLayout() {}
void VideoListDlg::PageLeft(int) {}
void VideoListDlg::PageRight(int) {}
void VideoListDlg::StopAllPreviews() {}
BOOL VideoListDlg::OnInitDialog() { return CDialog::OnInitDialog(); }
void VideoListDlg::OnDestroy() {}
void VideoListDlg::OnMouseMove(UINT, POINT) {}
void VideoListDlg::OnLButtonDown(UINT, POINT) {}
void VideoListDlg::OnLButtonUp(UINT, POINT) {}
HBRUSH VideoListDlg::OnCtlColor(HDC, HWND, UINT) { return nullptr; }
