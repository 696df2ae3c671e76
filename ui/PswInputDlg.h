#pragma once
// CPswInputDlg: the modal question for the settings password before the advanced page
// (template 152). The entered text lives only until DoModal has compared it.
// User-interface thread only.
#include "framework/Button.h"
#include "framework/Dialog.h"
#include <string>

class CPswInputDlg : public CDialog {
public:
    explicit CPswInputDlg(CWnd* pParent = nullptr);

    // 1 when the operator confirmed the settings password, -1 when a wrong one, 0 when the
    // question was cancelled. The entered text is wiped before it returns.
    INT_PTR DoModal() override;

    // What a password edit of the settings takes at most, unless the stored password is
    // longer (a configuration file written by hand or elsewhere).
    static constexpr int kPasswordLimit = 64;
    // What the password edits take: kPasswordLimit, or the stored password's length when
    // that is more, so the stored password can always be typed.
    static int FieldLimit();

    std::wstring m_strPassword;   // the entered text, until DoModal compares it
    std::wstring m_strLabel;
    CButton m_btnOK;
    CButton m_btnCancel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// Overwrites the text's characters before emptying it, so a password does not stay behind
// in freed memory.
void WipeText(std::wstring& text);
