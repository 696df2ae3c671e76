#pragma once
// CEnvironmentDlg: the environment page of a group (template 109 with HTML resource 108),
// shown maximised and modally by the main window, which sets its address first. A
// navigation to an address with "pexora://" in it is the page's way of closing the dialog.
// It can be made by class name. User-interface thread only.
//
// The page itself appears only where the platform has a browser engine (Windows); under
// Wine without one the dialog opens empty and closes as usual.
#include "framework/HtmlDialog.h"
#include "framework/RuntimeClass.h"
#include <string>

class CEnvironmentDlg : public CDHtmlDialog {
    DECLARE_DYNCREATE(CEnvironmentDlg)

public:
    CEnvironmentDlg();
    CEnvironmentDlg(UINT nIDTemplate, UINT nHtmlResID);

    void SetUrl(const std::wstring& url) { m_strUrl = url; }
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // True when a navigation to url is the page asking to close the dialog.
    static bool IsCloseAddress(const wchar_t* url);

    std::wstring m_strUrl;

    DECLARE_DHTML_EVENT_MAP()

protected:
    BOOL OnInitDialog() override;
    void OnBeforeNavigate(IDispatch* pDisp, LPCWSTR szUrl, bool* pCancel) override;
    HRESULT OnButtonOK(IHTMLElement* pElement);
    HRESULT OnButtonCancel(IHTMLElement* pElement);
};
