#pragma once
// CTVWallPXDlg: one video wall of a group, whose cells follow its current layout (chosen
// through its wall information panel). User-interface thread only.
#include "ui/TVWallDlg.h"
#include <map>

class CTVWallPXDlg : public CTVWallDlg {
public:
    explicit CTVWallPXDlg(CWnd* pParent = nullptr);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void GetCellRects(std::vector<RECT>& out) override;
    void DrawCells(HDC hdc) override;

    // Layout switching, used by the wall information panel.
    void GetCellRectsInOrder(std::vector<RECT>& out);
    std::wstring GetLargestWindowSource();
    // The same name as the node sent its bytes, for the "scene connect" line.
    std::string GetLargestWindowSourceBytes();
    std::map<std::string, std::string> BuildCellMap();
    void ApplyCellMap(const std::map<std::string, std::string>& cells, const std::string& carried);

private:
    // The oldest preview whose centre lies in the largest rectangle of the layout; null for none.
    CVideoDlg* LargestWindowPreview();
};
