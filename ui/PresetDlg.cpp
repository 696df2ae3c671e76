#include "ui/PresetDlg.h"
#include "app/resource.h"

CPresetDlg::CPresetDlg() : CDialog(IDD_PRESET) {}
