/*
 * Wraps WinINet for downloading files over FTP. A CInternetSession opens the session,
 * GetFtpConnection logs in through it, and GetFile copies one remote file. Opening and logging in
 * report failure by throwing the GetLastError code, whereas GetFile returns FALSE, so callers must
 * handle both.
 */
#include "framework/Inet.h"
#include <cassert>
#include <cwchar>
#include <string>

namespace {
// The program's file name without folder and extension, as the default agent.
std::wstring ProgramName() {
    wchar_t path[MAX_PATH] = {0};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH - 1);
    std::wstring name(path);
    // The folder goes first, so a dot in its name is not taken for the extension: C:\v1.2\tool.exe
    // gives tool, and My.App.exe gives My.App.
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.erase(dot);
    return name;
}
}  // namespace

BOOL CInternetException::GetErrorMessage(LPWSTR text, UINT maxChars) const {
    if (!text || maxChars == 0) return FALSE;
    text[0] = 0;
    DWORD n = 0;
    // The reply text comes from the calling thread's last WinINet response, so ask on the thread
    // that failed, before its next call. If it cannot be had, for example because the buffer is
    // too small, the general system text is tried.
    if (m_dwError == ERROR_INTERNET_EXTENDED_ERROR) {
        DWORD code = 0, len = maxChars;
        if (::InternetGetLastResponseInfoW(&code, text, &len)) return TRUE;
    }
    n = ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         ::GetModuleHandleW(L"wininet.dll"), m_dwError, 0, text, maxChars, nullptr);
    return n != 0;
}

void CFtpConnection::Close() {
    if (m_hConnection) {
        ::InternetCloseHandle(m_hConnection);
        m_hConnection = nullptr;
    }
}

BOOL CFtpConnection::GetFile(LPCWSTR remoteFile, LPCWSTR localFile, BOOL failIfExists, DWORD attributes,
                             DWORD flags, DWORD_PTR context) {
    assert(m_hConnection && remoteFile && localFile);
    return ::FtpGetFileW(m_hConnection, remoteFile, localFile, failIfExists, attributes, flags, context);
}

CInternetSession::CInternetSession(LPCWSTR agent, DWORD_PTR context, DWORD accessType, LPCWSTR proxyName,
                                   LPCWSTR proxyBypass, DWORD flags)
    : m_dwContext(context) {
    const std::wstring program = agent ? std::wstring() : ProgramName();
    m_hSession = ::InternetOpenW(agent ? agent : program.c_str(), accessType, proxyName, proxyBypass, flags);
    // A throwing constructor runs no destructor, but here there is no handle to close.
    if (!m_hSession) throw CInternetException(::GetLastError(), context);
}

void CInternetSession::Close() {
    if (m_hSession) {
        ::InternetCloseHandle(m_hSession);
        m_hSession = nullptr;
    }
}

std::unique_ptr<CFtpConnection> CInternetSession::GetFtpConnection(LPCWSTR server, LPCWSTR user, LPCWSTR password,
                                                                   INTERNET_PORT port, BOOL passive) {
    assert(m_hSession && server);
    // WinINet logs in anonymously only for a null user, not for an empty one.
    if (user && !*user) user = nullptr;
    if (!user) password = nullptr;
    HINTERNET h = ::InternetConnectW(m_hSession, server, port, user, password, INTERNET_SERVICE_FTP,
                                     passive ? INTERNET_FLAG_PASSIVE : 0, m_dwContext);
    if (!h) throw CInternetException(::GetLastError(), m_dwContext);
    // The constructor is private and open to this friend class, so make_unique could not call it.
    return std::unique_ptr<CFtpConnection>(new CFtpConnection(h));
}
