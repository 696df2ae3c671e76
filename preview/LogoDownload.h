#pragma once
// The node's logo: after each successful connection the main window starts one download of
// "http://<node>/customization/logoforwindows.png" into "logo.png" in the data folder. Each
// download runs on a thread of its own with a task record of its own, so a download still
// running for an earlier connection never shares its socket; nobody waits for it. The
// outcome always arrives as WM_LOGO_READY (wParam 1 when "logo.png" was stored, else 0).
#include "preview/HttpSocket.h"
#include "DataOP/Messages.h"
#include <string>

struct LogoDownloadTask {
    std::string m_strUrl;
    CHttpSocket m_httpSocket;
    std::wstring m_strDataDir;   // ends with a backslash
    HWND m_hNotify = nullptr;    // null: the application's main window when the download ends
};

extern const char kLogoUrlFormat[];   // "http://%s/customization/logoforwindows.png"
// Receive and send time-out of the logo's socket.
constexpr int kLogoSocketTimeoutMs = 500;

// Downloads since the process started whose response header came only with the body (the
// node answered later than the socket's time-out), for tests.
long GetLateLogoHeaderCount();

// For the main window: the data folder of the application and its main window.
bool StartLogoDownload(const char* nodeAddress);
// The same with the folder and the window to tell given. false when no thread could start
// (nothing is posted then).
bool StartLogoDownload(const char* nodeAddress, const std::wstring& dataDir, HWND notify);

// The thread: takes ownership of the task and deletes it. Returns 0.
unsigned __stdcall DownloadLogoThread(void* task);
