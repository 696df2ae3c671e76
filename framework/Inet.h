#pragma once
// WinINet session classes: one internet session and the FTP connections opened through
// it. Each object owns its handle and closes it once (Close or the destructor); a session
// must outlive its connections. Any one thread per object.
// Unlike the familiar classes, failures are thrown as CInternetException values (catch by
// reference), never as heap pointers, and GetFtpConnection hands back a unique_ptr.
#include <windows.h>
#include <wininet.h>
#include <memory>

class CInternetException {
public:
    explicit CInternetException(DWORD error, DWORD_PTR context = 0) : m_dwError(error), m_dwContext(context) {}
    // The system's text for the error, with WinINet's extended server reply when there is one.
    BOOL GetErrorMessage(LPWSTR text, UINT maxChars) const;

    DWORD m_dwError;
    DWORD_PTR m_dwContext;
};

class CFtpConnection {
public:
    ~CFtpConnection() { Close(); }
    CFtpConnection(const CFtpConnection&) = delete;
    CFtpConnection& operator=(const CFtpConnection&) = delete;

    void Close();
    HINTERNET GetHandle() const { return m_hConnection; }
    // FtpGetFileW on this connection; its result unchanged (the error in GetLastError).
    BOOL GetFile(LPCWSTR remoteFile, LPCWSTR localFile, BOOL failIfExists = TRUE,
                 DWORD attributes = FILE_ATTRIBUTE_NORMAL, DWORD flags = FTP_TRANSFER_TYPE_BINARY,
                 DWORD_PTR context = 1);

private:
    friend class CInternetSession;
    explicit CFtpConnection(HINTERNET connection) : m_hConnection(connection) {}
    HINTERNET m_hConnection;
};

class CInternetSession {
public:
    // A null agent is the program's name. Throws CInternetException when WinINet cannot
    // open the session.
    explicit CInternetSession(LPCWSTR agent = nullptr, DWORD_PTR context = 1,
                              DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG, LPCWSTR proxyName = nullptr,
                              LPCWSTR proxyBypass = nullptr, DWORD flags = 0);
    ~CInternetSession() { Close(); }
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    void Close();
    HINTERNET GetHandle() const { return m_hSession; }

    // Logs in to the FTP server (null or empty user: anonymous). Throws CInternetException
    // when the server cannot be reached or refuses the login.
    std::unique_ptr<CFtpConnection> GetFtpConnection(LPCWSTR server, LPCWSTR user = nullptr,
                                                     LPCWSTR password = nullptr,
                                                     INTERNET_PORT port = INTERNET_INVALID_PORT_NUMBER,
                                                     BOOL passive = FALSE);

private:
    HINTERNET m_hSession = nullptr;
    DWORD_PTR m_dwContext;
};
