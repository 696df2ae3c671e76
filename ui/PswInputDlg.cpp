#include "ui/PswInputDlg.h"
#include "app/LanguageTable.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "framework/Edit.h"
#include <algorithm>
#include <climits>

void WipeText(std::wstring& text) {
    // An empty text has no characters to overwrite. The length is turned into bytes: 8 characters
    // of 2 bytes wipe 16.
    if (!text.empty()) ::SecureZeroMemory(&text[0], text.size() * sizeof(wchar_t));
    text.clear();
}

CPswInputDlg::CPswInputDlg(CWnd* pParent) : CDialog(IDD_PSW_INPUT, pParent) {}

int CPswInputDlg::FieldLimit() {
    return std::max(kPasswordLimit, static_cast<int>(std::min<size_t>(theApp.m_strPassword.size(), INT_MAX)));
}

void CPswInputDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_PSW_EDIT, m_strPassword);
    DDV_MaxChars(pDX, IDC_PSW_EDIT, m_strPassword, FieldLimit());
    DDX_Text(pDX, IDC_PSW_LABEL, m_strLabel);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CPswInputDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const LanguageTable& lang = GetLanguageTable();
    m_strLabel = GetLanguageText(lang, L"UI_CFG_PSW");
    m_btnCancel.SetWindowText(GetLanguageText(lang, L"UI_CFG_PSW_CANCEL").c_str());
    m_btnOK.SetWindowText(GetLanguageText(lang, L"UI_CFG_PSW_APLY").c_str());
    UpdateData(FALSE);
    ::SetFocus(GetDlgItemHwnd(IDC_PSW_EDIT));
    return FALSE;   // the focus is set
}

void CPswInputDlg::OnOK() {
    UpdateData(TRUE);
    // Nothing of the password stays in a window once it has been read.
    ::SetDlgItemTextW(m_hWnd, IDC_PSW_EDIT, L"");
    CDialog::OnOK();
}

INT_PTR CPswInputDlg::DoModal() {
    INT_PTR r = CDialog::DoModal();
    int result = 0;
    // The comparison is exact, upper and lower case included.
    if (r == IDOK) result = m_strPassword == theApp.m_strPassword ? 1 : -1;
    WipeText(m_strPassword);
    return result;
}
