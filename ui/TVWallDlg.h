#pragma once
// CTVWallDlg: base of the display panel's tiles (a wall, a location, a single display): a
// child dialog (template 131) divided into cells, owning the preview windows dropped on it
// and the receiver overlays. It selects cells, collects the receivers under a rectangle and
// sends the disconnect of a preview dragged off. User-interface thread only.
#include "framework/Afx.h"
#include "framework/Gdi.h"
#include <list>
#include <string>
#include <vector>

class CPXSceneInfo;
class CRx;
class CVideoDlg;
class CTvWallInfoDlg;

// One receiver cell of a wall as the binary protocol describes it, for CreateRxList.
struct WallRxRecord {
    int wallNumber = 0;
    std::wstring wallText1;
    std::wstring wallText2;
    int row = 0;
    int col = 0;
    int id = 0;
    std::wstring name;   // the device name the runtime store is searched by
};

class CTVWallDlg : public CDialog {
public:
    static constexpr int kViewTag = 1314;   // what a drag float recognises a tile by

    explicit CTVWallDlg(CWnd* pParent = nullptr);
    ~CTVWallDlg() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Cell rectangles in client coordinates, in the order hit tests walk them.
    virtual void GetCellRects(std::vector<RECT>& out);
    virtual void DrawCells(HDC hdc) = 0;
    virtual void DrawCaption(HDC hdc);
    virtual void DrawBackground(HDC hdc);
    virtual void CreateRx(int row, int col, int id, const wchar_t* name, int wallNumber);
    virtual void Unused() {}
    virtual void UpdateRxOverlay(CRx* rx, CWnd* window);
    virtual void SendLayout();
    virtual void CreateRxList(const std::vector<WallRxRecord>& records);
    virtual void ClearRxList();
    virtual void RemoveAllWindows();
    virtual void SendDisconnect();
    virtual void OnCellPress(int x, int y);
    virtual void OnCellDoubleClick(int x, int y);
    virtual void SelectCellAt(int screenX, int screenY);
    virtual void RefreshCellNames(const RECT& rect);
    virtual RECT CellRectFromKey(const std::string& key);
    virtual void DropWindow(CVideoDlg* preview, const RECT& screenRect);
    virtual void PlaceWindow(CVideoDlg* preview, int screenX, int screenY);
    virtual int HitTestCell(const RECT& screenRect);
    // Deletes a preview this tile holds (dropped, or waiting for its removal) because its
    // source tile goes away; false when the tile holds no such preview.
    bool ReleasePreview(CVideoDlg* preview);

    int m_nOverlayRowCount = 1;
    int m_nOverlayColCount = 1;
    int m_nRows = 1;
    int m_nCols = 1;
    std::list<CVideoDlg*> m_windows;   // owned, oldest first
    std::list<CRx*> m_rxList;          // owned
    int m_wallNumbers[3] = { 0, 0, 0 };
    wchar_t m_szWallText1[64] = {};
    wchar_t m_szWallText2[64] = {};
    std::string m_strRxName;           // UTF-8; single displays only
    std::wstring m_strDisplayName;     // single displays only
    int m_bAcceptsDrop = 1;
    RECT m_rcSelected = { 0, 0, 0, 0 };
    CTvWallInfoDlg* m_pInfoDlg = nullptr;
    const CPXSceneInfo* m_pScene = nullptr;
    int m_nCellWidth = 0;
    int m_nCellHeight = 0;
    std::vector<std::wstring> m_targetRx;
    std::vector<std::wstring> m_targetRxAlias;
    // The bytes of m_targetRx[i] as the node names the receiver: the store's while they still
    // stand for that entry (a name that is not valid UTF-8 changes on its way through wide
    // text), else the entry's UTF-8.
    std::string TargetRxBytes(size_t i) const;
    int m_nViewTag = kViewTag;

    DECLARE_MESSAGE_MAP()

protected:
    // The dialog's own set-up; the previews dropped on a tile are clipped out of its painting,
    // so its grid and frames never cover their pictures.
    BOOL OnInitDialog() override;
    void OnPaint();
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
    BOOL OnHelpInfo(HELPINFO*) { return FALSE; }
    // The previews go while their windows still exist, so each is detached from its player
    // also when the tile's window goes first (its parent destroyed).
    void OnDestroy();
    void OnLButtonDown(UINT flags, POINT pt);
    void OnLButtonDblClk(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    LRESULT OnRemoveWallWindow(WPARAM wParam, LPARAM lParam);
    LRESULT OnWallRedraw(WPARAM wParam, LPARAM lParam);
    LRESULT OnWallIgnored(WPARAM, LPARAM) { return 0; }
    LRESULT OnTileDropped(WPARAM wParam, LPARAM lParam);

    // Computes the cell size from the current layout when it is not known for that layout
    // and client size yet, so a new layout of other rows or columns gets its own cells.
    void EnsureCellSize();
    // Takes a preview out of m_windows at once: detached from its player, hidden, and
    // queued for its WM_REMOVE_WALL_WINDOW.
    void QueueRemoval(CVideoDlg* preview);
    // Detaches a preview from its player, destroys its window and deletes it.
    static void DeletePreview(CVideoDlg* preview);
    // Every preview, those waiting for their removal included.
    void DeleteAllPreviews();

    // Previews taken out of m_windows and waiting for their WM_REMOVE_WALL_WINDOW: only these
    // are ever removed by that message, and the destructor deletes those still waiting.
    std::list<CVideoDlg*> m_removing;

private:
    std::vector<std::string> m_targetRxBytes;      // the store's names of m_targetRx
    const CPXSceneInfo* m_pSizedScene = nullptr;   // the layout the cell size belongs to
    SIZE m_sizedClient = { 0, 0 };                 // and the client size it came from
};
