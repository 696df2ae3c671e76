#pragma once
// VideoListDlg: the source list panel, a child dialog (template 129) of the main window
// holding one source tile per listed transmitter, in a paged row (or, for the full-screen
// source view, a paged grid) that is turned by button or by dragging. User-interface
// thread only.
#include "framework/Afx.h"
#include "framework/Gdi.h"
#include "ui/PagedPlaces.h"
#include <initializer_list>
#include <list>

class CWndStatic;

class VideoListDlg : public CDialog {
public:
    VideoListDlg();
    ~VideoListDlg() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The main window's VideoListLeft and VideoListRight buttons, which paging shows and
    // hides; the main window hands them in when it creates the list.
    void SetPagingButtons(CWnd* left, CWnd* right);

    void ResetLayout();
    void PageLeft(int animate);
    void PageRight(int animate);
    // Stops every tile's preview (all players told first, then waited for together) and
    // deletes every tile.
    void StopAllPreviews();
    // The same for several lists at once (the main window's two): all their players are told
    // before any is waited for. Null entries are skipped.
    static void StopAllPreviewsOf(std::initializer_list<VideoListDlg*> lists);

    RECT m_rcPage = { 0, 0, 0, 0 };
    RECT m_rcCursor = { 0, 0, 0, 0 };
    int m_bDragging = 0;
    POINT m_ptPress = { 0x7FFFFFFF, 0x7FFFFFFF };   // "no press" until a press
    CWndStatic* m_pFirstTile = nullptr;
    CWndStatic* m_pLastTile = nullptr;
    int m_bMoreRight = 0;
    int m_bMoreLeft = 0;
    POINT m_ptLast = { 0x7FFFFFFF, 0x7FFFFFFF };
    CBrush m_pBkBrush;
    std::list<CWndStatic*> m_tiles;   // owned, in the order added
    int m_nMargin = 0;

    DECLARE_MESSAGE_MAP()

protected:
    BOOL OnInitDialog() override;
    void OnDestroy();
    void OnMouseMove(UINT flags, POINT pt);
    void OnLButtonDown(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    BOOL OnHelpInfo(HELPINFO*) { return FALSE; }
    HBRUSH OnCtlColor(HDC hdc, HWND hCtl, UINT nCtlColor);

    // A drag released further than this turns the page; a shorter one springs back.
    static constexpr int kPageDragPixels = 100;

    // Where a tile lies in this panel's client coordinates: its place, which may be pages
    // away and beyond where its window can be put.
    RECT TileRect(CWndStatic* tile) const;
    // The same in screen coordinates.
    RECT TileScreenRect(CWndStatic* tile) const;
    // Gives a tile its place (client coordinates) and moves its window there, or just
    // beyond the reach of window coordinates when it lies too far.
    void PlaceTileWindow(CWndStatic* tile, const RECT& place);
    // Moves every tile sideways by dx in one batch; the strips they uncover are added to
    // uncovered, or invalidated at once when it is null.
    void MoveTiles(int dx, HRGN uncovered);

    CWnd* m_pBtnLeft = nullptr;
    CWnd* m_pBtnRight = nullptr;
    CPagedPlaces m_places;
};
