// The source tile's handling of the binary client's messages, through a real hidden
// window whose procedure hands them over as the tile's does, and the database fetch from a
// real FTP server on loopback through Wine's WinINet.
#include <gtest/gtest.h>

#include "DataOP/BXMessages.h"
#include "DataOP/BXNetClient.h"
#include "DataOP/Messages.h"
#include "app/PexoraApp.h"
#include "preview/DbDownload.h"
#include "tests/DataOP/BXTestSupport.h"
#include "tests/preview/PreviewTestUtil.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Stands in for the source tile: its procedure lets the fetch code see every message first.
class TileWnd : public CWnd {
public:
    TileWnd() {
        RECT r = { 0, 0, 100, 100 };
        CreateEx(0, nullptr, L"tile", WS_POPUP, r, nullptr, 0);
    }
    ~TileWnd() override {
        if (m_hWnd) DestroyWindow();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (HandleTileBinaryMessage(state, message, wParam, lParam, &result)) return result;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    DbDownloadState state;
};

// The main window: counts the fetch's notices.
class MainWnd : public CWnd {
public:
    MainWnd() {
        RECT r = { 0, 0, 10, 10 };
        CreateEx(0, nullptr, L"main", WS_POPUP, r, nullptr, 0);
    }
    ~MainWnd() override {
        if (m_hWnd) DestroyWindow();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DB_FILE_READY) ++ready;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int ready = 0;
};

std::wstring WinePath(const std::string& unixPath) {
    std::wstring w = L"Z:";
    for (char c : unixPath) w += c == '/' ? L'\\' : wchar_t(static_cast<unsigned char>(c));
    return w;
}

// One line of a control connection, without its CR LF; empty when none came.
std::string ReadLine(SOCKET s) {
    DWORD timeout = 5000;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    std::string line;
    char c;
    while (line.size() < 512 && ::recv(s, &c, 1, 0) == 1) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        line += c;
    }
    return std::string();
}

int FilesIn(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((dir + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    return n;
}

std::string ReadAll(const std::wstring& path) {
    std::string out;
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    char buf[65536];
    DWORD n = 0;
    while (::ReadFile(h, buf, sizeof(buf), &n, nullptr) && n) out.append(buf, n);
    ::CloseHandle(h);
    return out;
}

void WriteAll(const std::wstring& path, const std::string& bytes) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD n = 0;
    ::WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    ::CloseHandle(h);
}

class DbDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        bxtest::StartWinsock();
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        static int n = 0;
        dataDir = std::wstring(temp) + L"halvane-dbfetch-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                  std::to_wstring(++n) + L"\\";
        theApp.m_strDataDir = dataDir;
        theApp.m_pMainWnd = &mainWnd;
        target = dataDir + L"WQTD.db";
        textsBefore = BXLivePostedTextCount();
    }
    void TearDown() override {
        WaitFetchesEnded();
        theApp.m_pMainWnd = nullptr;
        ::DeleteFileW(target.c_str());
        ::RemoveDirectoryW(dataDir.c_str());
        EXPECT_EQ(textsBefore, BXLivePostedTextCount());
    }

    // The announcement as the binary client posts it.
    LRESULT Announce(const std::string& url) {
        char* text = BXNewPostedText(url.data(), url.size(), url.size() + 1);
        return tile.SendMessage(WM_BX_DB_URL_RSP, 0, reinterpret_cast<LPARAM>(text));
    }
    bool WaitFetchesEnded(DWORD ms = 20000) {
        bool ended = bxtest::PumpUntil([] { return GetRunningDbDownloads() == 0; }, ms);
        bxtest::PumpUntil([] { return false; }, 50);   // a notice posted just before the end
        return ended;
    }
    // The ctest fixture names its loopback FTP server's folder; without the name this
    // run cannot know of a server.
    static bool FtpConfigured() {
        const char* dir = getenv("HALVANE_FTP_DIR");
        return dir && *dir;
    }
    // Where the fixture's server runs. Once the fixture is configured, a server that left
    // no port or does not greet is a failure, never a reason to skip.
    void FtpServer(int* port, std::wstring* root) {
        const std::string dir = getenv("HALVANE_FTP_DIR");
        const std::string p = ReadAll(WinePath(dir + "/port"));
        *port = atoi(p.c_str());
        *root = WinePath(dir + "/root/");
        ASSERT_GT(*port, 0) << "the FTP fixture left no port in " << dir;
        SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ASSERT_NE(INVALID_SOCKET, s);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<u_short>(*port));
        a.sin_addr.s_addr = ::inet_addr("127.0.0.1");
        std::string greeting;
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) greeting = ReadLine(s);
        ::closesocket(s);
        ASSERT_EQ(greeting.compare(0, 3, "220"), 0) << "nothing answers as an FTP server on port " << *port;
    }

    MainWnd mainWnd;
    TileWnd tile;
    std::wstring dataDir, target;
    long textsBefore = 0;
};

}  // namespace

// A login accepted and node state 4 queue the two follow-up requests; everything else of
// the table queues nothing, and other messages pass to the default handling.
TEST_F(DbDownloadTest, TileProc_LoginAndStateQueueRequests) {
    CBXNetClient* client = CBXNetClient::GetInstance();
    // Not connected, as in the product: the request is refused and the answer is still 1.
    EXPECT_EQ(1, tile.SendMessage(WM_BX_LOGIN_RSP, 0, 0));
    EXPECT_EQ(0u, client->GetSendCount());

    bxtest::TestNode node;
    ASSERT_EQ(1, client->Connect("127.0.0.1", node.Port()));
    ASSERT_TRUE(node.Accept());
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        uint32_t request;   // 0: none
    } cases[] = {
        { "login refused", WM_BX_LOGIN_RSP, 1, 0, 0 },
        { "login accepted", WM_BX_LOGIN_RSP, 0, 0, 0x1004 },
        { "state 3", WM_BX_STATE_RSP, 0, 3, 0 },
        { "state 4", WM_BX_STATE_RSP, 0, 4, 0x1005 },
        { "no address", WM_BX_DB_URL_RSP, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node.Received().clear();
        EXPECT_EQ(1, tile.SendMessage(c.message, c.wParam, c.lParam));
        if (c.request) {
            ASSERT_TRUE(node.WaitReceived(24));
            EXPECT_EQ(BXBuildHeaderOnly(c.request), node.Received());
        } else {
            EXPECT_TRUE(node.QuietFor(200));
        }
    }
    LRESULT unused = 0;
    EXPECT_FALSE(HandleTileBinaryMessage(tile.state, WM_USER + 5, 0, 0, &unused));
    client->Shutdown();
    EXPECT_EQ(0, GetRunningDbDownloads());
}

// The tile is the binary client's only receiver, so it frees the payloads it has no use
// for: a text, a status block and both notice records.
TEST_F(DbDownloadTest, TileProc_FreesPayloadsItDoesNotUse) {
    const long texts = BXLivePostedTextCount(), blocks = BXLiveStatusBlockCount(), records = BXNoticeRecord::LiveCount();
    EXPECT_EQ(0, tile.SendMessage(WM_BX_TEXT_RSP, 0, reinterpret_cast<LPARAM>(BXNewPostedText("abc", 3, 8))));
    EXPECT_EQ(0, tile.SendMessage(WM_BX_TEXT_RSP, 0, 0));
    EXPECT_EQ(0, tile.SendMessage(WM_BX_STATUS_CHANGE_NOTICE, 1, reinterpret_cast<LPARAM>(BXNewStatusBlock(16))));
    EXPECT_EQ(0, tile.SendMessage(WM_BX_RSP_2803, 0, reinterpret_cast<LPARAM>(new BXNoticeRecord)));
    EXPECT_EQ(0, tile.SendMessage(WM_BX_RSP_2801, 0, reinterpret_cast<LPARAM>(new BXNoticeRecord)));
    EXPECT_EQ(texts, BXLivePostedTextCount());
    EXPECT_EQ(blocks, BXLiveStatusBlockCount());
    EXPECT_EQ(records, BXNoticeRecord::LiveCount());
}

// An address that cannot be split starts nothing, clears the tile's parts, and its text is
// freed all the same.
TEST_F(DbDownloadTest, BadAddress_StartsNothingTextFreed) {
    const char* bad[] = { "http://127.0.0.1/db.bin", "ftp://hostonly", "ftp://", "" };
    for (const char* url : bad) {
        SCOPED_TRACE(url);
        strcpy(tile.state.parts.host, "stale");
        EXPECT_EQ(1, Announce(url));
        EXPECT_EQ(0, GetRunningDbDownloads());
        EXPECT_STREQ("", tile.state.parts.host);
        EXPECT_EQ(textsBefore, BXLivePostedTextCount());
    }
    bxtest::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(0, mainWnd.ready);
}

// The file arrives whole under its name, replacing an earlier one, and only then is the
// main window told; the fetch keeps its own address even when the next announcement
// clears the tile's parts at once.
TEST_F(DbDownloadTest, Fetch_FromLoopbackServer) {
    if (!FtpConfigured()) GTEST_SKIP() << "HALVANE_FTP_DIR is unset: no loopback FTP server (run through ctest)";
    int port = 0;
    std::wstring root;
    ASSERT_NO_FATAL_FAILURE(FtpServer(&port, &root));
    const std::string db = ReadAll(root + L"db.bin");
    ASSERT_EQ(70000u, db.size());
    const std::string other = ReadAll(root + L"other.bin");

    struct Case {
        const char* name;
        std::string url;
        const std::string* content;
    } cases[] = {
        { "account and port", "ftp://halvane:fetch-test@127.0.0.1:" + std::to_string(port) + "/db.bin", &db },
        { "anonymous with port", "ftp://127.0.0.1:" + std::to_string(port) + "/other.bin", &other },
        { "scheme in capitals", "FTP://halvane:fetch-test@127.0.0.1:" + std::to_string(port) + "/db.bin", &db },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::CreateDirectoryW(dataDir.c_str(), nullptr);
        WriteAll(target, "an older database");
        mainWnd.ready = 0;
        EXPECT_EQ(1, Announce(c.url));
        Announce("ftp://nothing");   // clears the tile's parts while the first fetch may not have begun
        ASSERT_TRUE(WaitFetchesEnded());
        EXPECT_EQ(1, mainWnd.ready);
        EXPECT_TRUE(*c.content == ReadAll(target));
        EXPECT_EQ(1, FilesIn(dataDir)) << "a fetch's own file is left behind";
    }
}

// A fetch that fails for any reason tells nobody and leaves no file, not even the old one.
TEST_F(DbDownloadTest, Fetch_FailuresPostNothingLeaveNoFile) {
    if (!FtpConfigured()) GTEST_SKIP() << "HALVANE_FTP_DIR is unset: no loopback FTP server (run through ctest)";
    int port = 0;
    std::wstring root;
    ASSERT_NO_FATAL_FAILURE(FtpServer(&port, &root));
    const std::string p = std::to_string(port);
    struct Case {
        const char* name;
        std::string url;
    } cases[] = {
        { "missing file", "ftp://halvane:fetch-test@127.0.0.1:" + p + "/missing.bin" },
        { "wrong password", "ftp://halvane:wrong@127.0.0.1:" + p + "/db.bin" },
        { "nothing listening", "ftp://halvane:fetch-test@127.0.0.1:1/db.bin" },
        { "port beyond 16 bits", "ftp://halvane:fetch-test@127.0.0.1:" + std::to_string(port + 65536) + "/db.bin" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::CreateDirectoryW(dataDir.c_str(), nullptr);
        WriteAll(target, "an older database");
        mainWnd.ready = 0;
        EXPECT_EQ(1, Announce(c.url));
        ASSERT_TRUE(WaitFetchesEnded());
        EXPECT_EQ(0, mainWnd.ready);
        EXPECT_EQ(0, FileExists(target.c_str()));
        EXPECT_EQ(0, FilesIn(dataDir)) << "a fetch's own file is left behind";
    }
}

// Two fetches at once: one completes and reports, and the other fails only afterwards.
// The late failure must neither write into nor remove the file the first one completed.
// The failing server holds its greeting until the first fetch has reported, then takes the
// login and refuses the transfer.
TEST_F(DbDownloadTest, Fetch_LateFailureKeepsTheCompletedFile) {
    if (!FtpConfigured()) GTEST_SKIP() << "HALVANE_FTP_DIR is unset: no loopback FTP server (run through ctest)";
    int port = 0;
    std::wstring root;
    ASSERT_NO_FATAL_FAILURE(FtpServer(&port, &root));
    const std::string db = ReadAll(root + L"db.bin");
    ASSERT_EQ(70000u, db.size());

    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    previewtest::LoopbackServer refusing;
    ASSERT_TRUE(refusing.Start("127.0.12.1", 21, [release](SOCKET s, int) {
        ::WaitForSingleObject(release, 20000);
        previewtest::SendText(s, "220 ready\r\n");
        for (std::string line = ReadLine(s); !line.empty(); line = ReadLine(s)) {
            const std::string verb = line.substr(0, 4);
            if (verb == "USER") previewtest::SendText(s, "331 password please\r\n");
            else if (verb == "PASS") previewtest::SendText(s, "230 logged in\r\n");
            else if (verb == "PWD") previewtest::SendText(s, "257 \"/\"\r\n");
            else if (verb == "TYPE") previewtest::SendText(s, "200 type set\r\n");
            else if (verb == "QUIT") {
                previewtest::SendText(s, "221 bye\r\n");
                return;
            } else previewtest::SendText(s, "550 refused\r\n");
        }
    }));
    ::CreateDirectoryW(dataDir.c_str(), nullptr);
    mainWnd.ready = 0;
    EXPECT_EQ(1, Announce("ftp://halvane:fetch-test@127.0.12.1/db.bin"));   // port 21
    EXPECT_TRUE(bxtest::PumpUntil([&] { return refusing.Connections() > 0; }, 10000));
    EXPECT_EQ(1, Announce("ftp://halvane:fetch-test@127.0.0.1:" + std::to_string(port) + "/db.bin"));
    EXPECT_TRUE(bxtest::PumpUntil([&] { return mainWnd.ready > 0; }, 20000));
    EXPECT_TRUE(db == ReadAll(target));
    ::SetEvent(release);
    EXPECT_TRUE(WaitFetchesEnded());
    refusing.Stop();
    ::CloseHandle(release);
    EXPECT_EQ(1, mainWnd.ready);
    EXPECT_TRUE(db == ReadAll(target)) << "the late failure touched the completed file";
    EXPECT_EQ(1, FilesIn(dataDir)) << "a fetch's own file is left behind";
}
