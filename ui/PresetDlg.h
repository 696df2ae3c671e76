#pragma once
// CPresetDlg: the preset bar (template 145). The main window constructs and destroys it with
// itself; nothing creates its window. User-interface thread only.
// TODO(preset bar): its eleven skinned buttons and painting come with the preset dialog;
// since no window is ever made for it, nothing shows the missing parts.
#include "framework/Dialog.h"

class CPresetDlg : public CDialog {
public:
    CPresetDlg();
};
