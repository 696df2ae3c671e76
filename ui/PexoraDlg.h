#pragma once
// CPexoraDlg: the operator's full-screen main window, run modally by the application; its
// modal loop is the program's main loop. It owns every other window of the operator
// interface and the connect thread. Everything runs on the user-interface thread except
// SetConnectStatus, which the text client's threads call too (the status text is guarded
// by m_csStatus; see SetConnectStatus).
#include "framework/Afx.h"
#include "framework/Gdi.h"
#include "DataOP/KT0707Multicast.h"
#include "DataOP/NetTcpC.h"
#include "ui/DisplayWndListJDDlg.h"
#include "ui/DlgSetting.h"
#include "ui/EnvironmentDlg.h"
#include "ui/PngButton.h"
#include "ui/PresetDlg.h"
#include "ui/SourceRecord.h"
#include "ui/VideoListJDDlg.h"
#include "ui/WarningDlg.h"
#include <atomic>
#include <list>
#include <string>
#include <vector>

struct LayoutMetrics;
class CGather;
class CJsonDataManager;
class CPXDisplayDev;

class CPXDevice;
class CPexoraDlg : public CDialog, public INodeLinkOwner {
public:
    explicit CPexoraDlg(CWnd* pParent = nullptr);
    ~CPexoraDlg() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // (Re)connects to the node: hides and empties the views, shows the connecting text and
    // starts the connect thread; ignored while an attempt is pending.
    void StartConnection();
    // Status line by connection state (-1 failed, 0 connecting, 1 connected; any other
    // value only repaints). Any thread: on another thread it only replaces the text under
    // the lock and asks for a repaint, never waiting for the user-interface thread.
    void SetConnectStatus(int state) override;
    // 0 while the status line shows the connecting text, -1 the failure text, else 1.
    int GetConnectStatus();
    // The status text, copied under its lock. Every reader goes through here, since the
    // text client's receive thread may replace the text at any time.
    std::wstring GetStatusText();
    // Replaces the status text under its lock (a group's name, for instance); no repaint.
    void SetStatusText(const std::wstring& text);
    // Empties the display panel and both source lists, frees the source records and hides
    // the four paging buttons.
    virtual void StopPreviews();
    void ClearSourceRecords();
    void RedrawPagingButtons();
    void PlaceSourceList(int nCmdShow);
    void PlacePanel(int nCmdShow);
    void ShowGroupButtons(int nCmdShow);
    void LoadSkins();

    // The views built from the node's replies (ui/PexoraDlgViews.cpp).
    // The switched-off transmitters and groups of the configuration, into theApp.
    void ReadTxSelection();
    void ReadGroupSelection();
    // One source tile per transmitter that is not switched off; online ones start playing.
    void FillSourceList();
    // One location tile per group that is not switched off, by sequence number then name.
    void ShowLocationView();
    // Lays the store's switching matrix onto the visible walls and displays; sends nothing.
    void ApplyMatrixToViews();
    // Puts the transmitter's preview on every panel place showing the receiver (both UTF-8);
    // 1 when a source tile of that name exists, else 0.
    int ShowSourceOnTarget(const char* txName, const char* rxName);
    // Starts the tile's preview from the preview timer, a few at a time and the tiles that
    // can be seen first, so that hundreds of previews never hold up the window.
    void QueuePreview(CVideoListJDDlg& list, CWndStatic* tile, const std::string& url);
    // Starts the tile's preview now if it is still waiting in the queue.
    void StartQueuedPreview(CWndStatic* tile);
    // Previews waiting to start.
    size_t GetQueuedPreviewCount() const { return m_queuedPreviews.size(); }

    // The buttons and the full-screen source view (ui/PexoraDlgButtons.cpp).
    void OnBnClickedBack();
    void OnBnClickedSetting();
    void OnBnClickedTvWallLeft();
    void OnBnClickedTvWallRight();
    void OnBnClickedVideoListLeft();
    void OnBnClickedVideoListRight();
    void OnBnClickedEnviroCall();
    void OnBnClickedTxFullScreen();
    void OnRedrawWallRightArea();
    void PlaceFullScreenList();
    void FillFullScreenList();
    // Quick presets and display power (ui/PexoraDlgPresets.cpp).
    void OnBnClickedPreset();
    // Turns the switching report just stored into a quick preset of the shown group, in
    // the slot the operator picks.
    void SavePreset();
    void ApplyPreset1() { ApplyPreset(1); }
    void ApplyPreset2() { ApplyPreset(2); }
    void ApplyPreset3() { ApplyPreset(3); }
    void ApplyPreset(int slot);
    void OnBnClickedPowerOn() { SetSinkPower(true); }
    void OnBnClickedPowerOff() { SetSinkPower(false); }
    void SetSinkPower(bool on);
    // The two one-shot preset flags wait for a reply to a request made in the view on show
    // over the link of that moment. A view change (the location list, Back, new views from
    // the settings, a new connection) drops them, so that no later reply is taken for theirs.
    void DropPresetReplies();
    // The preset text of these tiles (every page) with the store's switching matrix: the
    // walls' "scene connect" and "param set" parts, then one "matrix set" part for the
    // single displays. A wall whose layout is not chosen yet adds nothing.
    // *sendable (when given) turns false when a name in the text holds a control character
    // or a separator of the part it stands in (';' between parts, ',' between pairs), which
    // would split the stored line into commands nobody meant.
    static std::wstring BuildPresetText(const std::vector<CTVWallDlg*>& tiles, CJsonDataManager& store,
                                        bool* sendable = nullptr);
    // The receivers display power switches, each after one blank (UTF-8): in the location
    // list (mode 1) the online ones of every location, else those the tiles show now.
    static std::string SinkPowerReceivers(int mode, const std::vector<CTVWallDlg*>& tiles, CJsonDataManager& store);
    // A language text with its one "%s" replaced by arg. A language file is outside input:
    // a text without "%s", or with any other conversion, comes back as written, and arg is
    // inserted as it is ("%" in a group name stays "%").
    static std::wstring FormatLanguageText(const std::wstring& text, const std::wstring& arg);

    // Stops every worker that may still reach this window (the connect thread, the node
    // link); the application calls it after the modal loop and before the object goes away.
    // Safe to call more than once.
    void Shutdown();

    // The layout rules, from the client rectangle and the metrics.
    static RECT SourceListRect(const RECT& client, const LayoutMetrics& m);
    static RECT PanelRect(const RECT& client, int sourceListTop, const LayoutMetrics& m);
    static RECT StatusTextRect(const RECT& client, const LayoutMetrics& m);
    static RECT StatusStripRect(const RECT& client, const LayoutMetrics& m);
    // Height of the separator above the source list.
    static int SeparatorY(const RECT& client, const LayoutMetrics& m);
    // Colour of the status text: red for the failure text, unless it contains the success
    // text; dark grey otherwise.
    static COLORREF StatusTextColour(const std::wstring& status, const std::wstring& failText,
                                     const std::wstring& successText);

    DECLARE_MESSAGE_MAP()

    CKT0707Multicast m_multicast;
    CDlgSetting m_dlgSetting;
    CWarningDlg m_dlgWarning;
    CVideoListJDDlg m_sourceList;
    CVideoListJDDlg m_fullScreenList;
    CDisplayWndListJDDlg m_displayPanel;
    CPresetDlg m_dlgPreset;
    CEnvironmentDlg m_dlgEnvironment;
    CPngButton m_btnBack;
    CPngButton m_btnLogo;
    CPngButton m_btnSetting;
    CPngButton m_btnClose;
    CPngButton m_btnTvWallLeft;
    CPngButton m_btnTvWallRight;
    CPngButton m_btnVideoListLeft;
    CPngButton m_btnVideoListRight;
    CPngButton m_btnAll;
    CPngButton m_btnEnviroCall;
    CPngButton m_btnTxFullScreen;
    CPngButton m_btnPowerOff;
    CPngButton m_btnPowerOn;
    CPngButton m_btnPreset3;
    CPngButton m_btnPreset2;
    CPngButton m_btnPreset1;
    CPngButton m_btnPreset;
    std::list<SourceRecord*> m_sourceRecords;   // owned
    int m_bStatusDirty = 0;
    int m_bConnecting = 0;
    int m_bSavePresetPending = 0;
    int m_bRefreshAfterPreset = 0;
    int m_bNormalLayout = 1;
    HICON m_hIcon = nullptr;
    CPngButton m_btnLogoRight;
    // The timings each new node link of this window starts with: the product keeps the
    // defaults; tests lengthen or shorten them before the window starts connecting.
    NetTcpTimings m_linkTimings;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    BOOL OnEraseBkgnd(HDC hdc);
    BOOL OnHelpInfo(HELPINFO*) { return FALSE; }
    void OnDestroy();
    void OnBnClickedClose();
    void OnNothing() {}
    LRESULT OnConnectResult(WPARAM wParam, LPARAM lParam);
    // The text client reconnected by itself: the connected text, and the descriptions that
    // had not arrived are asked for again.
    LRESULT OnLinkRestored(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    LRESULT OnLogoReady(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeviceJsonReady(WPARAM wParam, LPARAM lParam);
    LRESULT OnSceneJsonReady(WPARAM wParam, LPARAM lParam);
    LRESULT OnNoAction(WPARAM, LPARAM) { return 0; }
    // wParam: the page to restore; lParam 0 also puts the group's name on the status line.
    LRESULT OnSwitchDisplayView(WPARAM wParam, LPARAM lParam);
    LRESULT OnParamInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnMatrixInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetReply(WPARAM wParam, LPARAM lParam);
    // wParam: the page; lParam 0 lets a shown group view be reopened.
    LRESULT OnRefreshViews(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotifyEndpoint(WPARAM wParam, LPARAM lParam);

    void DrawBackground(CDCHandle dc);
    // Draws the status line; true when the status strip must be painted once more.
    bool DrawStatusLine(CDCHandle dc);
    void RedrawStatusStrip();

    friend unsigned __stdcall ConnectThreadProc(void* param);

private:
    void StopNodeLink();
    // A source record for the transmitter, kept in m_sourceRecords until the lists are
    // emptied; nullptr when the transmitter is switched off in the settings.
    SourceRecord* NewSourceRecord(const CPXDevice& tx);
    // A child's window rectangle in this window's client coordinates.
    RECT ChildRect(const CWnd& child) const;

    // The status line's text: private, so that no reader can bypass its lock.
    std::wstring m_strStatus;
    CCriticalSection m_csStatus;
    // The window the link's threads repaint; cleared when the window is destroyed.
    std::atomic<HWND> m_hStatusWnd{ nullptr };
    CScopedHandle m_hConnectThread;
    // The node address of the pending attempt, copied for the connect thread, which reads
    // it while the user-interface thread may change the configured one.
    std::wstring m_strConnectAddress;
    // How often the text client reported its link lost (SetConnectStatus(0), any thread).
    // A preset flag keeps the count of its request: a reply asked for over a link that was
    // lost since never comes, and what arrives after the reconnection is not its reply.
    std::atomic<unsigned> m_nLinkLosses{ 0 };
    unsigned m_nSavePresetLink = 0;
    unsigned m_nRefreshLink = 0;

    // How far this connection has come with the descriptions, so that a link that comes
    // back by itself asks again for the one that has not arrived.
    enum { kNothingAsked, kDevicesAsked, kScenesAsked, kScenesArrived };
    int m_nDescriptions = kNothingAsked;

    struct QueuedPreview {
        CVideoListJDDlg* list;
        CWndStatic* tile;
        HWND hwnd;        // with the tile, tells a tile deleted meanwhile from a new one
        std::string url;
    };
    std::vector<QueuedPreview> m_queuedPreviews;
    void StartQueuedPreviews();
};

// Files the item into the group view's list: ascending sequence numbers; among equal ones
// scenes by ascending layout sequence, everything else in the order it came.
void InsertByOrder(CPXDisplayDev* item, std::list<CPXDisplayDev*>& items);
// The names of a TX or Group text of the configuration: every non-empty field ended by a
// comma; text after the last comma names nothing.
std::vector<std::wstring> SplitSelection(const std::wstring& text);
// Replaces the store's switching matrix with the lines of a "matrix information" reply.
void StoreMatrixReport(CJsonDataManager& store, const char* text);

// The connect thread: connects the text client to the configured node on port 23 and posts
// WM_CONNECT_RESULT to the window given as parameter; returns 0.
unsigned __stdcall ConnectThreadProc(void* param);
