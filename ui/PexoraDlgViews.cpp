// The main window's views built from the node's replies: the source list from the device
// descriptions, the location list from the groups, a group's walls and displays, and the
// parameter and switching replies laid onto them. User-interface thread only.
#include <winsock2.h>
#include "ui/PexoraDlg.h"
#include "DataOP/JDNetClient.h"
#include "DataOP/Messages.h"
#include "DataOP/PostText.h"
#include "app/Helpers.h"
#include "app/LanguageTable.h"
#include "app/LocalConfig.h"
#include "app/LogFile.h"
#include "app/PexoraApp.h"
#include "model/JsonDataManager.h"
#include "ui/LayoutMetrics.h"
#include "ui/TVWallDlg.h"
#include "ui/TvWallInfoDlg.h"
#include "ui/WndStatic.h"
#include <algorithm>
#include <set>

namespace {

// The line end closes the command. OnDeviceJsonReady sends sizeof minus 1 bytes, so the
// terminating zero stays out of the stream.
const char kSceneRequest[] = "config get scenejsonstring\r\n";

std::wstring Lang(const wchar_t* key) { return GetLanguageText(GetLanguageTable(), key); }

// Names must match exactly, case included; an empty list switches nothing off.
bool IsSwitchedOff(const std::vector<std::wstring>& names, const std::wstring& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// StoreMatrixReport cuts its lines at '\n' only, so the '\r' of a "\r\n" ending is removed here.
// Text made of blanks alone becomes empty.
std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

int LayoutSequence(const CPXDisplayDev* d) {
    const CPXSceneInfo* scene = dynamic_cast<const CPXSceneInfo*>(d);
    return scene ? scene->m_nLayoutSeq : 0;
}

}  // namespace

// ---- helpers without windows ----------------------------------------------------------

void InsertByOrder(CPXDisplayDev* item, std::list<CPXDisplayDev*>& items) {
    // The item goes in front of the first entry with a greater sequence number, so entries with
    // equal numbers keep the order in which they were inserted. Two scenes with equal numbers are
    // the exception: layout 1 goes in front of layout 5 even when it comes later. The list only
    // borrows the pointers.
    const bool itemIsScene = item->m_nType == CPXDisplayDev::TYPE_SCENE;
    for (auto it = items.begin(); it != items.end(); ++it) {
        const CPXDisplayDev* e = *it;
        if (e->m_nSequence > item->m_nSequence) {
            items.insert(it, item);
            return;
        }
        if (e->m_nSequence == item->m_nSequence && itemIsScene && e->m_nType == CPXDisplayDev::TYPE_SCENE &&
            LayoutSequence(e) > LayoutSequence(item)) {
            items.insert(it, item);
            return;
        }
    }
    items.push_back(item);
}

// A name counts only when a comma follows it: "A,,B,C" gives A and B, since the empty piece is
// skipped and C has no comma. This is also why the stored "Enable ALL", which has no comma, reads
// back as an empty list.
std::vector<std::wstring> SplitSelection(const std::wstring& text) {
    std::vector<std::wstring> names;
    size_t start = 0, comma;
    while ((comma = text.find(L',', start)) != std::wstring::npos) {
        if (comma > start) names.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

void StoreMatrixReport(CJsonDataManager& store, const char* text) {
    // Clearing first means that a receiver the new report does not name keeps no source from the
    // last one. A null or one-line text leaves the matrix empty.
    store.ClearMatrix();
    const std::string report(text ? text : "");
    size_t start = report.find('\n');   // the first line is the reply's title
    while (start != std::string::npos) {
        ++start;
        size_t end = report.find('\n', start);
        std::string line = report.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Moved on before the test for an empty receiver, whose continue would otherwise read the
        // same line again. After the last line this is npos, which ends the loop.
        start = end;
        // The first blank parts source from receiver: "T1 R1\r" gives T1 and R1. A line without a
        // blank, or one that begins with it, is a receiver with an empty source.
        size_t blank = line.find(' ');
        std::string tx = blank == std::string::npos ? std::string() : Trim(line.substr(0, blank));
        std::string rx = Trim(blank == std::string::npos ? line : line.substr(blank + 1));
        // An empty line names no receiver, so there is nothing to record for it.
        if (rx.empty()) continue;
        store.AddMatrixEntry(tx.c_str(), rx.c_str());
    }
}

// ---- the configuration's selections ------------------------------------------------------

namespace {

// The switched-off names of one selection text; an empty text is stored as "nothing off".
std::vector<std::wstring> ReadSelection(const std::wstring& text, int (CLocalConfig::*store)(const std::wstring&),
                                        const wchar_t* allOn) {
    // On the next start the stored default is no longer empty and takes this path, where it yields
    // no names.
    if (!text.empty()) return SplitSelection(text);
    (CLocalConfig::GetInstance()->*store)(allOn);
    return {};
}

}  // namespace

// Has to run before FillSourceList, because NewSourceRecord checks each transmitter against this
// list.
void CPexoraDlg::ReadTxSelection() {
    theApp.m_vecDisabledTx = ReadSelection(CLocalConfig::GetInstance()->GetTx(), &CLocalConfig::SetTx, L"Enable ALL");
}

void CPexoraDlg::ReadGroupSelection() {
    theApp.m_vecDisabledGroups =
        ReadSelection(CLocalConfig::GetInstance()->GetGroup(), &CLocalConfig::SetGroup, L"Enable All");
}

// ---- device and scene descriptions -------------------------------------------------------

LRESULT CPexoraDlg::OnDeviceJsonReady(WPARAM, LPARAM) {
    // The source list is built once per connection; a repeated reply changes nothing.
    if (!m_sourceList.m_tiles.empty()) return 0;
    m_displayPanel.ShowWindow(SW_SHOW);
    m_btnPowerOff.ShowWindow(SW_SHOW);
    m_btnPowerOn.ShowWindow(SW_SHOW);
    m_btnAll.ShowWindow(SW_SHOW);
    m_sourceList.ShowWindow(SW_SHOW);
    if (!m_sourceRecords.empty()) return 0;
    ReadTxSelection();
    // The previews only start from here (see QueuePreview): the scene request goes out
    // before any of them, whatever the number of transmitters.
    FillSourceList();
    if (m_nDescriptions < kScenesAsked) m_nDescriptions = kScenesAsked;
    if (CJDNetClient* client = CJDNetClient::PeekInstance())
        client->SendData(static_cast<int>(sizeof(kSceneRequest) - 1), kSceneRequest);
    return 0;
}

// Returns null for a switched-off transmitter, which then gets neither record nor tile. Otherwise
// m_sourceRecords keeps the new record and the caller only borrows the pointer.
SourceRecord* CPexoraDlg::NewSourceRecord(const CPXDevice& tx) {
    if (IsSwitchedOff(theApp.m_vecDisabledTx, Utf8ToWString(tx.m_strName))) return nullptr;
    SourceRecord* record = new SourceRecord;
    record->strName = tx.m_strName;
    record->strAlias = tx.m_strAliasName;
    record->strIp = tx.m_strIp;
    record->nAlways = 1;
    record->bOnline = tx.m_nOnline;
    m_sourceRecords.push_back(record);
    return record;
}

void CPexoraDlg::FillSourceList() {
    std::vector<CPXDevice> transmitters;
    CJsonDataManager::GetInstance()->GetTxList(transmitters);
    m_sourceList.ResetLayout();
    for (const CPXDevice& tx : transmitters) {
        SourceRecord* record = NewSourceRecord(tx);
        if (!record) continue;
        const size_t before = m_sourceList.m_tiles.size();
        m_sourceList.AddSourceTile(*record);
        // The tile just added plays, not every tile of that name: a name listed twice
        // must not start one player twice.
        if (tx.m_nOnline && m_sourceList.m_tiles.size() > before)
            QueuePreview(m_sourceList, m_sourceList.m_tiles.back(), "http://" + tx.m_strIp + "/stream");
    }
    m_btnTxFullScreen.ShowWindow(m_sourceRecords.empty() ? SW_HIDE : SW_SHOW);
    RedrawPagingButtons();
}

LRESULT CPexoraDlg::OnSceneJsonReady(WPARAM, LPARAM) {
    m_nDescriptions = kScenesArrived;
    ReadGroupSelection();
    ShowLocationView();
    return 0;
}

void CPexoraDlg::ShowLocationView() {
    CGather groups;
    CJsonDataManager::GetInstance()->GetGroupList(groups);
    m_displayPanel.m_nMode = 1;
    m_displayPanel.m_strGroupName.clear();
    m_displayPanel.ClearTiles();
    // A reply still awaited for the group view left belongs to no view now.
    DropPresetReplies();
    for (const std::string& group : groups.GetNamesBySequence()) {
        std::wstring name = Utf8ToWString(group);
        if (!IsSwitchedOff(theApp.m_vecDisabledGroups, name)) m_displayPanel.AddLocation(name);
    }
    SetStatusText(Lang(L"NOTIFY_CONN_CENTER_DEV_SUCC"));
    RedrawStatusStrip();
    for (CPngButton* b : { &m_btnPreset, &m_btnPreset1, &m_btnPreset2, &m_btnPreset3, &m_btnEnviroCall, &m_btnBack })
        b->ShowWindow(SW_HIDE);
    RedrawPagingButtons();
}

// ---- one group's view ------------------------------------------------------------------

LRESULT CPexoraDlg::OnSwitchDisplayView(WPARAM wParam, LPARAM lParam) {
    // Rebuilds the view of the group named in the panel, so that name must be set before the
    // message arrives. A zero lParam also renews the caption and header; OnSetReply passes 1 to
    // leave them alone.
    m_displayPanel.ClearTiles();
    m_btnTvWallLeft.ShowWindow(SW_HIDE);
    m_btnTvWallRight.ShowWindow(SW_HIDE);
    m_btnTxFullScreen.ShowWindow(SW_HIDE);

    CJsonDataManager* store = CJsonDataManager::GetInstance();
    const std::wstring& groupName = m_displayPanel.m_strGroupName;
    const std::string group = WStringToUtf8(groupName);
    std::vector<CPXSceneInfo*> scenes;
    store->GetSceneList(scenes, group.c_str());
    // The receivers are copies; the tiles take what they need from them while they are made.
    std::vector<CPXDeviceRX> receivers;
    store->GetFreeRxList(group.c_str(), receivers);

    std::list<CPXDisplayDev*> items;
    // Scenes go in before receivers, so at equal sequence numbers a wall stands in front of a
    // single display.
    for (CPXSceneInfo* scene : scenes) InsertByOrder(scene, items);
    // These pointers lead into the receivers vector, which must not grow or shrink until the loop
    // over items is done.
    for (CPXDeviceRX& rx : receivers) InsertByOrder(&rx, items);
    for (CPXDisplayDev* item : items) {
        if (item->m_nType == CPXDisplayDev::TYPE_SCENE) {
            if (const CPXSceneInfo* scene = dynamic_cast<const CPXSceneInfo*>(item)) m_displayPanel.AddVideoWall(scene);
        } else if (item->m_nType == CPXDisplayDev::TYPE_RX) {
            if (const CPXDeviceRX* rx = dynamic_cast<const CPXDeviceRX*>(item)) m_displayPanel.AddSingleScreen(rx);
        }
    }

    m_displayPanel.Invalidate(TRUE);
    m_displayPanel.PageRight(static_cast<int>(wParam));

    std::wstring wallKeys;
    for (CTvWallInfoDlg* info : m_displayPanel.m_infoDlgs) wallKeys += info->GetWallName() + L" ";
    if (!m_displayPanel.m_tiles.empty()) {
        if (CJDNetClient* client = CJDNetClient::PeekInstance()) {
            // Replies are chained: with walls, the parameters are asked for first and OnParamInfo
            // then requests the switching. Without walls that step is skipped, and without tiles
            // nothing is requested.
            if (!wallKeys.empty())
                client->SendParamGet(WStringToUtf8(wallKeys).c_str());
            else
                client->SendMatrixGet();
        }
    }

    ShowGroupButtons(SW_SHOW);
    CLocalConfig* config = CLocalConfig::GetInstance();
    // A slot can be pressed only when it holds a text. The key has to match the one SavePreset
    // writes: slot 2 of group Lobby is "preset2Lobby".
    CPngButton* presets[] = { &m_btnPreset1, &m_btnPreset2, &m_btnPreset3 };
    for (int n = 1; n <= 3; ++n)
        presets[n - 1]->EnableWindow(!config->GetPreset(L"preset" + std::to_wstring(n) + groupName).empty());

    if (lParam == 0) {
        m_bStatusDirty = 1;
        SetStatusText(groupName);
        const LayoutMetrics& m = *GetLayoutMetrics();
        RECT client;
        GetClientRect(&client);
        // The strip between the outer 200 design pixels on both sides, 80 high. At a scale of 0.5
        // and a client width of 960 it runs from 100 to 860 and down to 40.
        RECT header = { static_cast<int>(200 * m.m_fScaleX), client.top,
                        client.right - static_cast<int>(200 * m.m_fScaleX), static_cast<int>(80 * m.m_fScaleY) };
        RedrawWindow(&header, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        // Only the button's height and vertical position are used; the row is widened to the whole
        // window.
        RECT row = ChildRect(m_btnTxFullScreen);
        row.left = client.left;
        row.right = client.right;
        RedrawWindow(&row, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return 0;
}

void CPexoraDlg::ShowGroupButtons(int nCmdShow) {
    for (CPngButton* b : { &m_btnBack, &m_btnAll, &m_btnPreset, &m_btnPreset1, &m_btnPreset2, &m_btnPreset3,
                           &m_btnPowerOn, &m_btnPowerOff })
        b->ShowWindow(nCmdShow);
    // The call button needs a visible group view, an address for this group and the configuration
    // switch. When it is shown, the full-screen button is hidden.
    if (nCmdShow != SW_HIDE && !GetEnviroUrl(m_displayPanel.m_strGroupName).empty() &&
        CLocalConfig::GetInstance()->m_nEnviro != 0) {
        m_btnEnviroCall.ShowWindow(SW_SHOW);
        m_btnTxFullScreen.ShowWindow(SW_HIDE);
    } else {
        m_btnEnviroCall.ShowWindow(SW_HIDE);
    }
}

// ---- parameter and switching replies --------------------------------------------------------

LRESULT CPexoraDlg::OnParamInfo(WPARAM wParam, LPARAM) {
    {
        // The inner block ends the posted text's life before the next request is sent.
        CPostedText text(wParam);
        CJsonDataManager* store = CJsonDataManager::GetInstance();
        store->ParseParamInfo(text.c_str());
        for (CTvWallInfoDlg* info : m_displayPanel.m_infoDlgs) {
            std::string value = store->GetParamValue(WStringToUtf8(info->GetWallName()).c_str());
            info->m_stripLayouts.SetParamText(Utf8ToWString(value));
        }
    }
    // Asked for only now, so that the walls already have their layout parameters when OnMatrixInfo
    // lays the sources onto them.
    if (CJDNetClient* client = CJDNetClient::PeekInstance()) client->SendMatrixGet();
    return 0;
}

LRESULT CPexoraDlg::OnMatrixInfo(WPARAM wParam, LPARAM) {
    {
        CPostedText text(wParam);
        StoreMatrixReport(*CJsonDataManager::GetInstance(), text.c_str());
    }
    if (m_bSavePresetPending == 1) {
        m_bSavePresetPending = 0;
        // After a lost link this is not the report the Preset button asked for.
        if (m_nSavePresetLink == m_nLinkLosses.load()) {
            SavePreset();
            return 0;
        }
    }
    ApplyMatrixToViews();
    theApp.m_bCellClickReady = 1;
    return 0;
}

// Reaches only the tiles visible now. A receiver without a source in the store is skipped, so its
// display is not touched.
void CPexoraDlg::ApplyMatrixToViews() {
    CJsonDataManager* store = CJsonDataManager::GetInstance();
    std::vector<CTVWallDlg*> tiles;
    m_displayPanel.GetVisibleTiles(tiles);
    auto show = [&](const std::string& rx) {
        if (rx.empty()) return;
        std::string tx = store->GetMatrixSource(rx.c_str());
        if (!tx.empty()) ShowSourceOnTarget(tx.c_str(), rx.c_str());
    };
    for (CTVWallDlg* tile : tiles) {
        if (tile->m_pScene) {
            for (const auto& cell : tile->m_pScene->m_mapRxCells) show(cell.second);
        } else {
            show(tile->m_strRxName);   // a single display; a location has no receiver
        }
    }
}

int CPexoraDlg::ShowSourceOnTarget(const char* txName, const char* rxName) {
    for (CWndStatic* tile : m_sourceList.m_tiles) {
        if (tile->GetNameBytes() != txName) continue;
        // A display shows the source now, whichever page of the list its tile lies on.
        StartQueuedPreview(tile);
        tile->ShowOnReceiver(rxName);
        return 1;
    }
    return 0;
}

// ---- preview starts ----------------------------------------------------------------------

namespace {

const UINT_PTR kPreviewTimer = 0x5056;
// Each pass of the timer starts previews for about this long, then leaves the window to
// its other messages; a start costs some milliseconds (two threads and a pause).
const DWORD kPreviewPassMs = 15;
const UINT kPreviewTimerMs = 10;

// Whether the tile lies in its list's client area: on the page shown.
bool OnShownPage(CWnd& list, CWnd& tile) {
    RECT client, r;
    list.GetClientRect(&client);
    tile.GetWindowRect(&r);
    list.ScreenToClient(&r);
    RECT both;
    return ::IntersectRect(&both, &client, &r) != 0;
}

}  // namespace

void CPexoraDlg::QueuePreview(CVideoListJDDlg& list, CWndStatic* tile, const std::string& url) {
    if (!tile || !tile->m_hWnd) return;
    m_queuedPreviews.push_back({ &list, tile, tile->m_hWnd, url });
    if (m_hWnd) SetTimer(kPreviewTimer, kPreviewTimerMs);
}

void CPexoraDlg::StartQueuedPreview(CWndStatic* tile) {
    for (auto it = m_queuedPreviews.begin(); it != m_queuedPreviews.end(); ++it) {
        if (it->tile != tile || it->hwnd != tile->m_hWnd) continue;
        const std::string url = it->url;
        m_queuedPreviews.erase(it);
        tile->m_player.Start(url.c_str(), tile->m_hWnd);
        return;
    }
}

void CPexoraDlg::OnTimer(UINT_PTR id) {
    if (id != kPreviewTimer) return;
    StartQueuedPreviews();
    if (m_queuedPreviews.empty()) KillTimer(kPreviewTimer);
}

void CPexoraDlg::StartQueuedPreviews() {
    // A tile deleted since it was queued (its list was emptied) is no longer in its list.
    std::set<std::pair<const CWndStatic*, HWND>> live;
    for (CVideoListJDDlg* list : { &m_sourceList, &m_fullScreenList })
        for (const CWndStatic* t : list->m_tiles) live.insert({ t, t->m_hWnd });
    std::vector<QueuedPreview> shown, later;
    for (const QueuedPreview& q : m_queuedPreviews) {
        if (!live.count({ q.tile, q.hwnd })) continue;
        // The page the operator looks at first, then the list's order.
        (OnShownPage(*q.list, *q.tile) ? shown : later).push_back(q);
    }
    shown.insert(shown.end(), later.begin(), later.end());
    m_queuedPreviews.swap(shown);
    const DWORD begin = ::GetTickCount();
    size_t started = 0;
    while (started < m_queuedPreviews.size() && ::GetTickCount() - begin < kPreviewPassMs) {
        const QueuedPreview& q = m_queuedPreviews[started++];
        q.tile->m_player.Start(q.url.c_str(), q.hwnd);
    }
    m_queuedPreviews.erase(m_queuedPreviews.begin(), m_queuedPreviews.begin() + static_cast<long>(started));
}

LRESULT CPexoraDlg::OnSetReply(WPARAM wParam, LPARAM) {
    CPostedText text(wParam);
    if (m_bRefreshAfterPreset == 1) {
        m_bRefreshAfterPreset = 0;
        if (m_nRefreshLink == m_nLinkLosses.load())
            OnSwitchDisplayView(static_cast<WPARAM>(m_displayPanel.m_nPage), 1);
    }
    return 0;
}

LRESULT CPexoraDlg::OnRefreshViews(WPARAM wParam, LPARAM lParam) {
    FillSourceList();
    // Mode 4 is an open group. Its rebuild is posted and so runs after this handler has returned;
    // any other case falls back to the location list.
    if (m_displayPanel.m_nMode == 4 && lParam == 0)
        PostMessage(WM_SWITCH_DISPLAY_VIEW, wParam, 0);
    else
        ShowLocationView();
    return 0;
}

LRESULT CPexoraDlg::OnNotifyEndpoint(WPARAM wParam, LPARAM) {
    CPostedText text(wParam);
    return 0;
}
