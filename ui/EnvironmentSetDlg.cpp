#include "ui/EnvironmentSetDlg.h"
#include "app/Helpers.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "model/JsonDataManager.h"
#include <algorithm>

namespace {

// An address edit, one line high: the wheel over it moves the page's rows. As a multi-line
// edit it would take the wheel for lines of its own, which it does not have.
class CAddressEdit : public CEdit {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_MOUSEWHEEL && !(GET_KEYSTATE_WPARAM(wParam) & (MK_SHIFT | MK_CONTROL)))
            if (HWND page = ::GetParent(m_hWnd)) return ::SendMessageW(page, message, wParam, lParam);
        return CEdit::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

BEGIN_MESSAGE_MAP(CEnvironmentSetDlg, CDialog)
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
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
    m_nScrollPos = 0;
    BuildRows();
    UpdateScrollBar();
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
    if (::IsRectEmpty(&m_rcRow)) m_rcRow = RECT{ 10, kRowTop, 260, kRowTop + kRowStep };
    else ::OffsetRect(&m_rcRow, 0, kRowStep);

    // No prefix: a "&" in a group name is part of the name, not a mnemonic.
    CStatic* label = new CStatic;
    label->Create(groupName.c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_NOPREFIX, m_rcRow, this, m_nNextId++);
    label->SetFont(m_font, FALSE);

    // 750 pixels wide and 22 high, from x 280. The text scrolls sideways rather than
    // wrapping out of sight when an address is longer than the field.
    RECT r = { m_rcRow.left + 270, m_rcRow.top - 3, m_rcRow.right + 770, m_rcRow.bottom - 23 };
    CEdit* edit = new CAddressEdit;
    edit->Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_LOWERCASE | ES_AUTOHSCROLL, r, this, m_nNextId++);
    edit->SetFont(m_font, FALSE);
    edit->SetWindowText(GetEnviroUrl(groupName).c_str());
    // As the edit shows it (lower case): the save step tells the operator's changes by it.
    CString shown;
    edit->GetWindowText(shown);

    m_labels.push_back(label);
    m_edits.push_back(edit);
    m_shown.push_back(shown.Str());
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
    m_shown.clear();
    m_nNextId = kFirstId;
    m_bRowsBuilt = 0;
    return 1;
}

int CEnvironmentSetDlg::SaveUrls() {
    for (size_t i = 0; i < m_labels.size() && i < m_edits.size() && i < m_shown.size(); ++i) {
        CString group, url;
        m_labels[i]->GetWindowText(group);
        m_edits[i]->GetWindowText(url);
        if (url.Str() == m_shown[i]) continue;
        SetEnviroUrl(group.Str(), url.Str());
        m_shown[i] = url.Str();
    }
    return 1;
}

void CEnvironmentSetDlg::UpdateScrollBar() {
    if (!m_hWnd) return;
    RECT client;
    GetClientRect(&client);
    SCROLLINFO si = {};
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = m_edits.empty() ? 0 : m_rcRow.bottom + kRowTop;
    si.nPage = static_cast<UINT>(client.bottom > 0 ? client.bottom : 0);
    // The platform shows the bar only while the rows are more than the page shows.
    SetScrollInfo(SB_VERT, si);
    ScrollTo(m_nScrollPos);
}

void CEnvironmentSetDlg::ScrollTo(int pos) {
    SCROLLINFO si;
    if (!GetScrollInfo(SB_VERT, &si)) si.nMax = 0, si.nPage = 0;
    const int last = std::max(0, si.nMax - static_cast<int>(si.nPage) + 1);
    pos = std::min(std::max(pos, 0), last);
    if (pos != m_nScrollPos) {
        ScrollWindow(0, m_nScrollPos - pos);
        m_nScrollPos = pos;
    }
    SetScrollPos(SB_VERT, pos);
}

void CEnvironmentSetDlg::OnSize(UINT nType, int, int) {
    Default();
    // The settings dialog sizes the page to its tab after making it.
    if (nType != SIZE_MINIMIZED) UpdateScrollBar();
}

void CEnvironmentSetDlg::OnVScroll(UINT nSBCode, UINT, HWND) {
    SCROLLINFO si;
    if (!GetScrollInfo(SB_VERT, &si)) return;
    const int page = static_cast<int>(si.nPage);
    switch (nSBCode) {
    case SB_LINEUP: ScrollTo(m_nScrollPos - kRowStep); break;
    case SB_LINEDOWN: ScrollTo(m_nScrollPos + kRowStep); break;
    case SB_PAGEUP: ScrollTo(m_nScrollPos - page); break;
    case SB_PAGEDOWN: ScrollTo(m_nScrollPos + page); break;
    // The tracked position in full: the message's own carries only 16 bits.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(si.nTrackPos); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(si.nMax); break;
    default: break;
    }
}

BOOL CEnvironmentSetDlg::OnMouseWheel(UINT, short zDelta, POINT) {
    // A notch moves as far as on the advanced page: one pixel per unit of the wheel.
    ScrollTo(m_nScrollPos - zDelta);
    return TRUE;
}

void CEnvironmentSetDlg::OnDestroy() {
    // The rows go with the window; their objects must not outlive it into the next opening.
    ClearRows();
    Default();
}
