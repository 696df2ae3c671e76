#pragma once
// CVideoDlg: the drag float, a captionless popup (template 132) showing a source tile's
// preview through a renderer of that tile's player. It follows the mouse while a source
// tile is dragged; once dropped it is a child of a display tile, which owns it, and it can
// be dragged again inside that tile. User-interface thread only.
#include "framework/Afx.h"
#include <string>
#include <vector>

class CWndStatic;

class CVideoDlg : public CDialog {
public:
    CVideoDlg();
    ~CVideoDlg() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The source tile's true and display names; empty without a source tile.
    std::wstring GetSourceName() const;
    std::wstring GetSourceDisplayName() const;
    // The source's true name as the node sent its bytes (CWndStatic::GetNameBytes).
    std::string GetSourceNameBytes() const;
    // Floats that exist now: every one is owned by a display tile or by a drag under way,
    // so once the views are cleared this is 0.
    static long GetLiveCount();
    // Takes a float that is still a popup off the screen before it becomes a display tile's
    // child or is destroyed, without hiding it; the window it had the activation from gets
    // it back. Nothing for a child or a hidden float.
    void LeaveScreen();
    // Creates the float as a hidden child of parent rather than as a popup: a copy for a
    // display tile, which never shows as a popup, then needs no window of its own on the
    // screen (under Wine an X window made and destroyed again for each). Falls back to the
    // popup when the template cannot be read.
    BOOL CreateHiddenChild(CWnd* parent);
    // The floats that exist now and show this source tile's preview.
    static std::vector<CVideoDlg*> FloatsOf(const CWndStatic* source);

    POINT m_ptLast = { 0x7FFFFFFF, 0x7FFFFFFF };    // screen coordinates
    POINT m_ptPress = { 0x7FFFFFFF, 0x7FFFFFFF };   // screen coordinates
    CWndStatic* m_pSourceTile = nullptr;

    DECLARE_MESSAGE_MAP()

protected:
    void OnKillFocus(HWND hNewWnd);
    void OnLButtonDown(UINT flags, POINT pt);
    void OnRButtonDown(UINT, POINT) { Default(); }
    void OnMouseMove(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    void OnLButtonDblClk(UINT, POINT) {}
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
};
