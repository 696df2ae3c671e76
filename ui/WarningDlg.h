#pragma once
// CWarningDlg: the modal dialog shown when the connection to the control node fails: two
// painted lines of explanation and two buttons. Button 1012 (reconnect, the default) ends
// it with IDCANCEL, as Escape and the close box do; button 1013 (settings) with IDOK.
// The main window owns one instance and sets its texts before each showing.
// User-interface thread only.
#include "framework/Dialog.h"
#include <string>

class CWarningDlg : public CDialog {
public:
    explicit CWarningDlg(CWnd* pParent = nullptr);

    void SetButtonTexts(const std::wstring& button1, const std::wstring& button2);
    void SetDescriptions(const std::wstring& line1, const std::wstring& line2);

    std::wstring m_strButton1;   // text of button 1012
    std::wstring m_strButton2;   // text of button 1013
    std::wstring m_strLine1;     // first line: large, black
    std::wstring m_strLine2;     // second line: small, grey

    DECLARE_MESSAGE_MAP()

protected:
    BOOL OnInitDialog() override;
    void OnPaint();
    BOOL OnHelpInfo(HELPINFO*) { return FALSE; }
    void OnReconnect() { OnCancel(); }
    void OnSettings() { OnOK(); }
};
