#include "ui/AdvancedSettingsDlg.h"
#include "app/Helpers.h"
#include "app/LanguageTable.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "model/JsonDataManager.h"
#include "ui/PswInputDlg.h"
#include <algorithm>

namespace {

std::wstring Lang(const wchar_t* key) { return GetLanguageText(GetLanguageTable(), key); }

// Without group boxes the transmitter title stands 130 pixels below the environment box
// (see OnPaint); the first transmitter row keeps to its title the distance a group row
// keeps to its own.
const int kTxAnchorWithoutGroups = 90;

}  // namespace

BEGIN_MESSAGE_MAP(CAdvancedSettingsDlg, CDialog)
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_BN_CLICKED(IDC_ADV_APPLY, OnApplyPassword)
    ON_BN_CLICKED(IDC_ADV_SMART_SRC, OnSmartSourceCheck)
    ON_WM_PAINT()
    ON_WM_MOUSEWHEEL()
    ON_WM_DESTROY()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CAdvancedSettingsDlg::CAdvancedSettingsDlg() : CDialog(IDD_ADVANCED_SETTINGS) {}

CAdvancedSettingsDlg::~CAdvancedSettingsDlg() {
    ClearCheckLists();
    WipeText(m_strOldPsw);
    WipeText(m_strNewPsw);
    WipeText(m_strConfirmPsw);
}

void CAdvancedSettingsDlg::DoDataExchange(CDataExchange* pDX) {
    std::wstring* texts[3] = { &m_strOldPsw, &m_strNewPsw, &m_strConfirmPsw };
    for (int i = 0; i < 3; ++i) {
        DDX_Control(pDX, IDC_ADV_OLD_PSW + i, m_editPsw[i]);
        DDX_Text(pDX, IDC_ADV_OLD_PSW + i, *texts[i]);
        DDV_MaxChars(pDX, IDC_ADV_OLD_PSW + i, *texts[i], CPswInputDlg::FieldLimit());
        DDX_Control(pDX, IDC_ADV_OLD_PSW_LABEL + i, m_labelPsw[i]);
    }
    DDX_Control(pDX, IDC_ADV_APPLY, m_btnApply);
    DDX_Control(pDX, IDC_ADV_SMART_SRC, m_btnSmartSource);
    DDX_Control(pDX, IDC_ADV_ENVIRO, m_btnEnviro);
}

BOOL CAdvancedSettingsDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CAdvancedSettingsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const wchar_t* labels[3] = { L"UI_CFG_OLD_PSW", L"UI_CFG_NEW_PSW", L"UI_CFG_CONFIRM_PSW" };
    for (int i = 0; i < 3; ++i) m_labelPsw[i].SetWindowText(Lang(labels[i]).c_str());
    m_btnApply.SetWindowText(Lang(L"UI_CFG_PSW_APLY").c_str());
    m_btnSmartSource.SetWindowText(Lang(L"UI_CFG_SELECT_SMART_SRC").c_str());
    m_btnEnviro.SetWindowText(Lang(L"UI_BTN_ENVIRO_CTRL").c_str());
    m_btnSmartSource.SetCheck(theApp.m_bSmartSource ? BST_CHECKED : BST_UNCHECKED);
    m_btnEnviro.SetCheck(CLocalConfig::GetInstance()->m_nEnviro ? BST_CHECKED : BST_UNCHECKED);

    m_font.CreateFont(18, 0, 0, 0, 1, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");

    RECT client;
    GetClientRect(&client);
    m_rcTx = RECT{ 0, 0, 0, client.bottom + 200 };
    m_rcGroup = RECT{ 0, 0, 0, 0 };
    BuildCheckLists();
    RestoreCheckStates();

    SCROLLINFO si = {};
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // To 100 pixels past the lower of the two lists: without transmitters the group list
    // may reach further down than the transmitter rectangle's starting bottom.
    si.nMax = std::max(m_rcTx.bottom, m_rcGroup.bottom) - client.top + 100;
    si.nPage = static_cast<UINT>(client.bottom - client.top);
    si.nPos = 0;
    SetScrollInfo(SB_VERT, si);
    m_nScrollPos = 0;
    return TRUE;
}

RECT CAdvancedSettingsDlg::ChildRect(HWND child) const {
    RECT r = { 0, 0, 0, 0 };
    if (!child) return r;
    ::GetWindowRect(child, &r);
    ScreenToClient(&r);
    return r;
}

int CAdvancedSettingsDlg::ClearCheckLists() {
    for (CButton* b : m_txBoxes) {
        b->DestroyWindow();
        delete b;
    }
    for (CButton* b : m_groupBoxes) {
        b->DestroyWindow();
        delete b;
    }
    m_txBoxes.clear();
    m_txNames.clear();
    m_groupBoxes.clear();
    m_groupNames.clear();
    m_nNextGroupId = kFirstGroupId;
    m_nNextTxId = kFirstTxId;
    // The next lists are laid out from the top again. The transmitter rectangle keeps its
    // bottom: without transmitters that bottom is what the scroll range is made of.
    m_rcGroup = RECT{ 0, 0, 0, 0 };
    m_rcTx = RECT{ 0, 0, 0, m_rcTx.bottom };
    return 1;
}

int CAdvancedSettingsDlg::BuildCheckLists() {
    // Either list may be the only one filled (groups without transmitters): both go, or the
    // survivors would be listed twice.
    if (!m_txBoxes.empty() || !m_groupBoxes.empty()) ClearCheckLists();
    CGather groups;
    CJsonDataManager::GetInstance()->GetGroupList(groups);
    for (const std::string& name : groups.GetNamesBySequence()) {
        std::wstring wide = Utf8ToWString(name);
        AddGroupCheckBox(wide);
        m_groupNames.push_back(wide);
    }
    std::vector<CPXDevice> tx;
    CJsonDataManager::GetInstance()->GetTxList(tx);
    for (const CPXDevice& d : tx) {
        AddTxCheckBox(Utf8ToWString(d.m_strAliasName));
        m_txNames.push_back(Utf8ToWString(d.m_strName));
    }
    return 1;
}

CButton* CAdvancedSettingsDlg::AddCheckBox(const std::wstring& label, RECT& layout, int anchor, UINT& nextId) {
    if (::IsRectEmpty(&layout)) {
        layout = RECT{ 10, anchor + 120, 10 + kColumnStep, anchor + 120 + kRowHeight };
    } else if (layout.left / kColumnStep >= 3) {
        ::OffsetRect(&layout, -3 * kColumnStep, kRowHeight);
    } else {
        ::OffsetRect(&layout, kColumnStep, 0);
    }
    CButton* box = new CButton;
    // Automatic: a click ticks and unticks the box by itself.
    box->Create(label.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_NOTIFY, layout, this, nextId++);
    box->SetFont(m_font, FALSE);
    box->SetCheck(BST_CHECKED);
    return box;
}

int CAdvancedSettingsDlg::AddGroupCheckBox(const std::wstring& name) {
    int anchor = ChildRect(m_btnEnviro.m_hWnd).bottom;
    m_groupBoxes.push_back(AddCheckBox(name, m_rcGroup, anchor, m_nNextGroupId));
    return 1;
}

int CAdvancedSettingsDlg::AddTxCheckBox(const std::wstring& label) {
    int anchor = m_groupBoxes.empty() ? ChildRect(m_btnEnviro.m_hWnd).bottom + kTxAnchorWithoutGroups : m_rcGroup.bottom;
    m_txBoxes.push_back(AddCheckBox(label, m_rcTx, anchor, m_nNextTxId));
    return 1;
}

int CAdvancedSettingsDlg::RestoreCheckStates() {
    auto untick = [](const std::vector<std::wstring>& off, const std::vector<std::wstring>& names,
                     const std::vector<CButton*>& boxes) {
        for (const std::wstring& name : off) {
            auto it = std::find(names.begin(), names.end(), name);
            if (it != names.end()) boxes[it - names.begin()]->SetCheck(BST_UNCHECKED);
        }
    };
    untick(theApp.m_vecDisabledTx, m_txNames, m_txBoxes);
    untick(theApp.m_vecDisabledGroups, m_groupNames, m_groupBoxes);
    return 1;
}

void CAdvancedSettingsDlg::OnApplyPassword() {
    UpdateData(TRUE);
    const std::wstring notice = Lang(L"NOTIFY");
    if (m_strOldPsw != theApp.m_strPassword) {
        MessageBox(Lang(L"NOTIFY_PSW_ERROR").c_str(), notice.c_str(), MB_OK);
    } else if (m_strNewPsw != m_strConfirmPsw) {
        MessageBox(Lang(L"NOTIFY_PSW_NO_SAME").c_str(), notice.c_str(), MB_OK);
    } else if (MessageBox(Lang(L"NOTIFY_PSW_SAVE").c_str(), notice.c_str(), MB_YESNO) == IDYES) {
        theApp.m_strPassword = m_strNewPsw;
        // A password the file does not hold may be asked for in vain at the next start.
        if (!CLocalConfig::GetInstance()->SetPsw(m_strNewPsw))
            MessageBox(Lang(L"NOTIFY_PSW_SAVE_FAIL").c_str(), notice.c_str(), MB_OK);
    }
    // Whatever the answer, no password stays in the fields or in the page.
    WipeText(m_strOldPsw);
    WipeText(m_strNewPsw);
    WipeText(m_strConfirmPsw);
    UpdateData(FALSE);
}

void CAdvancedSettingsDlg::OnSmartSourceCheck() {
    theApp.m_bSmartSource = m_btnSmartSource.GetCheck() == BST_CHECKED ? 1 : 0;
    CLocalConfig::GetInstance()->SetAutoSwitch(theApp.m_bSmartSource);
}

void CAdvancedSettingsDlg::ScrollContentTo(int pos) {
    ScrollWindow(0, m_nScrollPos - pos);
    m_nScrollPos = pos;
}

void CAdvancedSettingsDlg::OnSize(UINT nType, int cx, int cy) {
    Default();
    (void)cx;
    if (nType == SIZE_MINIMIZED || !m_hWnd) return;
    // The settings dialog sizes the page to its tab: the bar's page follows, or the end of
    // a long list could not be scrolled into view.
    SCROLLINFO si;
    if (!GetScrollInfo(SB_VERT, &si)) return;
    si.fMask = SIF_PAGE;
    si.nPage = static_cast<UINT>(cy);
    SetScrollInfo(SB_VERT, si);
    int last = std::max(0, si.nMax - cy);
    if (m_nScrollPos > last) {
        ScrollContentTo(last);
        SetScrollPos(SB_VERT, last);
    }
}

void CAdvancedSettingsDlg::OnVScroll(UINT nSBCode, UINT, HWND) {
    if (nSBCode != SB_THUMBTRACK) {
        Default();
        return;
    }
    SCROLLINFO si;
    GetScrollInfo(SB_VERT, &si);
    // The tracked position in full: the message's own carries only 16 bits. The thumb's
    // last position lies one past the content's end; it shows the end rather than being
    // dropped, so a quick drag to the bottom does not stop short of it.
    int pos = std::min(static_cast<int>(si.nTrackPos), std::max(0, si.nMax - static_cast<int>(si.nPage)));
    ScrollContentTo(pos);
    SetScrollPos(SB_VERT, pos);
}

BOOL CAdvancedSettingsDlg::OnMouseWheel(UINT, short zDelta, POINT) {
    SCROLLINFO si;
    GetScrollInfo(SB_VERT, &si);
    int range = si.nMax - static_cast<int>(si.nPage);
    if (range >= 5) {
        int pos = std::min(std::max(si.nPos - zDelta, 0), range);
        SetScrollPos(SB_VERT, pos);
        ScrollContentTo(pos);
    }
    return static_cast<BOOL>(Default());
}

void CAdvancedSettingsDlg::OnPaint() {
    CPaintDC dc(m_hWnd);
    RECT client;
    GetClientRect(&client);
    CScopedSelect useFont(dc, m_font);
    dc.SetBkMode(TRANSPARENT);
    // A section: a full-width line at lineY, the title below it from titleTop to titleBottom.
    auto section = [&](const wchar_t* key, int lineY, int titleTop, int titleBottom) {
        dc.MoveTo(0, lineY);
        dc.LineTo(client.right, lineY);
        RECT title = { 10, titleTop, client.right, titleBottom };
        // Vertical centring without single-line drawing keeps the title at its top.
        dc.DrawText(Lang(key), &title, DT_VCENTER);
    };
    auto below = [&](const wchar_t* key, int bottom) { section(key, bottom + 40, bottom + 50, bottom + 90); };

    int top = ChildRect(m_editPsw[0].m_hWnd).top;
    section(L"UI_CFG_PSW_EDT", top - 80, top - 70, top - 30);
    below(L"UI_CFG_SET_SMART_SRC", ChildRect(m_btnApply.m_hWnd).bottom);
    below(L"UI_CFG_SET_ENVIRO", ChildRect(m_btnSmartSource.m_hWnd).bottom);
    RECT enviro = ChildRect(m_btnEnviro.m_hWnd);
    below(L"UI_CFG_GROUP_SET", enviro.bottom);
    if (!m_groupBoxes.empty())
        below(L"UI_CFG_TX_SET", ChildRect(m_groupBoxes.back()->m_hWnd).bottom);
    else
        section(L"UI_CFG_TX_SET", enviro.bottom + 130, enviro.top + 180, enviro.bottom + 180);
}

void CAdvancedSettingsDlg::OnDestroy() {
    // The boxes go with the window; their objects must not outlive it into the next opening.
    ClearCheckLists();
    WipeText(m_strOldPsw);
    WipeText(m_strNewPsw);
    WipeText(m_strConfirmPsw);
    Default();
}
