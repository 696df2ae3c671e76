#include <winsock2.h>
#include "preview/DbDownload.h"

#include "DataOP/BXMessages.h"
#include "DataOP/BXNetClient.h"
#include "DataOP/Messages.h"
#include "app/PexoraApp.h"
#include "framework/ScopedHandle.h"
#include "framework/Inet.h"
#include "framework/WinApp.h"

#include <atomic>
#include <cstring>
#include <memory>

namespace {

std::atomic<long> g_running{0};

// A fetch's own file: removed when the fetch ends, unless it was moved into place.
class CScopedTempFile {
public:
    explicit CScopedTempFile(const wchar_t* path) : m_path(path) {}
    ~CScopedTempFile() {
        if (!m_path.empty()) ::DeleteFileW(m_path.c_str());
    }
    CScopedTempFile(const CScopedTempFile&) = delete;
    CScopedTempFile& operator=(const CScopedTempFile&) = delete;
    const wchar_t* Path() const { return m_path.c_str(); }
    bool MoveTo(const wchar_t* target) {
        if (!::MoveFileExW(m_path.c_str(), target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return false;
        m_path.clear();
        return true;
    }

private:
    std::wstring m_path;
};

// FtpGetFile's transfer flags: binary, reload from the server, passive, no cache write.
constexpr DWORD kTransferFlags = FTP_TRANSFER_TYPE_BINARY | INTERNET_FLAG_RELOAD | INTERNET_FLAG_PASSIVE |
                                 INTERNET_FLAG_NO_CACHE_WRITE;
static_assert(kTransferFlags == 0x8C000002, "transfer flags of the database fetch");

void PostToMainWindow(UINT message) {
    CWnd* main = AfxGetMainWnd();
    HWND hwnd = main ? main->GetSafeHwnd() : nullptr;
    if (hwnd) ::PostMessageW(hwnd, message, 0, 0);
}

// The fetch itself; true when the file arrived.
bool Fetch(const DbDownloadJob& job) {
    CInternetSession session(nullptr, 1, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);

    MakeDirPathW(job.dataDir.c_str());
    const std::wstring target = job.dataDir + L"WQTD.db";
    if (FileExists(target.c_str())) ::DeleteFileW(target.c_str());
    // Fetches may overlap: each one writes a file of its own beside the target and puts it
    // in the target's place only when whole, so no fetch ever writes or removes the file
    // that another one completed.
    wchar_t temp[MAX_PATH];
    if (!::GetTempFileNameW(job.dataDir.c_str(), L"WQT", 0, temp)) return false;
    CScopedTempFile part(temp);

    const std::wstring host = Utf8ToWString(job.parts.host);
    const std::wstring user = Utf8ToWString(job.parts.user);
    const std::wstring password = Utf8ToWString(job.parts.password);
    const std::wstring path = AnsiToWString(job.parts.path);
    // A port that does not fit the protocol's 16 bits would silently become another one.
    if (job.parts.port <= 0 || job.parts.port > 65535) return false;

    std::unique_ptr<CFtpConnection> ftp = session.GetFtpConnection(
        host.c_str(), user.c_str(), password.c_str(), static_cast<INTERNET_PORT>(job.parts.port), FALSE);
    const BOOL ok = ftp->GetFile(path.c_str(), part.Path(), FALSE, FILE_ATTRIBUTE_NORMAL, kTransferFlags, 1);
    ftp->Close();
    session.Close();
    // A transfer that broke off may have left the start of a file: only a whole one takes
    // the name.
    return ok && part.MoveTo(target.c_str());
}

}  // namespace

bool HandleTileBinaryMessage(DbDownloadState& tile, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_BX_LOGIN_RSP:
        if (wParam == 0) CBXNetClient::GetInstance()->SendHeaderOnly(0x1004);
        *result = 1;
        return true;
    case WM_BX_DB_URL_RSP:
        *result = lParam ? StartDbDownload(tile, reinterpret_cast<char*>(lParam)) : 1;
        return true;
    case WM_BX_STATE_RSP:
        if (lParam == 4) CBXNetClient::GetInstance()->SendHeaderOnly(0x1005);
        *result = 1;
        return true;
    case WM_BX_TEXT_RSP:
    case WM_BX_STATUS_CHANGE_NOTICE:
    case WM_BX_RSP_2803:
    case WM_BX_RSP_2801:
        // The tile has no use for these payloads, but as their receiver it must free them.
        BXFreePayload(message, lParam);
        *result = 0;
        return true;
    default:
        return false;
    }
}

int StartDbDownload(DbDownloadState& tile, char* text) {
    memset(&tile.parts, 0, sizeof(tile.parts));
    if (text && ParseFtpUrl(text, &tile.parts)) {
        DbDownloadJob* job = new DbDownloadJob{ tile.parts, theApp.m_strDataDir };
        ++g_running;
        // A running fetch is never waited for, so its handle is closed at once.
        CScopedHandle thread(::CreateThread(nullptr, 0, &FtpDownloadThread, job, 0, nullptr));
        if (!thread) {
            --g_running;
            delete job;
        }
    }
    BXFreePostedText(reinterpret_cast<LPARAM>(text));
    return 1;
}

DWORD WINAPI FtpDownloadThread(LPVOID param) {
    std::unique_ptr<DbDownloadJob> job(static_cast<DbDownloadJob*>(param));
    bool ok = false;
    try {
        ok = Fetch(*job);
    } catch (const CInternetException&) {
        // The server could not be reached or refused the login: nothing arrived.
        ok = false;
    } catch (...) {
        ok = false;   // nothing may leave a thread entry
    }
    if (ok) PostToMainWindow(WM_DB_FILE_READY);
    job.reset();
    --g_running;
    return 0;
}

long GetRunningDbDownloads() { return g_running; }
