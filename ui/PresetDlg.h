#pragma once
// CPresetDlg: the preset bar (template 145): eight preset buttons and Save, Apply and
// Clear, skinned, over a stretched background. The main window constructs and destroys it
// with itself; nothing creates its window, so the bar is never shown and its buttons have
// no handlers. User-interface thread only.
#include "framework/Dialog.h"
#include "ui/PngButton.h"

class CPresetDlg : public CDialog {
public:
    CPresetDlg();

    static constexpr int kButtonCount = 11;
    // The controls the buttons are bound to, in the order of m_buttons.
    static const int kButtonIds[kButtonCount];

    CPngButton m_buttons[kButtonCount];

    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnPaint();
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
};
