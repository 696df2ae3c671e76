#include "ui/EnvironmentSetDlg.h"
#include "app/Helpers.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "model/JsonDataManager.h"
#include <algorithm>

BEGIN_MESSAGE_MAP(CEnvironmentSetDlg, CDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CEnvironmentSetDlg::CEnvironmentSetDlg() : CDialog(IDD_ENVIRONMENT_SET) {}

CEnvironmentSetDlg::~CEnvironmentSetDlg() { ClearRows(); }

BOOL CEnvironmentSetDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CEnvironmentSetDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_font.CreateFont(18, 0, 0, 0, 1, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    m_rcRow = RECT{ 0, 0, 0, 0 };
    BuildRows();
    return TRUE;
}

int CEnvironmentSetDlg::BuildRows() {
    if (!m_labels.empty() || !m_edits.empty()) ClearRows();
    const std::vector<std::wstring>& off = theApp.m_vecDisabledGroups;
    CGather groups;
    CJsonDataManager::GetInstance()->GetGroupList(groups);
    for (const std::string& name : groups.GetNamesBySequence()) {
        std::wstring wide = Utf8ToWString(name);
        if (std::find(off.begin(), off.end(), wide) == off.end()) AddRow(wide);
    }
    return 1;
}

int CEnvironmentSetDlg::AddRow(const std::wstring& groupName) {
    if (::IsRectEmpty(&m_rcRow)) m_rcRow = RECT{ 10, 21, 260, 63 };
    else ::OffsetRect(&m_rcRow, 0, 42);

    // No prefix: a "&" in a group name is part of the name, not a mnemonic.
    CStatic* label = new CStatic;
    label->Create(groupName.c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_NOPREFIX, m_rcRow, this, m_nNextId++);
    label->SetFont(m_font, FALSE);

    // 750 pixels wide and 22 high, from x 280. The text scrolls sideways rather than
    // wrapping out of sight when an address is longer than the field.
    RECT r = { m_rcRow.left + 270, m_rcRow.top - 3, m_rcRow.right + 770, m_rcRow.bottom - 23 };
    CEdit* edit = new CEdit;
    edit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_LOWERCASE | ES_AUTOHSCROLL, r, this, m_nNextId++);
    edit->SetFont(m_font, FALSE);
    edit->SetWindowText(GetEnviroUrl(groupName).c_str());

    m_labels.push_back(label);
    m_edits.push_back(edit);
    return 1;
}

int CEnvironmentSetDlg::ClearRows() {
    for (CStatic* s : m_labels) {
        s->DestroyWindow();
        delete s;
    }
    for (CEdit* e : m_edits) {
        e->DestroyWindow();
        delete e;
    }
    m_labels.clear();
    m_edits.clear();
    m_nNextId = kFirstId;
    m_bRowsBuilt = 0;
    return 1;
}

int CEnvironmentSetDlg::SaveUrls() {
    for (size_t i = 0; i < m_labels.size() && i < m_edits.size(); ++i) {
        CString group, url;
        m_labels[i]->GetWindowText(group);
        m_edits[i]->GetWindowText(url);
        SetEnviroUrl(group.Str(), url.Str());
    }
    return 1;
}

void CEnvironmentSetDlg::OnDestroy() {
    // The rows go with the window; their objects must not outlive it into the next opening.
    ClearRows();
    Default();
}
