#pragma once
// CDisplayWndListDlg: the display panel's paging container, a child dialog (template 130)
// of the main window. It owns the tiles and wall information panels of the current view,
// lays them out in pages one panel width wide and turns pages by button or by dragging.
// User-interface thread only.
#include "framework/Afx.h"
#include "framework/Gdi.h"
#include "ui/PagedPlaces.h"
#include <vector>

class CTVWallDlg;
class CTvWallInfoDlg;

class CDisplayWndListDlg : public CDialog {
public:
    CDisplayWndListDlg();
    ~CDisplayWndListDlg() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual int Reserved() { return 0; }

    // The main window's TvWallLeft and TvWallRight buttons, which paging shows and hides;
    // the main window hands them in when it creates the panel.
    void SetPagingButtons(CWnd* left, CWnd* right);

    void PageLeft(int n);
    void PageRight(int n);
    // Deletes every tile and wall information panel and resets the layout state.
    void ClearTiles();
    // Removes every preview dropped on any tile.
    void RemoveAllTileWindows();

    int m_bDragging = 0;
    POINT m_ptPress = { 0x7FFFFFFF, 0x7FFFFFFF };   // "no press" until a press
    POINT m_ptLast = { 0x7FFFFFFF, 0x7FFFFFFF };
    CBrush m_brKey;
    std::vector<CTVWallDlg*> m_tiles;           // owned
    std::vector<CTvWallInfoDlg*> m_infoDlgs;    // owned
    RECT m_rcNextTile = { 0, 0, 0, 0 };
    RECT m_rcInfo = { 0, 0, 0, 0 };
    RECT m_rcPage = { 0, 0, 0, 0 };
    CWnd* m_pFirstWnd = nullptr;
    CWnd* m_pLastWnd = nullptr;
    int m_bMoreRight = 0;
    int m_bMoreLeft = 0;
    int m_nPage = 0;

    DECLARE_MESSAGE_MAP()

protected:
    BOOL OnInitDialog() override;
    void OnLButtonDown(UINT flags, POINT pt);
    void OnMouseMove(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    HBRUSH OnCtlColor(HDC hdc, HWND hCtl, UINT nCtlColor);
    BOOL OnEraseBkgnd(HDC hdc);
    BOOL OnHelpInfo(HELPINFO*) { return FALSE; }

    // Where a tile or wall information panel lies, in the panel's client coordinates: its
    // place, which may be pages away and beyond where its window can be put.
    RECT ChildRect(const CWnd& child) const;
    // The same in screen coordinates.
    RECT ChildScreenRect(const CWnd& child) const;
    // Gives a tile or wall information panel its place (client coordinates) and moves its
    // window there, or just beyond the reach of window coordinates when it lies too far.
    void PlaceChild(CWnd& child, const RECT& place);
    // After a window was placed at right edge newRight: first and last windows, and the
    // TvWallRight button when the new last window reaches past the panel.
    void UpdateEnds(CWnd* tile, CWnd* last, int newRight, bool showOnlyIfHidden);
    // Moves every tile and wall information panel right by dx in one batch and repaints the
    // strips of the panel they uncover.
    void MoveAllBy(int dx);
    void ShowButton(CWnd* button, int nCmdShow);

    CWnd* m_pBtnLeft = nullptr;
    CWnd* m_pBtnRight = nullptr;
    CPagedPlaces m_places;
};
