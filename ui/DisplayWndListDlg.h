#pragma once
// CDisplayWndListDlg: the display panel's paging container, a child dialog (template 130)
// of the main window that owns the panel's tiles. User-interface thread only.
// TODO(display panel): only the window, the page index and the clearing hook exist; tiles,
// paging and dragging come with the display panel. No tile is ever made yet, so ClearTiles
// has nothing to delete.
#include "framework/Dialog.h"

class CDisplayWndListDlg : public CDialog {
public:
    CDisplayWndListDlg();

    // Deletes every tile and wall information panel of the current view (none exist yet).
    void ClearTiles() {}

    int m_nPage = 0;   // visible page, 0 = the first
};
