#pragma once
// CDlgConnSetting: the connection page of the settings dialog (template 137): the node's
// address and Connect, which applies the settings, stores the address and reconnects.
// User-interface thread only.
#include "framework/Button.h"
#include "framework/Dialog.h"
#include "framework/Edit.h"
#include "framework/Static.h"
#include <string>

class CDlgConnSetting : public CDialog {
public:
    CDlgConnSetting();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    static constexpr int kMaxAddressChars = 15;

    std::wstring m_strIp;
    CStatic m_label;
    CEdit m_editIp;
    CButton m_btnConnect;

    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnConnect();
};

// 1 when text is an address the page accepts: 7 to 15 characters, only digits and
// exactly three dots, each of the four parts a decimal number of 0..255 (an empty part
// reads as 0); else 0. When accepted and dotted is given, it receives the four numbers in
// plain dotted decimal ("10..20.3" -> "10.0.20.3", "010.1.2.3" -> "10.1.2.3"), the form the
// socket layer reads as they were read here (it would take a leading 0 for octal).
int IsValidIpAddress(const char* text, std::string* dotted = nullptr);
