#pragma once
// CAboutDlg: the About box of the main window's system menu; its icon, caption, version
// line and OK button all come from dialog template 100. User-interface thread only.
#include "framework/Dialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};
