#include "preview/HttpSocket.h"
#include "app/LogFile.h"
#include <cstdio>
#include <cstring>

#ifndef HALVANE_HTTP_AGENT
#define HALVANE_HTTP_AGENT "Halvn20240601"
#endif

namespace {
constexpr bool IsAgentToken(const char* s) {
    for (int i = 0; i < 5; ++i)
        if (!((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z'))) return false;
    for (int i = 5; i < 13; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return s[13] == 0;
}
static_assert(sizeof(HALVANE_HTTP_AGENT) == 14 && IsAgentToken(HALVANE_HTTP_AGENT),
              "the agent token is five letters followed by eight digits");

// A CR or LF (or any other control character) in a host or path would end the request
// line early and let the rest pass for header lines of the peer's choosing.
bool HasControlCharacter(const char* s) {
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) < 0x20 || *s == 0x7F) return true;
    return false;
}

// Offset of the first occurrence of needle in the n bytes at hay, or -1. The cached header
// holds what the peer sent, so nothing here may rely on a terminating zero.
int FindBytes(const char* hay, int n, const char* needle, int needleLen) {
    if (needleLen <= 0 || n < needleLen) return -1;
    for (int i = 0; i + needleLen <= n; ++i)
        if (hay[i] == needle[0] && memcmp(hay + i, needle, needleLen) == 0) return i;
    return -1;
}
}  // namespace

const char kHttpAgentToken[] = HALVANE_HTTP_AGENT;

CHttpSocket::CHttpSocket()
    : m_nPort(80), m_bConnected(0), m_socket(0), m_nLinePos(0), m_bHeaderReceived(0), m_nHeaderLength(-1) {
    m_szRequest[0] = 0;
    m_szResponseHeader[0] = 0;
    m_szPeerAddress[0] = 0;
}

// Copies share the socket handle, as the exported interface promises; defined here so that
// the program exports them.
CHttpSocket::CHttpSocket(const CHttpSocket& other) = default;
CHttpSocket& CHttpSocket::operator=(const CHttpSocket& other) = default;

// Never closes the socket: a copy may still be using it.
CHttpSocket::~CHttpSocket() {}

int CHttpSocket::Init() {
    memset(m_szRequest, 0, sizeof(m_szRequest));
    memset(m_szResponseHeader, 0, sizeof(m_szResponseHeader));
    memset(m_szPeerAddress, 0, sizeof(m_szPeerAddress));
    return 1;
}

int CHttpSocket::UnInit() { return CloseSocket(); }

int CHttpSocket::Socket() {
    if (m_bConnected) return 0;
    // A socket that is held but not connected has never been used for a connection (a
    // failed attempt closes its socket), so it serves as it is.
    if (m_socket != 0) return 1;
    const protoent* proto = ::getprotobyname("tcp");
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, proto ? proto->p_proto : IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        CLogFile::GetInstance()->Write("Create socket fail!\n");
        return 0;
    }
    m_socket = s;
    return 1;
}

int CHttpSocket::CloseSocket() {
    if (m_socket != 0) {
        if (::closesocket(m_socket) == SOCKET_ERROR) return 0;
    }
    m_socket = 0;
    m_bConnected = 0;
    return 1;
}

int CHttpSocket::Connect(char* host, int port) {
    if (!host) return 0;
    if (m_bConnected) {
        if (::closesocket(m_socket) != SOCKET_ERROR) m_socket = 0;
        m_bConnected = 0;
    }
    m_nPort = port;

    const hostent* he = ::gethostbyname(host);
    if (!he || he->h_addrtype != AF_INET || !he->h_addr_list || !he->h_addr_list[0]) {
        CLogFile::GetInstance()->Write("Socet gethostbyname fail!\n");
        return 0;
    }
    const unsigned char* a = reinterpret_cast<const unsigned char*>(he->h_addr_list[0]);
    snprintf(m_szPeerAddress, sizeof(m_szPeerAddress), "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    sockaddr_in peer = {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<u_short>(m_nPort));
    memcpy(&peer.sin_addr, he->h_addr_list[0], 4);

    if (m_socket == 0 && !Socket()) return 0;
    // A failed attempt leaves no socket behind, so the next Connect starts afresh.
    auto fail = [this]() {
        ::closesocket(m_socket);
        m_socket = 0;
        return 0;
    };

    u_long nonBlocking = 1;
    if (::ioctlsocket(m_socket, FIONBIO, &nonBlocking) == SOCKET_ERROR) return 0;
    ::connect(m_socket, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer));

    // Winsock reports a refused connection in the exception set, so watching it too ends a
    // hopeless attempt early; only a writable socket counts as connected.
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(m_socket, &writable);
    FD_SET(m_socket, &failed);
    timeval timeout = { 1, 500 };
    int ready = ::select(0, nullptr, &writable, &failed, &timeout);
    if (ready <= 0 || !FD_ISSET(m_socket, &writable)) return fail();

    u_long blocking = 0;
    if (::ioctlsocket(m_socket, FIONBIO, &blocking) == SOCKET_ERROR) return fail();
    m_bConnected = 1;
    m_bHeaderReceived = 0;
    m_nHeaderLength = -1;
    m_nLinePos = 0;
    CLogFile::GetInstance()->Write("\n Http Socket has connected! \n");
    return 1;
}

const char* CHttpSocket::FormatRequestHeader(char* host, char* path, long& length, char*, char*, long, long, int) {
    memset(m_szRequest, 0, sizeof(m_szRequest));
    length = 0;
    if (!host || !path || HasControlCharacter(host) || HasControlCharacter(path)) return m_szRequest;
    // Host and path come from the node's description of its devices: a request that does
    // not fit is left empty rather than cut, so a wrong request is never sent.
    int n = snprintf(m_szRequest, sizeof(m_szRequest),
                     "GET %s HTTP/1.1\r\n"
                     "Accept:*/*\r\n"
                     "User-Agent:%s\r\n"
                     "Host:%s\r\n"
                     "Cache-Control:no-cache\r\n"
                     "\r\n",
                     path, kHttpAgentToken, host);
    if (n < 0 || n >= static_cast<int>(sizeof(m_szRequest))) {
        memset(m_szRequest, 0, sizeof(m_szRequest));
        return m_szRequest;
    }
    length = n;
    return m_szRequest;
}

int CHttpSocket::SendRequest(const char* text, long length) {
    return SendRequest(text, length, nullptr, kHeaderTimeLimitMs);
}

int CHttpSocket::SendRequest(const char* text, long length, const std::atomic<int>* stop, DWORD headerLimitMs) {
    if (!m_bConnected) return 0;
    const char* data = text ? text : m_szRequest;
    long count = length;
    if (count == 0) count = text ? static_cast<long>(strlen(text)) : static_cast<long>(strnlen(m_szRequest, sizeof(m_szRequest)));
    if (count <= 0 || ::send(m_socket, data, static_cast<int>(count), 0) != count) {
        CLogFile::GetInstance()->Write("Http SendRequest fail!\n");
        return 0;
    }
    ReadResponseHeader(stop, headerLimitMs);
    return 1;
}

long CHttpSocket::Receive(char* buffer, long size) {
    if (!m_bConnected) return 0;
    if (!buffer || size <= 0) return 0;
    int n = ::recv(m_socket, buffer, static_cast<int>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size), 0);
    return n == SOCKET_ERROR ? -1 : n;
}

int CHttpSocket::GetRequestHeader(char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    int length = static_cast<int>(strnlen(m_szRequest, sizeof(m_szRequest)));
    int count = length < size ? length : size;
    memcpy(buffer, m_szRequest, count);
    return count;
}

int CHttpSocket::SetTimeout(int milliseconds, int kind) {
    DWORD value = static_cast<DWORD>(milliseconds);
    int option = kind == 0 ? SO_RCVTIMEO : SO_SNDTIMEO;
    if (::setsockopt(m_socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&value), sizeof(value)) ==
        SOCKET_ERROR) {
        CLogFile::GetInstance()->Write("Http socket SetTimeout fail! \n");
        return 0;
    }
    return 1;
}

const char* CHttpSocket::GetResponseHeader(int& length) {
    ReadResponseHeader(nullptr, kHeaderTimeLimitMs);
    length = m_nHeaderLength;
    return m_szResponseHeader;
}

void CHttpSocket::ReadResponseHeader(const std::atomic<int>* stop, DWORD limitMs) {
    if (m_bHeaderReceived) return;
    // The socket's receive time-out still ends the read after a gap without a byte; the
    // waits themselves are short, so that the time limit and the stop flag are seen while
    // a peer trickles.
    const DWORD kPollMs = 50;
    DWORD gapMs = 0;
    int optionLength = sizeof(gapMs);
    if (m_socket == 0 ||
        ::getsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&gapMs), &optionLength) != 0)
        gapMs = 0;
    const ULONGLONG start = ::GetTickCount64();
    ULONGLONG lastByte = start;
    int count = 0;
    while (m_bConnected && m_socket != 0 && count < kHeaderSize) {
        if (stop && *stop) break;
        const ULONGLONG now = ::GetTickCount64();
        if (now - start >= limitMs) break;
        if (gapMs && now - lastByte >= gapMs) break;
        ULONGLONG wait = limitMs - (now - start);
        if (gapMs && gapMs - (now - lastByte) < wait) wait = gapMs - (now - lastByte);
        if (wait > kPollMs) wait = kPollMs;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_socket, &readable);
        timeval timeout = { 0, static_cast<long>(wait * 1000) };
        const int ready = ::select(0, &readable, nullptr, nullptr, &timeout);
        if (ready < 0) break;
        if (ready == 0) continue;
        char c;
        if (::recv(m_socket, &c, 1, 0) != 1) break;
        lastByte = ::GetTickCount64();
        m_szResponseHeader[count++] = c;
        if (count >= 4 && memcmp(m_szResponseHeader + count - 4, "\r\n\r\n", 4) == 0) break;
    }
    m_nHeaderLength = count;
    m_bHeaderReceived = 1;
    m_nLinePos = 0;
}

int CHttpSocket::GetResponseLine(char* buffer, int size) {
    int end = m_nHeaderLength > 0 ? m_nHeaderLength : 0;
    if (m_nLinePos >= end) {
        m_nLinePos = 0;
        return -1;
    }
    if (!buffer || size <= 0) return 0;
    int count = 0;
    while (m_nLinePos < end && count < size) {
        char c = m_szResponseHeader[m_nLinePos++];
        buffer[count++] = c;
        if (c == '\n') break;
    }
    return count;
}

int CHttpSocket::GetField(const char* name, char* value, int size) {
    if (!m_bHeaderReceived || !name) return -1;
    const int end = m_nHeaderLength > 0 ? m_nHeaderLength : 0;
    const int at = FindBytes(m_szResponseHeader, end, name, static_cast<int>(strlen(name)));
    if (at < 0) return -1;
    const int start = at + static_cast<int>(strlen(name)) + 2;   // past ": "
    const int lineEnd = start <= end ? FindBytes(m_szResponseHeader + start, end - start, "\r\n", 2) : -1;
    if (lineEnd < 0) {
        if (value && size > 0) value[0] = 0;
        return -1;
    }
    if (value && size > 0) {
        int count = lineEnd < size - 1 ? lineEnd : size - 1;
        memcpy(value, m_szResponseHeader + start, count);
        value[count] = 0;
    }
    return lineEnd;
}

int CHttpSocket::GetServerState() {
    if (!m_bHeaderReceived || m_nHeaderLength < 12) return -1;
    int code = 0;
    for (int i = 9; i <= 11; ++i) {
        char c = m_szResponseHeader[i];
        if (c < '0' || c > '9') return -1;
        code = code * 10 + (c - '0');
    }
    return code;
}
