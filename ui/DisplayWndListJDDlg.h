#pragma once
// CDisplayWndListJDDlg: the display panel as the main window uses it: the three kinds of
// tile, the view mode and the current group over the paging container. User-interface
// thread only.
#include "ui/DisplayWndListDlg.h"
#include <string>

class CPXSceneInfo;
class CPXDeviceRX;

class CDisplayWndListJDDlg : public CDisplayWndListDlg {
public:
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Each returns 1.
    int AddLocation(const std::wstring& groupName);
    int AddVideoWall(const CPXSceneInfo* scene);
    int AddSingleScreen(const CPXDeviceRX* receiver);
    // Appends the tiles of the visible page, in tile order.
    virtual void GetVisibleTiles(std::vector<CTVWallDlg*>& out);

    int m_nMode = 1;                // 1 location list, 4 one group's walls and displays
    std::wstring m_strGroupName;    // the group shown in mode 4

protected:
    // Size of a location or single-display tile: four 16:9 pictures with their caption
    // bands to a row; a single display is made lower when two rows would not fit.
    SIZE TileSize(bool singleDisplay) const;
};
