/*
 * Fetches one PNG over HTTP on a thread of its own and replaces the stored logo only when the
 * picture arrived whole. StartLogoDownload fills a task and hands it to DownloadLogoThread, which
 * runs RunLogoDownload, deletes the task and posts the result. RunLogoDownload connects, sends the
 * request, collects the body in memory, checks its last bytes and leaves the file work to
 * StoreLogo. The downloads share nothing in memory but the counter of late headers, which is
 * atomic for that reason.
 */
#include "preview/LogoDownload.h"
#include "app/LogFile.h"
#include "app/PexoraApp.h"
#include "framework/ScopedHandle.h"
#include "preview/HttpUrl.h"
#include <process.h>
#include <cstdio>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

const char kLogoUrlFormat[] = "http://%s/customization/logoforwindows.png";

namespace {
const int kBodySize = 102400;
const unsigned char kPngEndMark[4] = { 0xAE, 0x42, 0x60, 0x82 };   // CRC of the IEND chunk
const char kHeaderEnd[] = "\r\n\r\n";
std::atomic<long> g_lateHeaders{ 0 };

// Writes the body beside the logo first and then puts it in the logo's place, so that a
// full disk or a crash midway leaves the earlier logo as it was.
bool StoreLogo(const std::wstring& dataDir, const char* data, int size) {
    // The thread id keeps overlapping downloads out of each other's temporary file: thread 1234
    // writes "logo.png.1234.tmp".
    wchar_t suffix[32];
    swprintf(suffix, 32, L".%lu.tmp", static_cast<unsigned long>(::GetCurrentThreadId()));
    const std::wstring target = dataDir + L"logo.png";
    const std::wstring temp = target + suffix;
    // The inner scope ends the handle's life before the move; the file is opened without sharing,
    // so it could not be renamed while still open.
    bool written = false;
    {
        CScopedFileHandle file(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        DWORD done = 0;
        written = ::WriteFile(file.Get(), data, static_cast<DWORD>(size), &done, nullptr) &&
                  done == static_cast<DWORD>(size) && ::FlushFileBuffers(file.Get());
    }
    if (written && ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    ::DeleteFileW(temp.c_str());
    return false;
}

int RunLogoDownload(LogoDownloadTask* task) {
    CLogFile* log = CLogFile::GetInstance();
    CHttpSocket& http = task->m_httpSocket;
    log->Write("Start DownloadThread!");
    std::string server, path;
    const bool haveServer = ParseHttpUrl(task->m_strUrl.c_str(), &server, &path);
    long requestLength = 0;
    // Without a server name no connection is tried below, so what is built here is then never
    // sent.
    http.FormatRequestHeader(&server[0], &path[0], requestLength);

    int result = 0;
    if (http.IsConnected() || !http.Socket()) {
        log->Write("Download thread will goto END because socket init fail.");
    } else {
        for (int i = 0; i < 5; ++i) {
            // A failed Connect closes its socket and the next one creates another, so each of the
            // five attempts starts clean.
            if (haveServer && http.Connect(&server[0], 80)) break;
            ::Sleep(100);
        }
        if (http.IsConnected()) {
            // Set only now because the time-outs belong to the socket handle, which a failed
            // attempt would have replaced. The receive time-out also limits the gap between header
            // bytes while SendRequest waits for the response.
            http.SetTimeout(kLogoSocketTimeoutMs, 0);
            http.SetTimeout(kLogoSocketTimeoutMs, 1);
        }
        for (int i = 0; i < 5; ++i) {
            if (http.IsConnected() && requestLength > 0 && http.SendRequest(http.GetRequestText(), requestLength)) break;
            if (http.IsConnected() && requestLength <= 0) log->Write("Http SendRequest fail!\n");
            ::Sleep(100);
        }
        char* body = new (std::nothrow) char[kBodySize];
        if (body) {
            memset(body, 0, kBodySize);
            int total = 0, empty = 0;
            // Each round asks for at most 1024 bytes and the loop stops at 101376 or more, so
            // total never exceeds 102399 and stays inside the buffer. An error or a time-out ends
            // it at once.
            do {
                long n = http.IsConnected() ? http.Receive(body + total, 1024) : 0;
                if (n < 0) break;
                total += static_cast<int>(n);
                if (n == 0) {
                    ::Sleep(50);
                    // The count is not reset by data: the fourth empty read in all ends the loop,
                    // which also covers a connection that was never made.
                    if (++empty > 3) break;
                }
                ::Sleep(5);
            } while (total + 1024 < kBodySize);
            // A node slower than the header's time-out sends its header into the body
            // read: it is no part of the picture, so it is left out of the file.
            const char* picture = body;
            int size = total;
            int headerLength = 0;
            // After a successful send this returns the cached result without reading again; a
            // length of 0 means that no header byte came in time.
            http.GetResponseHeader(headerLength);
            if (headerLength == 0 && size >= 5 && memcmp(picture, "HTTP/", 5) == 0) {
                const char* end = std::search(picture, picture + size, kHeaderEnd, kHeaderEnd + 4);
                if (end != picture + size) {
                    // The blank line's four bytes go with the header: if it starts at offset 200,
                    // the picture starts at 204 and size shrinks by 204.
                    size -= static_cast<int>(end + 4 - picture);
                    picture = end + 4;
                    ++g_lateHeaders;
                }
            }
            // The mark must be the very last four bytes, so a picture cut short is not stored and
            // the earlier logo stays.
            if (size >= 4 && memcmp(picture + size - 4, kPngEndMark, 4) == 0)
                result = StoreLogo(task->m_strDataDir, picture, size) ? 1 : 0;
            delete[] body;
        }
    }
    http.CloseSocket();
    return result;
}
}  // namespace

unsigned __stdcall DownloadLogoThread(void* param) {
    LogoDownloadTask* task = static_cast<LogoDownloadTask*>(param);
    int result = RunLogoDownload(task);
    // Read before the task is deleted below.
    HWND notify = task->m_hNotify;
    if (!notify) {
        CWnd* main = AfxGetMainWnd();
        notify = main ? main->GetSafeHwnd() : nullptr;
    }
    delete task;
    if (notify) ::PostMessageW(notify, WM_LOGO_READY, static_cast<WPARAM>(result), 0);
    return 0;
}

long GetLateLogoHeaderCount() { return g_lateHeaders; }

bool StartLogoDownload(const char* nodeAddress, const std::wstring& dataDir, HWND notify) {
    if (!nodeAddress) return false;
    LogoDownloadTask* task = new (std::nothrow) LogoDownloadTask();
    if (!task) return false;
    char url[512];
    // snprintf returns the length the full text needs, so 512 or more means that the address was
    // cut and must not be used.
    int n = snprintf(url, sizeof(url), kLogoUrlFormat, nodeAddress);
    task->m_strUrl = (n > 0 && n < static_cast<int>(sizeof(url))) ? url : "";
    task->m_strDataDir = dataDir;
    task->m_hNotify = notify;
    // From a successful start on, the thread owns the task and may already have deleted it, so it
    // is not touched here again.
    uintptr_t thread = _beginthreadex(nullptr, 0, DownloadLogoThread, task, 0, nullptr);
    if (!thread) {
        delete task;
        return false;
    }
    // The thread runs to its end on its own; its result comes as a message.
    CScopedHandle unwaited(reinterpret_cast<HANDLE>(thread));
    return true;
}

bool StartLogoDownload(const char* nodeAddress) {
    return StartLogoDownload(nodeAddress, theApp.m_strDataDir, nullptr);
}
