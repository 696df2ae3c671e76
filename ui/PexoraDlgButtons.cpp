// The main window's navigation buttons (Back, Setting, EnviroCall, the four paging buttons)
// and the full-screen source view that TxFullScreen opens in place of the display panel and
// the normal source list. User-interface thread only.
#include <winsock2.h>
#include "ui/PexoraDlg.h"
#include "app/Helpers.h"
#include "app/LanguageTable.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "model/JsonDataManager.h"
#include "ui/LayoutMetrics.h"
#include "ui/WndStatic.h"
#include <algorithm>

namespace {

std::wstring Lang(const wchar_t* key) { return GetLanguageText(GetLanguageTable(), key); }

}  // namespace

void CPexoraDlg::OnBnClickedBack() {
    m_btnBack.ShowWindow(SW_HIDE);
    m_btnTvWallLeft.ShowWindow(SW_HIDE);
    m_btnTvWallRight.ShowWindow(SW_HIDE);
    m_btnSetting.ShowWindow(SW_SHOW);

    if (!m_fullScreenList.m_tiles.empty()) {
        m_bNormalLayout = 1;
        // The source-list paging buttons go back beside the list, at fixed distances.
        RECT s = ChildRect(m_sourceList);
        const int y = s.top + (s.bottom - s.top) / 2 - 82;
        m_btnVideoListLeft.MoveWindow(s.left - 96, y, 91, s.bottom - y, TRUE);
        m_btnVideoListRight.MoveWindow(s.right + 10, y, 300, s.bottom - y, TRUE);
        // All players of the full-screen list are told to stop before any is waited for.
        m_fullScreenList.StopAllPreviews();
        m_fullScreenList.ShowWindow(SW_HIDE);
        m_btnVideoListRight.ShowWindow(SW_HIDE);
        m_btnVideoListLeft.ShowWindow(SW_HIDE);
        m_btnPowerOff.ShowWindow(SW_SHOW);
        m_btnPowerOn.ShowWindow(SW_SHOW);
        m_btnAll.ShowWindow(SW_SHOW);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        m_sourceList.ResetLayout();
        PlaceSourceList(SW_SHOW);
        FillSourceList();
        PlacePanel(SW_SHOW);
    }

    ShowLocationView();
    SetStatusText(Lang(L"NOTIFY_CONN_CENTER_DEV_SUCC"));
    m_bStatusDirty = 1;
    if (!m_sourceRecords.empty()) m_btnTxFullScreen.ShowWindow(SW_SHOW);
    m_displayPanel.Invalidate(TRUE);
}

void CPexoraDlg::OnBnClickedSetting() {
    // Cleared while a connection attempt runs, so the settings cannot change it midway.
    if (m_btnSetting.m_nUserFlag == 1) m_dlgSetting.DoModal();
}

void CPexoraDlg::OnBnClickedTvWallLeft() { m_displayPanel.PageLeft(1); }

void CPexoraDlg::OnBnClickedTvWallRight() { m_displayPanel.PageRight(1); }

void CPexoraDlg::OnBnClickedVideoListLeft() {
    // The list that is shown: the hidden one keeps its place.
    CVideoListJDDlg& list = m_bNormalLayout == 1 ? m_sourceList : m_fullScreenList;
    if (list.m_hWnd) list.PageLeft(1);
}

void CPexoraDlg::OnBnClickedVideoListRight() {
    CVideoListJDDlg& list = m_bNormalLayout == 1 ? m_sourceList : m_fullScreenList;
    if (list.m_hWnd) list.PageRight(1);
}

void CPexoraDlg::OnBnClickedEnviroCall() {
    m_dlgEnvironment.SetUrl(GetEnviroUrl(m_displayPanel.m_strGroupName));
    m_dlgEnvironment.DoModal();
}

void CPexoraDlg::OnBnClickedTxFullScreen() {
    m_bNormalLayout = 0;
    m_btnSetting.ShowWindow(SW_HIDE);
    // The normal list's players stop here, side by side; none keeps running behind the
    // full-screen view.
    StopPreviews();

    RECT client;
    GetClientRect(&client);
    for (CPngButton* b : { &m_btnVideoListLeft, &m_btnVideoListRight }) {
        RECT r = ChildRect(*b);
        const int y = (client.bottom - (r.bottom - r.top) / 2 - client.top) / 2 - 80;
        b->MoveWindow(r.left, y, r.right - r.left, r.bottom - y, TRUE);
    }
    m_displayPanel.ShowWindow(SW_HIDE);
    m_sourceList.ShowWindow(SW_HIDE);
    ShowGroupButtons(SW_HIDE);
    m_btnTxFullScreen.ShowWindow(SW_HIDE);
    m_btnBack.ShowWindow(SW_SHOW);

    RECT below = client;
    below.top = ChildRect(m_displayPanel).bottom;
    RedrawWindow(&below, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);

    if (m_fullScreenList.m_hWnd) {
        m_fullScreenList.DestroyWindow();
        ::Sleep(100);
    }
    m_fullScreenList.Create(IDD_VIDEOLIST, this);
    // The new window starts on its first page: a drag or paging state left from the last
    // visit would otherwise turn its pages from where that one ended.
    m_fullScreenList.ResetLayout();
    PlaceFullScreenList();
    FillFullScreenList();
}

void CPexoraDlg::PlaceFullScreenList() {
    const LayoutMetrics& m = *GetLayoutMetrics();
    RECT r;
    GetClientRect(&r);
    r.left += m.m_nSideMargin;
    r.right -= m.m_nSideMargin;
    r.top += m.m_nTopBarHeight + static_cast<int>(10 * m.m_fScaleY);
    r.bottom -= m.m_nBottomBarHeight + 1;
    m_fullScreenList.MoveWindow(r, TRUE);
    m_fullScreenList.ShowWindow(SW_SHOW);
    m_fullScreenList.UpdateWindow();
    RedrawPagingButtons();
}

void CPexoraDlg::FillFullScreenList() {
    std::vector<CPXDevice> transmitters;
    CJsonDataManager::GetInstance()->GetTxList(transmitters);
    for (const CPXDevice& tx : transmitters) {
        SourceRecord* record = NewSourceRecord(tx);
        if (!record) continue;
        const size_t before = m_fullScreenList.m_tiles.size();
        m_fullScreenList.AddFullScreenTile(*record);
        // The tile just added plays, not every tile of that name: a name listed twice
        // must not start one player twice.
        if (tx.m_nOnline && m_fullScreenList.m_tiles.size() > before)
            QueuePreview(m_fullScreenList, m_fullScreenList.m_tiles.back(), "http://" + tx.m_strIp + "/stream");
    }
}

void CPexoraDlg::OnRedrawWallRightArea() {
    RECT r = ChildRect(m_btnTvWallRight);
    RedrawWindow(&r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
