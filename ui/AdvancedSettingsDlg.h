#pragma once
// CAdvancedSettingsDlg: the password-protected page of the settings dialog (template 150):
// the settings password, the smart-source switch, the environment switch (shown only) and
// one check box per group and per transmitter of the installation, in rows of four below
// painted section titles. The page scrolls vertically; it owns the check boxes it makes.
// The password and the smart-source switch are stored at once, the check states by the
// settings dialog when it applies. User-interface thread only.
#include "framework/Button.h"
#include "framework/Dialog.h"
#include "framework/Edit.h"
#include "framework/Gdi.h"
#include "framework/Static.h"
#include <string>
#include <vector>

class CAdvancedSettingsDlg : public CDialog {
public:
    CAdvancedSettingsDlg();
    ~CAdvancedSettingsDlg() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Each returns 1.
    int BuildCheckLists();
    int AddGroupCheckBox(const std::wstring& name);
    int AddTxCheckBox(const std::wstring& label);
    int ClearCheckLists();
    int RestoreCheckStates();

    // Layout of the check lists, in page client pixels.
    static constexpr int kColumnStep = 250;
    static constexpr int kRowHeight = 40;
    static constexpr int kFirstGroupId = 1500;
    static constexpr int kFirstTxId = 1550;

    CEdit m_editPsw[3];        // old, new, confirmation
    CStatic m_labelPsw[3];
    CButton m_btnApply;
    CButton m_btnSmartSource;  // 1034
    CButton m_btnEnviro;       // 1035, never enabled
    std::wstring m_strOldPsw;
    std::wstring m_strNewPsw;
    std::wstring m_strConfirmPsw;

    UINT m_nNextGroupId = kFirstGroupId;
    RECT m_rcGroup = { 0, 0, 0, 0 };
    UINT m_nNextTxId = kFirstTxId;
    RECT m_rcTx = { 0, 0, 0, 0 };
    CFont m_font;
    std::vector<CButton*> m_txBoxes;         // owned
    std::vector<std::wstring> m_txNames;     // true names, same order
    std::vector<CButton*> m_groupBoxes;      // owned
    std::vector<std::wstring> m_groupNames;  // same order
    int m_nScrollPos = 0;                    // how far the content is scrolled up, pixels

    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy);
    void OnVScroll(UINT nSBCode, UINT nPos, HWND hScrollBar);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, POINT pt);
    void OnApplyPassword();
    void OnSmartSourceCheck();
    void OnPaint();
    void OnDestroy();
    BOOL OnHelpInfo(HELPINFO*) { return FALSE; }

private:
    // A control's rectangle in page client coordinates.
    RECT ChildRect(HWND child) const;
    CButton* AddCheckBox(const std::wstring& label, RECT& layout, int anchor, UINT& nextId);
    // Moves the content so that it is scrolled up by pos pixels.
    void ScrollContentTo(int pos);
};
