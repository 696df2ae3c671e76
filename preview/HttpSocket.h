#pragma once
// CHttpSocket: a small blocking HTTP/1.1 GET client over one Winsock TCP socket. It keeps
// the request text and the response header of the current connection. One thread uses an
// object at a time; it takes no lock.
//
// The class is exported from Halvane.exe by name and ordinal (preview/HttpSocketExports.def),
// so the layout and the signatures below are part of the program's interface: keep them
// as they are. The program is built with g++, so the exported names are the Itanium C++
// ABI ones (Connect is _ZN11CHttpSocket7ConnectEPci), not another compiler's decorations;
// the .def file maps every member to its name and ordinal.
//
// Copies share the socket, and the destructor never closes it; the owner calls
// CloseSocket.
#include <winsock2.h>
#include <windows.h>
#include <atomic>

class CHttpSocket {
public:
    static constexpr int kRequestSize = 1024;
    static constexpr int kHeaderSize = 1024;
    static constexpr int kAddressSize = 256;
    // A peer may send its header a byte at a time, each just within the receive time-out:
    // the whole header read ends after this long all the same.
    static constexpr DWORD kHeaderTimeLimitMs = 3000;

    CHttpSocket();
    CHttpSocket(const CHttpSocket& other);
    CHttpSocket& operator=(const CHttpSocket& other);
    virtual ~CHttpSocket();

    // Empties the request, response header and peer address texts; returns 1.
    int Init();
    // Same as CloseSocket.
    int UnInit();
    // 1 when a TCP socket was created; 0 when connected already or creation failed.
    int Socket();
    // Closes the socket held; 1 closed or nothing to close, 0 when the close failed.
    int CloseSocket();
    // Connects to host (a name or dotted address) within about one second; 1 connected.
    int Connect(char* host, int port);
    // Builds the GET request for host and path and returns it; length receives its byte
    // count. A request that would not fit its buffer, or whose host or path holds a control
    // character (CR, LF, ...), is not built: the result is empty and length 0, and nothing
    // of it can be sent. The last five parameters are ignored.
    const char* FormatRequestHeader(char* host, char* path, long& length, char* = nullptr, char* = nullptr,
                                    long = 0, long = 0, int = 0);
    // Sends text (null: the built request; length 0: up to its terminating zero) in one
    // send, then reads the response header. 1 sent, 0 not connected, nothing to send, or
    // the send failed.
    int SendRequest(const char* text = nullptr, long length = 0);
    // The same for an owner that must be able to give up: the header read also ends as soon
    // as *stop is set (checked at least every 50 ms) and after headerLimitMs in all. Not
    // exported; the program's callers use it.
    int SendRequest(const char* text, long length, const std::atomic<int>* stop, DWORD headerLimitMs);
    // One recv of at most size bytes: the count, 0 when the peer closed, -1 on error or
    // time-out; 0 when not connected.
    long Receive(char* buffer, long size);
    // Copies the first min(request length, size) bytes of the request, without a zero.
    int GetRequestHeader(char* buffer, int size) const;
    // kind 0: receive time-out, else send time-out. 1 set, 0 failed.
    int SetTimeout(int milliseconds, int kind);
    // Reads the response header of this connection once (up to CR LF CR LF, 1024 bytes, a
    // gap longer than the receive time-out, or kHeaderTimeLimitMs in all) and returns the
    // cached bytes; length receives their count (-1 before any was read).
    const char* GetResponseHeader(int& length);
    // The next line of the cached header with its LF (at most size bytes, no zero); -1 at
    // the end, after which the next call starts again at the first line.
    int GetResponseLine(char* buffer, int size);
    // Copies the value of the first header line holding name (after its ": ", up to CR LF)
    // into value, at most size - 1 characters and a zero. Returns the value's full length;
    // -1 without a header, without name, or when no CR LF ends the value.
    int GetField(const char* name, char* value, int size);
    // The status code of the cached header's status line, or -1.
    int GetServerState();

    // For the owner's own send of the request: the bytes of the built request.
    const char* GetRequestText() const { return m_szRequest; }
    int IsConnected() const { return m_bConnected; }

private:
    void ReadResponseHeader(const std::atomic<int>* stop, DWORD limitMs);

    char m_szRequest[kRequestSize];
    char m_szResponseHeader[kHeaderSize];   // not zero-terminated: m_nHeaderLength bytes
    int m_nPort;
    char m_szPeerAddress[kAddressSize];
    int m_bConnected;
    SOCKET m_socket;                         // 0: no socket held
    int m_nLinePos;
    int m_bHeaderReceived;
    int m_nHeaderLength;
};

// The User-Agent token of every request of the client: five letters, eight digits.
extern const char kHttpAgentToken[];
