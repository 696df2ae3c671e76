#pragma once
// CDisplayWndListJDDlg: the display panel as the main window uses it: the view mode and the
// current group over the paging container. User-interface thread only.
// TODO(display panel): the location, wall and single-display tiles come with the panel.
#include "ui/DisplayWndListDlg.h"
#include <string>

class CDisplayWndListJDDlg : public CDisplayWndListDlg {
public:
    int m_nMode = 1;                // 1 location list, 4 one group's walls and displays
    std::wstring m_strGroupName;    // the group shown in mode 4
};
