/*
 * Does all its work during startup: the dialog runs modally, and returning FALSE then skips the
 * message loop.
 */
#include "tidyrun/TidyrunApp.h"
#include "tidyrun/TidyrunDlg.h"
#include <commctrl.h>

CTidyrunApp theApp;

BOOL CTidyrunApp::InitInstance() {
    INITCOMMONCONTROLSEX icc = { 8, ICC_WIN95_CLASSES };
    ::InitCommonControlsEx(&icc);
    CWinAppEx::InitInstance();
    AfxEnableControlContainer();
    {
        CTidyrunDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        // Cleared while dlg still exists, since the pointer would otherwise outlive it.
        m_pMainWnd = nullptr;
    }
    return FALSE;
}
