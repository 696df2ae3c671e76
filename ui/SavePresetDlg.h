#pragma once
// CSavePresetDlg: the modal question into which of the three quick-preset slots the
// current switching goes (template 147). User-interface thread only.
#include "framework/Dialog.h"
#include <string>

class CSavePresetDlg : public CDialog {
public:
    explicit CSavePresetDlg(CWnd* pParent = nullptr);

    // The chosen slot, 1 to 3, or 0 when cancelled or closed otherwise (the close box,
    // Escape, Enter on the hidden OK button).
    INT_PTR DoModal() override;

    int m_nSlot = 0;
    std::wstring m_strSlot1;
    std::wstring m_strSlot2;
    std::wstring m_strSlot3;
    std::wstring m_strCancel;

    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnSlot1() { Choose(1); }
    void OnSlot2() { Choose(2); }
    void OnSlot3() { Choose(3); }
    void OnCancelButton();
    void OnPaint();

private:
    void Choose(int slot);
};
