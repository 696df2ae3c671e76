// The main window's link to the node: the status line, the connect thread and its result,
// a link that came back by itself, the logo it brings, and the link's end.
#include <winsock2.h>
#include "ui/PexoraDlg.h"
#include "DataOP/JDNetClient.h"
#include "DataOP/Messages.h"
#include "app/Helpers.h"
#include "app/LanguageTable.h"
#include "app/LogFile.h"
#include "app/PexoraApp.h"
#include "model/JsonDataManager.h"
#include "preview/LogoDownload.h"
#include "ui/LayoutMetrics.h"
#include <process.h>

namespace {

const int kNodePort = 23;
const char kDeviceRequest[] = "config get devicejsonstring\r\n";
const char kSceneRequest[] = "config get scenejsonstring\r\n";

std::wstring Lang(const wchar_t* key) { return GetLanguageText(GetLanguageTable(), key); }

std::wstring SkinPath(const char* file) { return AnsiToWString(theApp.m_strSkinDir + file); }

const LayoutMetrics& Metrics() { return *GetLayoutMetrics(); }

}  // namespace

std::wstring CPexoraDlg::GetStatusText() {
    CScopedLock lock(m_csStatus);
    return m_strStatus;
}

void CPexoraDlg::SetStatusText(const std::wstring& text) {
    CScopedLock lock(m_csStatus);
    m_strStatus = text;
}

int CPexoraDlg::GetConnectStatus() {
    std::wstring status = GetStatusText();
    if (status == Lang(L"NOTIFY_CONN_CENTER_DEV")) return 0;
    if (status == Lang(L"NOTIFY_CONN_CENTER_DEV_FAIL")) return -1;
    return 1;
}

void CPexoraDlg::SetConnectStatus(int state) {
    // The text client reports a lost link with 0: what was asked over it gets no reply.
    if (state == 0) ++m_nLinkLosses;
    const wchar_t* key = state == -1 ? L"NOTIFY_CONN_CENTER_DEV_FAIL"
                       : state == 0  ? L"NOTIFY_CONN_CENTER_DEV"
                       : state == 1  ? L"NOTIFY_CONN_CENTER_DEV_SUCC"
                                     : nullptr;
    if (key) SetStatusText(Lang(key));
    HWND h = m_hStatusWnd.load();
    if (!h) return;
    if (::GetWindowThreadProcessId(h, nullptr) == ::GetCurrentThreadId()) {
        RedrawStatusStrip();
        return;
    }
    // Only the text client's reconnect thread reports "connected" from another thread:
    // the link came back by itself, and what it had not delivered yet is asked again.
    if (state == 1) ::PostMessageW(h, WM_LINK_RESTORED, 0, 0);
    // Another thread: ask for the repaint and go on. Waiting here could deadlock with a
    // user-interface thread that is itself waiting for this (receive) thread to end.
    RECT client;
    ::GetClientRect(h, &client);
    RECT strip = StatusStripRect(client, Metrics());
    ::InvalidateRect(h, &strip, TRUE);
}

void CPexoraDlg::StartConnection() {
    if (m_bConnecting == 1) return;
    for (CPngButton* b : { &m_btnVideoListLeft, &m_btnVideoListRight, &m_btnTvWallLeft, &m_btnTvWallRight,
                           &m_btnTxFullScreen, &m_btnEnviroCall })
        b->ShowWindow(SW_HIDE);
    m_displayPanel.ShowWindow(SW_HIDE);
    m_sourceList.ShowWindow(SW_HIDE);
    m_btnSetting.m_nUserFlag = 0;
    ShowGroupButtons(SW_HIDE);
    StopPreviews();
    DropPresetReplies();

    // The previous attempt's thread has posted its result; let it finish before its client
    // goes away.
    if (m_hConnectThread) {
        ::WaitForSingleObject(m_hConnectThread.Get(), INFINITE);
        m_hConnectThread.Reset();
    }
    // Stopping the old client joins its threads: a receive thread ends within one pass,
    // a reconnect thread after its current attempt and pause. Only then is it deleted.
    if (CJDNetClient* old = CJDNetClient::PeekInstance()) {
        old->SetAutoReconnect(0);
        old->SetLinkOwner(nullptr);
        old->SetOwnerWnd(nullptr);
        CJDNetClient::DeleteInstance();
    }

    m_bConnecting = 1;
    m_nDescriptions = kNothingAsked;
    SetStatusText(Lang(L"NOTIFY_CONN_CENTER_DEV"));
    m_bStatusDirty = 1;
    RedrawStatusStrip();

    CJsonDataManager* store = CJsonDataManager::GetInstance();
    store->ClearScenes();
    store->ClearDevices();
    store->ClearGroups();

    m_strConnectAddress = theApp.m_strServerIp;
    HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ConnectThreadProc, this, 0, nullptr));
    if (!h) {
        // Without a thread there is no result to wait for: report the failure at once.
        CLogFile::GetInstance()->Write("Start connect thread fail");
        PostMessage(WM_CONNECT_RESULT, 0, 0);
        return;
    }
    m_hConnectThread.Reset(h);
}

unsigned __stdcall ConnectThreadProc(void* param) {
    CPexoraDlg* dlg = static_cast<CPexoraDlg*>(param);
    CJDNetClient* client = CJDNetClient::GetInstance();
    client->SetServer(dlg->m_strConnectAddress.c_str(), kNodePort);
    client->SetTimings(dlg->m_linkTimings);
    client->SetOwnerWnd(dlg);
    client->SetLinkOwner(dlg);
    int ok = client->ConnectServer();
    if (HWND h = dlg->m_hStatusWnd.load()) ::PostMessageW(h, WM_CONNECT_RESULT, ok ? 1 : 0, 0);
    return 0;
}

LRESULT CPexoraDlg::OnConnectResult(WPARAM wParam, LPARAM) {
    m_bConnecting = 0;
    if (wParam == 1) {
        SetStatusText(Lang(L"NOTIFY_CONN_CENTER_DEV_SUCC"));
        m_bStatusDirty = 1;
        m_btnSetting.m_nUserFlag = 1;
        RedrawWindow();
        m_nDescriptions = kDevicesAsked;
        if (CJDNetClient* client = CJDNetClient::PeekInstance())
            client->SendData(static_cast<int>(sizeof(kDeviceRequest) - 1), kDeviceRequest);
        std::string node = WStringToUtf8(m_strConnectAddress);
        if (!StartLogoDownload(node.c_str(), theApp.m_strDataDir, m_hWnd))
            CLogFile::GetInstance()->Write("Start logo download fail");
        return 0;
    }

    SetStatusText(Lang(L"NOTIFY_CONN_CENTER_DEV_FAIL"));
    m_bStatusDirty = 1;
    RedrawWindow();
    m_dlgWarning.SetButtonTexts(Lang(L"UI_RECONNECT"), Lang(L"UI_MODIFY_SETTING"));
    m_dlgWarning.SetDescriptions(Lang(L"DISC_CONN_CENTER_DEV_FAIL"), Lang(L"NOTIFY_CONN_FAIL_DESC"));
    INT_PTR answer = m_dlgWarning.DoModal();
    if (answer == IDOK) {
        if (!m_dlgSetting.m_hWnd) m_dlgSetting.DoModal();
    } else if (answer == IDCANCEL) {
        StartConnection();
    }
    return 0;
}

LRESULT CPexoraDlg::OnLinkRestored(WPARAM, LPARAM) {
    // A report of a client that a new attempt has replaced meanwhile changes nothing.
    if (m_bConnecting == 1) return 0;
    CJDNetClient* client = CJDNetClient::PeekInstance();
    if (!client || client->IsConnected() != 1) return 0;
    // Also over a group's name: the operator must see that the link is back.
    SetStatusText(Lang(L"NOTIFY_CONN_CENTER_DEV_SUCC"));
    m_bStatusDirty = 1;
    RedrawStatusStrip();
    // A request whose reply was lost with the link is asked again on the new one, in the
    // first connection's order: the scene request follows the device reply.
    if (m_nDescriptions == kDevicesAsked)
        client->SendData(static_cast<int>(sizeof(kDeviceRequest) - 1), kDeviceRequest);
    else if (m_nDescriptions == kScenesAsked)
        client->SendData(static_cast<int>(sizeof(kSceneRequest) - 1), kSceneRequest);
    return 0;
}

LRESULT CPexoraDlg::OnLogoReady(WPARAM wParam, LPARAM) {
    theApp.m_strLogoPath = wParam == 1 ? theApp.m_strDataDir + L"logo.png" : SkinPath("logo.png");
    const LayoutMetrics& m = Metrics();
    RECT client;
    GetClientRect(&client);
    m_btnLogo.MoveWindow(static_cast<int>(client.left + 150 * m.m_fScaleX), static_cast<int>(client.top - 5 * m.m_fScaleY),
                         static_cast<int>(100 * m.m_fScaleX), static_cast<int>(100 * m.m_fScaleY), TRUE);
    // Wide paths: the data folder may lie outside the ANSI code page.
    m_btnLogo.LoadImages(theApp.m_strLogoPath.c_str(), theApp.m_strLogoPath.c_str(), nullptr);
    return 0;
}

// ---- the link's end ------------------------------------------------------------------

void CPexoraDlg::StopNodeLink() {
    if (m_hConnectThread) {
        ::WaitForSingleObject(m_hConnectThread.Get(), INFINITE);
        m_hConnectThread.Reset();
    }
    if (CJDNetClient* client = CJDNetClient::PeekInstance()) {
        client->SetLinkOwner(nullptr);
        client->SetOwnerWnd(nullptr);
        CJDNetClient::DeleteInstance();
    }
}
