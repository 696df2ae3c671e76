#include "ui/VideoListDlg.h"
#include "app/resource.h"

VideoListDlg::VideoListDlg() : CDialog(IDD_VIDEOLIST) {}

BOOL VideoListDlg::PreTranslateMessage(MSG* pMsg) {
    // Enter and Escape would end a dialog; a panel inside the main window keeps running.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}
