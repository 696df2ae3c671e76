#pragma once
// CDlgSetting: the main window's modal settings dialog (template 136). User-interface
// thread only.
// TODO(settings): the tab control and its pages come with the settings dialog; until then
// the dialog opens empty and closes with its close box or Escape, changing nothing.
#include "framework/Dialog.h"

class CDlgSetting : public CDialog {
public:
    CDlgSetting();
};
