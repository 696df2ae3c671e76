#pragma once
// CTVInfoStatic: the owner-drawn list of a wall information panel: the wall's layouts
// (kind 0) or the receivers of the selected cell (kind 1), scrolled by dragging and
// painted off screen. User-interface thread only.
#include "framework/Afx.h"
#include "framework/Static.h"
#include <string>
#include <vector>

class CTvWallInfoDlg;

class CTVInfoStatic : public CStatic {
public:
    explicit CTVInfoStatic(int kind);

    // The node's parameter value for the wall: selects the layout it names.
    void SetParamText(const std::wstring& value);

    // Clicks are taken at most once in kClickGateMs unless the application's cell-click
    // gate is open.
    static constexpr DWORD kClickGateMs = 5000;
    static constexpr int kRowHeight = 30;
    static constexpr int kRowGap = 1;
    // Test seam: where the list reads the tick count (GetTickCount unless set; null resets).
    using TickSource = DWORD (*)();
    static void SetTickSource(TickSource source);

    int m_bDragging = 0;
    POINT m_ptPress = { 0x7FFFFFFF, 0x7FFFFFFF };
    int m_nKind = 0;
    int m_nScroll = 0;
    int m_nSelected = -1;
    std::vector<RECT> m_rows;
    DWORD m_dwLastClick = 0;
    int m_nContentHeight = 0;

    DECLARE_MESSAGE_MAP()

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
    void OnLButtonDown(UINT flags, POINT pt);
    void OnMouseMove(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    void OnLButtonDblClk(UINT, POINT) {}

    CTvWallInfoDlg* Panel() const;
    // Entries the list shows: the panel's layouts (kind 0) or the wall tile's receiver
    // aliases (kind 1).
    int EntryCount() const;
};
