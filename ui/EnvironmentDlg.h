#pragma once
// CEnvironmentDlg: the environment page dialog (template 109 showing HTML resource 108),
// shown modally by the main window. User-interface thread only.
// TODO(environment): the page and its template come with the environment dialog; no
// button of the main window opens it yet.
#include "framework/Dialog.h"

class CEnvironmentDlg : public CDialog {
public:
    CEnvironmentDlg(UINT nIDTemplate, UINT nHtmlResID);

    UINT m_nHtmlResID;
};
