#include "ui/DlgSetting.h"
#include "app/resource.h"

CDlgSetting::CDlgSetting() : CDialog(IDD_SETTING) {}
