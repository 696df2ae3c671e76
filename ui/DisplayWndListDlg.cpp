#include "ui/DisplayWndListDlg.h"
#include "app/resource.h"

CDisplayWndListDlg::CDisplayWndListDlg() : CDialog(IDD_DISPLAYLIST) {}
