#pragma once
// CWndStatic: one source tile (template 146) in a source list: the transmitter's live
// preview on its skin picture with its name underneath. Dragging it makes a drag float that
// switches the transmitter onto the display tile or the ALL button where it is dropped.
// User-interface thread only; the player's play thread draws into the tile by itself.
#include "framework/Afx.h"
#include "preview/DbDownload.h"
#include "preview/StreamPlayer.h"
#include <string>

class CVideoDlg;
class CDisplayWndListJDDlg;
class CPngButton;

class CWndStatic : public CDialog {
public:
    explicit CWndStatic(CWnd* pParent = nullptr);
    ~CWndStatic() override;

    // Where drops land: the main window's display panel and its ALL button. The main window
    // sets them when it creates its panels (tests set their own); null until then.
    static void SetDropTargets(CDisplayWndListJDDlg* panel, CPngButton* allButton);
    static CDisplayWndListJDDlg* GetDropPanel();
    static CPngButton* GetAllButton();
    // Forgets the pictures all tiles share (TX_BG.png, the grey logo), so the next paint
    // loads them again; for tests that change the skin or the logo.
    static void ReleaseSharedImages();

    // A press must move further than this (in pixels) before the tile is dragged.
    static constexpr int kDragStartPixels = 10;

    // Puts a copy of the preview on every panel cell and single display showing the
    // receiver (true name, UTF-8); sends nothing.
    void ShowOnReceiver(const char* rx);
    // Places m_pFloat on the panel tile under the centre of r (screen), or discards it.
    void DropOnDisplay(const RECT& r);
    // Switches the transmitter to every receiver of the current view.
    void DropOnAll();
    // The arguments of the switching command of a completed drop (UTF-8).
    std::string BuildMatrixSetText();
    void SendMatrixSetText(const std::string& text);

    int m_bDragging = 0;
    POINT m_ptPress = { 0x7FFFFFFF, 0x7FFFFFFF };   // client coordinates; "no press" after a release
    CVideoDlg* m_pFloat = nullptr;                  // owned while a drag lasts
    CStreamPlayer m_player;
    int m_bOnline = 0;
    DbDownloadState m_dbDownload;
    // The whole true name the node sent: previews, switching commands and the floats use it.
    std::wstring m_szName;
    std::wstring m_strDisplayName;
    // The name's bytes as the node sent them (UTF-8 or not), for what goes back to the node
    // and for finding the tile by name: a name that is not valid UTF-8 changes on its way
    // through wide text. Empty for a tile made without them.
    std::string m_strNameBytes;
    // The bytes for m_szName: the node's while they still stand for it, else its UTF-8.
    std::string GetNameBytes() const;

    DECLARE_MESSAGE_MAP()

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, POINT pt);
    void OnMouseMove(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    void OnPaint();
    LRESULT OnTileSwitch(WPARAM wParam, LPARAM lParam);
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
    void OnRButtonDown(UINT, POINT) {}
    void OnLButtonDblClk(UINT, POINT) {}
    void OnSetFocus(HWND hOld);
    void OnKillFocus(HWND) { Default(); }

private:
    // Whether a screen point lies on the (visible) ALL button.
    static bool IsOverAll(POINT screen);
    // The ALL button's feedback while a source is dragged over it: pressed picture and bold.
    static void SetAllHighlight(int on);
    // A new float showing this tile's source: a hidden popup owned by the main window.
    CVideoDlg* MakeFloat();
    // Detaches m_pFloat from the player and deletes it.
    void DiscardFloat();
    // Drops a new copy of the preview at r (screen); the copy when a display tile took it.
    CVideoDlg* PlaceCopy(const RECT& r);
    // Drops m_pFloat where it lies and sends the switch when a display took it.
    void FinishDrop();
};
