#include "preview/HttpSocket.h"
#include "tests/preview/PreviewTestUtil.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>

using previewtest::LoopbackServer;
using previewtest::LogCapture;

namespace {

const char kAddress[] = "127.0.9.1";
const int kPort = 8081;

// A server that answers every request with the current script's bytes and then keeps the
// connection open until the client closes it (or closes at once when asked to).
class ScriptedServer {
public:
    ScriptedServer() {
        m_started = m_server.Start(kAddress, kPort, [this](SOCKET s, int) {
            std::string request = previewtest::ReadRequest(s);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            std::string reply;
            bool close;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                reply = m_reply;
                close = m_closeAfterReply;
            }
            if (request.empty()) return;
            previewtest::SendText(s, reply);
            if (close) return;
            char c;
            DWORD t = 3000;
            ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&t), sizeof(t));
            while (::recv(s, &c, 1, 0) > 0) {}
        });
    }
    void SetReply(const std::string& reply, bool closeAfter = false) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply = reply;
        m_closeAfterReply = closeAfter;
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    bool Started() const { return m_started; }

private:
    LoopbackServer m_server;
    bool m_started = false;
    std::mutex m_mutex;
    std::string m_reply;
    bool m_closeAfterReply = false;
    std::vector<std::string> m_requests;
};

// Every test that talks to the server fails when it could not listen, rather than
// passing on whatever a failed connection happens to give.
ScriptedServer& Server() {
    static ScriptedServer* server = new ScriptedServer();
    EXPECT_TRUE(server->Started()) << "the scripted server cannot listen on " << kAddress << ":" << kPort;
    return *server;
}

// Connects a socket to the scripted server, sends a request and so reads the header.
bool Fetch(CHttpSocket& http, const std::string& reply, bool closeAfter = false) {
    Server().SetReply(reply, closeAfter);
    char host[] = "127.0.9.1";
    char path[] = "/stream";
    long length = 0;
    http.FormatRequestHeader(host, path, length);
    if (!http.Socket() && !http.IsConnected()) return false;
    if (!http.Connect(host, kPort)) return false;
    http.SetTimeout(2000, 0);
    return http.SendRequest() == 1;
}

const std::string kExpectedRequestText = std::string(
    "GET /stream HTTP/1.1\r\n"
    "Accept:*/*\r\n"
    "User-Agent:") + kHttpAgentToken + "\r\n"
    "Host:127.0.0.2\r\n"
    "Cache-Control:no-cache\r\n"
    "\r\n";
const char* const kExpectedRequest = kExpectedRequestText.c_str();

// The transmitters see exactly these bytes; a change would be a change of the wire format.
TEST(HttpSocket_Request, FormatRequestHeader_ExactBytes) {
    CHttpSocket http;
    char host[] = "127.0.0.2";
    char path[] = "/stream";
    long length = -5;
    const char* text = http.FormatRequestHeader(host, path, length, nullptr, nullptr, 7, 8, 9);
    EXPECT_STREQ(text, kExpectedRequest);
    EXPECT_EQ(length, static_cast<long>(strlen(kExpectedRequest)));

    char first[16];
    memset(first, '#', sizeof(first));
    EXPECT_EQ(http.GetRequestHeader(first, 10), 10);
    EXPECT_EQ(std::string(first, 11), "GET /strea#");   // no terminating zero written
    char all[2048];
    EXPECT_EQ(http.GetRequestHeader(all, sizeof(all)), static_cast<int>(strlen(kExpectedRequest)));
}

// Host and path come from the node's JSON: one that does not fit the 1024-byte buffer must
// leave no request at all, and nothing may go on the wire.
TEST(HttpSocket_Request, FormatRequestHeader_OversizedIsNotSent) {
    struct Case {
        const char* name;
        size_t hostLength, pathLength;
        bool fits;
    } cases[] = {
        { "largest_that_fits", 1023 - (strlen(kExpectedRequest) - strlen("/stream") - strlen("127.0.0.2")) - 7, 7,
          true },
        { "one_byte_too_many", 1024 - (strlen(kExpectedRequest) - strlen("/stream") - strlen("127.0.0.2")) - 7, 7,
          false },
        { "huge_path", 9, 5000, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHttpSocket http;
        std::string host(c.hostLength, 'h');
        std::string path = "/" + std::string(c.pathLength - 1, 'p');
        long length = -1;
        const char* text = http.FormatRequestHeader(&host[0], &path[0], length);
        if (c.fits) {
            EXPECT_EQ(length, 1023);
            EXPECT_EQ(strlen(text), 1023u);
        } else {
            EXPECT_EQ(length, 0);
            EXPECT_STREQ(text, "");
        }
    }

    // Connected, the empty request is refused rather than sent.
    const size_t before = Server().Requests().size();
    CHttpSocket http;
    Server().SetReply("HTTP/1.1 200 OK\r\n\r\n");
    char host[] = "127.0.9.1";
    std::string path = "/" + std::string(2000, 'p');
    long length = 0;
    http.FormatRequestHeader(host, &path[0], length);
    ASSERT_EQ(http.Connect(host, kPort), 1);
    EXPECT_EQ(http.SendRequest(), 0);
    http.CloseSocket();
    // The server's read of the request ends when the client closes: it got nothing.
    for (int i = 0; i < 100 && Server().Requests().size() == before; ++i) Sleep(20);
    ASSERT_GT(Server().Requests().size(), before);
    EXPECT_EQ(Server().Requests().back(), "");
}

// A device address with a line break would put header lines of its own into the request:
// such a request is not built, and nothing of it reaches the wire.
TEST(HttpSocket_Request, FormatRequestHeader_ControlCharactersAreRefused) {
    struct Case {
        const char* name;
        std::string host, path;
    } cases[] = {
        { "cr_lf_in_path", "127.0.9.1", "/stream\r\nX-Injected: 1" },
        { "lf_in_path", "127.0.9.1", "/stream\nX-Injected: 1" },
        { "cr_in_path", "127.0.9.1", "/stream\rX" },
        { "cr_lf_in_host", "127.0.9.1\r\nX-Injected: 1", "/stream" },
        { "tab_in_path", "127.0.9.1", "/str\team" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Server().Requests().size();
        Server().SetReply("HTTP/1.1 200 OK\r\n\r\n");
        CHttpSocket http;
        std::string host = c.host, path = c.path;
        long length = -1;
        EXPECT_STREQ(http.FormatRequestHeader(&host[0], &path[0], length), "");
        EXPECT_EQ(length, 0);
        char server[] = "127.0.9.1";
        ASSERT_EQ(http.Connect(server, kPort), 1);
        EXPECT_EQ(http.SendRequest(), 0);
        http.CloseSocket();
        for (int i = 0; i < 100 && Server().Requests().size() == before; ++i) Sleep(20);
        ASSERT_GT(Server().Requests().size(), before);
        EXPECT_EQ(Server().Requests().back(), "") << "not a byte was sent";
    }
}

struct FieldCase {
    const char* name;
    std::string header;   // what the server sends
    const char* field;
    int size;
    int expectedResult;
    const char* expectedValue;   // null: value must stay untouched
};

// The cached header is exactly what arrived; every search stays inside it.
TEST(HttpSocket_Header, GetField_Table) {
    const std::string pad(980, 'x');
    const FieldCase cases[] = {
        { "value_and_length", "HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n", "Content-Length", 30, 4, "1234" },
        { "missing_name", "HTTP/1.1 200 OK\r\nServer: sim\r\n\r\n", "Content-Length", 30, -1, nullptr },
        { "case_sensitive", "HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\n", "Content-Length", 30, -1, nullptr },
        { "value_cut_to_size", "HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n", "Content-Length", 3, 4, "12" },
        { "no_room_writes_nothing", "HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n", "Content-Length", 0, 4, nullptr },
        { "first_occurrence", "HTTP/1.1 200 OK\r\nX-A: 1\r\nX-A: 22\r\n\r\n", "X-A", 30, 1, "1" },
        { "empty_value", "HTTP/1.1 200 OK\r\nX-E: \r\n\r\n", "X-E", 30, 0, "" },
        // 1024 bytes without a blank line: the header is cut and its last value never ends.
        { "value_without_line_end", "HTTP/1.1 200 OK\r\nX-Pad: " + pad + "\r\nX-Last: " + std::string(50, '9'), "X-Last", 30, -1, "" },
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        CHttpSocket http;
        ASSERT_TRUE(Fetch(http, c.header));
        char value[64];
        memset(value, '#', sizeof(value));
        EXPECT_EQ(http.GetField(c.field, value, c.size), c.expectedResult);
        if (c.expectedValue) EXPECT_STREQ(value, c.expectedValue);
        else EXPECT_EQ(value[0], '#');
        http.CloseSocket();
    }
}

// A shorter header on a later connection leaves bytes of the earlier one in the buffer
// behind it; they must not be found.
TEST(HttpSocket_Header, GetField_IgnoresBytesBehindTheHeader) {
    CHttpSocket http;
    ASSERT_TRUE(Fetch(http, "HTTP/1.1 200 OK\r\nServer: a-much-longer-server-name\r\nX-Old: 7\r\n\r\n"));
    char value[16];
    EXPECT_EQ(http.GetField("X-Old", value, sizeof(value)), 1);
    ASSERT_TRUE(Fetch(http, "HTTP/1.1 200 OK\r\n\r\n"));
    int length = 0;
    http.GetResponseHeader(length);
    EXPECT_EQ(length, 19);
    EXPECT_EQ(http.GetField("X-Old", value, sizeof(value)), -1);
    EXPECT_EQ(http.GetField("Server", value, sizeof(value)), -1);
    http.CloseSocket();
}

TEST(HttpSocket_Header, GetServerState_Table) {
    struct Case {
        const char* name;
        std::string header;
        int expected;
    } cases[] = {
        { "ok", "HTTP/1.1 200 OK\r\n\r\n", 200 },
        { "not_found", "HTTP/1.1 404 Not Found\r\n\r\n", 404 },
        { "status_line_cut_short", "HTTP/1.1 20", -1 },
        { "not_digits", "HTTP/1.1 2x0 OK\r\n\r\n", -1 },
        { "nothing_sent", "", -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHttpSocket http;
        ASSERT_TRUE(Fetch(http, c.header, true));
        EXPECT_EQ(http.GetServerState(), c.expected);
        http.CloseSocket();
    }
    CHttpSocket fresh;
    EXPECT_EQ(fresh.GetServerState(), -1);
    char value[8];
    EXPECT_EQ(fresh.GetField("Content-Length", value, 8), -1);
}

// Lines come back with their CR LF, then -1 once, then the first line again.
TEST(HttpSocket_Header, GetResponseLine_WalksAndRewinds) {
    CHttpSocket http;
    ASSERT_TRUE(Fetch(http, "HTTP/1.1 200 OK\r\nA: 1\r\n\r\n"));
    const char* expected[] = { "HTTP/1.1 200 OK\r\n", "A: 1\r\n", "\r\n" };
    char line[64];
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        for (const char* e : expected) {
            int n = http.GetResponseLine(line, sizeof(line));
            ASSERT_EQ(n, static_cast<int>(strlen(e)));
            EXPECT_EQ(std::string(line, n), e);
        }
        EXPECT_EQ(http.GetResponseLine(line, sizeof(line)), -1);
    }
    // A small buffer takes the line in pieces.
    EXPECT_EQ(http.GetResponseLine(line, 4), 4);
    EXPECT_EQ(std::string(line, 4), "HTTP");
    http.CloseSocket();
}

// Past 1024 bytes the header is cut; what follows stays in the socket as body.
TEST(HttpSocket_Header, LongHeader_IsCutAndRestIsBody) {
    std::string header = "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(1100, 'y') + "\r\n\r\nBODY";
    CHttpSocket http;
    ASSERT_TRUE(Fetch(http, header));
    int length = 0;
    const char* cached = http.GetResponseHeader(length);
    EXPECT_EQ(length, 1024);
    EXPECT_EQ(std::string(cached, 17), "HTTP/1.1 200 OK\r\n");
    std::string rest;
    char buf[256];
    while (rest.find("BODY") == std::string::npos) {
        long n = http.Receive(buf, sizeof(buf));
        if (n <= 0) break;
        rest.append(buf, n);
    }
    EXPECT_EQ(rest, header.substr(1024));
    http.CloseSocket();
}

// Sends header a byte at a time, one every periodMs, while the client is there; counts
// the bytes sent and calls onByte after each.
struct TricklingServer {
    TricklingServer(const std::string& header, DWORD periodMs, std::function<void(int)> onByte = nullptr) {
        started = server.Start("127.0.9.3", kPort, [this, header, periodMs, onByte](SOCKET s, int) {
            if (previewtest::ReadRequest(s).empty()) return;
            for (char c : header) {
                if (server.Stopping() || ::send(s, &c, 1, 0) != 1) return;
                int n = ++sent;
                if (onByte) onByte(n);
                ::Sleep(periodMs);
            }
        });
    }
    LoopbackServer server;
    std::atomic<int> sent{ 0 };
    bool started = false;
};

// Sends the request to the trickling server; the header read happens inside.
void SendToTrickle(CHttpSocket& http, const std::atomic<int>* stop, DWORD limitMs) {
    char host[] = "127.0.9.3";
    char path[] = "/stream";
    long length = 0;
    http.FormatRequestHeader(host, path, length);
    ASSERT_EQ(http.Connect(host, kPort), 1);
    // Each byte comes well within the receive time-out: only the bounds end the read.
    ASSERT_EQ(http.SetTimeout(1000, 0), 1);
    if (limitMs) ASSERT_EQ(http.SendRequest(nullptr, 0, stop, limitMs), 1);
    else ASSERT_EQ(http.SendRequest(), 1);
}

// A peer that trickles its header a byte at a time, each just within the receive time-out,
// would hold the reader for minutes: the whole read is bounded in time, and an owner's stop
// flag ends it at once. The bytes left in the socket are body for whoever reads on.
TEST(HttpSocket_Header, TrickledHeaderReadIsBounded) {
    const std::string header = "HTTP/1.1 200 OK\r\nX-Slow: " + std::string(40, 's') + "\r\n\r\n";
    {
        SCOPED_TRACE("time_limit");
        TricklingServer trickle(header, 100);
        ASSERT_TRUE(trickle.started);
        CHttpSocket http;
        SendToTrickle(http, nullptr, 400);
        int length = 0;
        http.GetResponseHeader(length);
        EXPECT_GT(length, 0);
        EXPECT_LT(length, 15) << "read on past its time limit";
        EXPECT_EQ(http.GetServerState(), -1) << "the status line never arrived whole";
        http.CloseSocket();
    }
    {
        SCOPED_TRACE("stop_flag");
        std::atomic<int> stop{ 0 };
        TricklingServer trickle(header, 100, [&stop](int n) {
            if (n == 5) stop = 1;
        });
        ASSERT_TRUE(trickle.started);
        CHttpSocket http;
        SendToTrickle(http, &stop, 60000);
        int length = 0;
        http.GetResponseHeader(length);
        // The flag is set right after the fifth byte, before the sixth is sent.
        EXPECT_LE(length, 5) << "read on after the stop flag was set";
        http.CloseSocket();
    }
    {
        // The exported calls keep their signatures and get the program's own limit.
        SCOPED_TRACE("exported_default_limit");
        const std::string endless = "HTTP/1.1 200 OK\r\nX-Slow: " + std::string(2000, 's');
        TricklingServer trickle(endless, 100);
        ASSERT_TRUE(trickle.started);
        CHttpSocket http;
        SendToTrickle(http, nullptr, 0);
        int length = 0;
        http.GetResponseHeader(length);
        EXPECT_GT(length, 0);
        EXPECT_LT(length, static_cast<int>(CHttpSocket::kHeaderTimeLimitMs / 100) + 10);
        http.CloseSocket();
    }
}

TEST(HttpSocket_Connect, States) {
    LogCapture log;
    CHttpSocket http;
    EXPECT_EQ(http.Connect(nullptr, 80), 0);
    EXPECT_EQ(log.Count("Socet gethostbyname fail!"), 0);

    // Not connected: nothing is sent, nothing received.
    EXPECT_EQ(http.SendRequest("GET / HTTP/1.1\r\n\r\n", 0), 0);
    char buf[8];
    EXPECT_EQ(http.Receive(buf, sizeof(buf)), 0);

    // Nobody listens on this port: the attempt fails and leaves no socket behind, so the
    // next one starts afresh and succeeds once a server is there.
    char host[] = "127.0.9.2";
    EXPECT_EQ(http.Connect(host, kPort), 0);
    EXPECT_EQ(http.IsConnected(), 0);
    LoopbackServer late;
    ASSERT_TRUE(late.Start("127.0.9.2", kPort, [](SOCKET s, int) {
        previewtest::ReadRequest(s);
        previewtest::SendText(s, "HTTP/1.1 204 No Content\r\n\r\n");
        previewtest::ReadRequest(s, 1000);
    }));
    ASSERT_EQ(http.Connect(host, kPort), 1);
    EXPECT_EQ(log.Count("Http Socket has connected!"), 1);

    // A second Connect on a connected object closes the first connection and reads the
    // second one's header afresh.
    ASSERT_EQ(http.SendRequest("GET / HTTP/1.1\r\n\r\n", 0), 1);
    EXPECT_EQ(http.GetServerState(), 204);
    Server().SetReply("HTTP/1.1 200 OK\r\n\r\n");
    char other[] = "127.0.9.1";
    ASSERT_EQ(http.Connect(other, kPort), 1);
    EXPECT_EQ(http.GetServerState(), -1);
    ASSERT_EQ(http.SendRequest("GET / HTTP/1.1\r\n\r\n", 0), 1);
    EXPECT_EQ(http.GetServerState(), 200);
    EXPECT_EQ(http.CloseSocket(), 1);
    EXPECT_EQ(http.CloseSocket(), 1);   // nothing left to close
    EXPECT_EQ(http.IsConnected(), 0);
}

// Copies share the socket: closing through the copy leaves the original's handle to be
// forgotten by its own CloseSocket, and neither destructor closes anything.
TEST(HttpSocket_Copy, CopiesEveryMember) {
    CHttpSocket a;
    char host[] = "example";
    char path[] = "/x";
    long length = 0;
    a.FormatRequestHeader(host, path, length);
    CHttpSocket b(a);
    EXPECT_STREQ(b.GetRequestText(), a.GetRequestText());
    CHttpSocket c;
    c = a;
    EXPECT_STREQ(c.GetRequestText(), a.GetRequestText());
    EXPECT_EQ(a.Init(), 1);
    EXPECT_STREQ(a.GetRequestText(), "");
    EXPECT_STRNE(b.GetRequestText(), "");
}

// Callers bind to the program by name and by ordinal; both must lead to the same code.
TEST(HttpSocket_Exports, ProgramExportsEveryMemberByNameAndOrdinal) {
    const struct {
        int ordinal;
        const char* name;
    } exports[] = {
        { 1, "_ZN11CHttpSocketC1ERKS_" },
        { 2, "_ZN11CHttpSocketC1Ev" },
        { 3, "_ZN11CHttpSocketD1Ev" },
        { 4, "_ZN11CHttpSocketaSERKS_" },
        { 5, "_ZTV11CHttpSocket" },
        { 6, "_ZN11CHttpSocket11CloseSocketEv" },
        { 7, "_ZN11CHttpSocket7ConnectEPci" },
        { 8, "_ZN11CHttpSocket19FormatRequestHeaderEPcS0_RlS0_S0_lli" },
        { 9, "_ZN11CHttpSocket8GetFieldEPKcPci" },
        { 10, "_ZNK11CHttpSocket16GetRequestHeaderEPci" },
        { 11, "_ZN11CHttpSocket17GetResponseHeaderERi" },
        { 12, "_ZN11CHttpSocket15GetResponseLineEPci" },
        { 13, "_ZN11CHttpSocket14GetServerStateEv" },
        { 14, "_ZN11CHttpSocket4InitEv" },
        { 15, "_ZN11CHttpSocket7ReceiveEPcl" },
        { 16, "_ZN11CHttpSocket11SendRequestEPKcl" },
        { 17, "_ZN11CHttpSocket10SetTimeoutEii" },
        { 18, "_ZN11CHttpSocket6SocketEv" },
        { 19, "_ZN11CHttpSocket6UnInitEv" },
        { 20, "_ZN11CHttpSocketC2ERKS_" },
        { 21, "_ZN11CHttpSocketC2Ev" },
        { 22, "_ZN11CHttpSocketD0Ev" },
        { 23, "_ZN11CHttpSocketD2Ev" },
    };
    std::wstring exe = previewtest::ModuleDir() + L"Halvane.exe";
    HMODULE program = ::LoadLibraryExW(exe.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(program, nullptr) << "Halvane.exe beside the test";
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        FARPROC byName = ::GetProcAddress(program, e.name);
        FARPROC byOrdinal = ::GetProcAddress(program, MAKEINTRESOURCEA(e.ordinal));
        EXPECT_NE(byName, nullptr);
        EXPECT_EQ(byName, byOrdinal);
    }
    EXPECT_EQ(::GetProcAddress(program, MAKEINTRESOURCEA(24)), nullptr);
    ::FreeLibrary(program);
}

}  // namespace
