/*
 * Shows three slot buttons and a cancel button and returns the number of the slot pressed. Each
 * slot handler goes through Choose, which stores the number in m_nSlot and closes the dialog with
 * OK; DoModal then hands that number to its caller. The captions come from the language table when
 * the window opens.
 */
#include "ui/SavePresetDlg.h"
#include "app/LanguageTable.h"
#include "app/resource.h"
#include "framework/Edit.h"
#include "framework/Gdi.h"

BEGIN_MESSAGE_MAP(CSavePresetDlg, CDialog)
    ON_BN_CLICKED(IDC_SAVE_PRESET_SLOT1, OnSlot1)
    ON_BN_CLICKED(IDC_SAVE_PRESET_SLOT2, OnSlot2)
    ON_BN_CLICKED(IDC_SAVE_PRESET_SLOT3, OnSlot3)
    ON_BN_CLICKED(IDC_SAVE_PRESET_CANCEL, OnCancelButton)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CSavePresetDlg::CSavePresetDlg(CWnd* pParent) : CDialog(IDD_SAVE_PRESET, pParent) {}

void CSavePresetDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_SAVE_PRESET_SLOT1, m_strSlot1);
    DDX_Text(pDX, IDC_SAVE_PRESET_SLOT2, m_strSlot2);
    DDX_Text(pDX, IDC_SAVE_PRESET_SLOT3, m_strSlot3);
    DDX_Text(pDX, IDC_SAVE_PRESET_CANCEL, m_strCancel);
}

BOOL CSavePresetDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const LanguageTable& lang = GetLanguageTable();
    m_strSlot1 = GetLanguageText(lang, L"UI_BTN_PRESET1");
    m_strSlot2 = GetLanguageText(lang, L"UI_BTN_PRESET2");
    m_strSlot3 = GetLanguageText(lang, L"UI_BTN_PRESET3");
    m_strCancel = GetLanguageText(lang, L"UI_CANCEL");
    // Copies the four strings into the button captions; until this call they exist only in the
    // members.
    UpdateData(FALSE);
    return TRUE;
}

void CSavePresetDlg::Choose(int slot) {
    m_nSlot = slot;
    OnOK();
}

void CSavePresetDlg::OnCancelButton() {
    m_nSlot = 0;
    OnCancel();
}

INT_PTR CSavePresetDlg::DoModal() {
    // A slot chosen at an earlier showing must not answer for this one (Enter reaches the
    // hidden OK button without choosing).
    m_nSlot = 0;
    INT_PTR r = CDialog::DoModal();
    return r == IDOK ? m_nSlot : 0;
}

void CSavePresetDlg::OnPaint() {
    CPaintDC dc(m_hWnd);
    CFont font;
    font.CreateFont(16, 0, 0, 0, 16, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    // Declared after the font, so it is destroyed first and the font is not deleted while
    // selected.
    CScopedSelect use(dc, font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(50, 50, 50));
    RECT r;
    GetClientRect(&r);
    // In a client 300 pixels wide the text runs from 30 to 270.
    r.top += 20;
    r.left += 30;
    r.right -= 30;
    dc.DrawText(GetLanguageText(GetLanguageTable(), L"NOTIFY_SAVE_BEFORE_SAVE_PRESET"), &r, DT_WORDBREAK | DT_VCENTER);
}
