#pragma once
// CDlgVersion: the version page of the settings dialog (template 138), which only paints
// the language file's version text. User-interface thread only.
#include "framework/Dialog.h"

class CDlgVersion : public CDialog {
public:
    CDlgVersion();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    DECLARE_MESSAGE_MAP()

protected:
    void OnPaint();
};
