#include "preview/LogoDownload.h"
#include "tests/preview/PreviewTestUtil.h"
#include "tests/preview/WindowTestUtil.h"
#include "tools/siminstall/TransmitterPng.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace previewtest;

namespace {

std::wstring MakeTempDir() {
    wchar_t base[MAX_PATH], name[MAX_PATH];
    ::GetTempPathW(MAX_PATH, base);
    ::GetTempFileNameW(base, L"pvg", 0, name);
    ::DeleteFileW(name);
    ::CreateDirectoryW(name, nullptr);
    return std::wstring(name) + L"\\";
}

std::string ReadFileBytes(const std::wstring& path) {
    std::string bytes;
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    char buf[65536];
    DWORD n;
    while (::ReadFile(h, buf, sizeof(buf), &n, nullptr) && n) bytes.append(buf, n);
    ::CloseHandle(h);
    return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    ::CloseHandle(h);
}

int FilesIn(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((dir + L"*").c_str(), &fd);
    int n = 0;
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    return n;
}

// The wParams of the WM_LOGO_READY messages that reach hwnd within the time.
std::vector<WPARAM> WaitForResults(HWND hwnd, size_t count, DWORD milliseconds) {
    std::vector<WPARAM> results;
    ULONGLONG end = ::GetTickCount64() + milliseconds;
    while (results.size() < count && ::GetTickCount64() < end) {
        MSG m;
        while (::PeekMessageW(&m, hwnd, WM_LOGO_READY, WM_LOGO_READY, PM_REMOVE)) {
            EXPECT_EQ(m.lParam, 0);
            results.push_back(m.wParam);
        }
        ::Sleep(10);
    }
    return results;
}

std::string PngBytes() {
    std::vector<uint8_t> png = MakeLogoPng(200, 60, "NODE");
    return std::string(png.begin(), png.end());
}

std::string HttpReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

struct LogoFixture : ::testing::Test {
    void SetUp() override {
        EnsureWinsock();
        dir = MakeTempDir();
        window = CreateTestWindow(0, 0, 10, 10, false);
        WriteFileBytes(dir + L"logo.png", "earlier logo");
    }
    void TearDown() override { ::DestroyWindow(window); }
    std::wstring dir;
    HWND window = nullptr;
};

// The outcomes a node's logo server can give: the file is stored only when the body ends
// like a PNG, and otherwise the earlier logo stays exactly as it was.
TEST_F(LogoFixture, Outcomes_Table) {
    const std::string png = PngBytes();
    std::string big(102400 + 2048, 'x');
    big.replace(big.size() - 4, 4, "\xAE\x42\x60\x82");
    const struct {
        const char* name;
        std::string reply;
        bool closeAfter;
        WPARAM expected;
        std::string stored;   // content of logo.png afterwards
        DWORD answerAfterMs = 0;   // the node's delay before it answers
    } cases[] = {
        { "png_then_close", HttpReply(png), true, 1, png },
        // The server keeps the connection: the next receive times out and reading stops.
        { "png_kept_open", HttpReply(png), false, 1, png },
        { "cut_short", HttpReply(png).substr(0, 2000), true, 0, "earlier logo" },
        { "too_large", HttpReply(big), true, 0, "earlier logo" },
        // Only the end mark is checked; the main window finds out that it is no picture.
        { "end_mark_only", HttpReply(std::string("not a picture\xAE\x42\x60\x82", 17)), true, 1,
          std::string("not a picture\xAE\x42\x60\x82", 17) },
        { "empty", "", true, 0, "earlier logo" },
        // Slower than the header's time-out, but within the first body receive's: the
        // header then arrives with the body and must not end up in the file.
        { "slow_answer", HttpReply(png), true, 1, png, kLogoSocketTimeoutMs * 3 / 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long lateBefore = GetLateLogoHeaderCount();
        WriteFileBytes(dir + L"logo.png", "earlier logo");
        LoopbackServer server;
        ASSERT_TRUE(server.Start("127.0.11.1", 80, [&c](SOCKET s, int) {
            std::string request = ReadRequest(s);
            EXPECT_EQ(request.compare(0, 46, "GET /customization/logoforwindows.png HTTP/1.1"), 0) << request;
            if (c.answerAfterMs) ::Sleep(c.answerAfterMs);
            SendText(s, c.reply);
            if (!c.closeAfter) ReadRequest(s, 3000);
        }));
        ASSERT_TRUE(StartLogoDownload("127.0.11.1", dir, window));
        std::vector<WPARAM> results = WaitForResults(window, 1, 10000);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.expected);
        EXPECT_EQ(ReadFileBytes(dir + L"logo.png"), c.stored);
        EXPECT_EQ(FilesIn(dir), 1) << "no temporary file is left behind";
        EXPECT_EQ(GetLateLogoHeaderCount() - lateBefore, c.answerAfterMs ? 1 : 0) << "the header came with the body";
    }
}

TEST_F(LogoFixture, UnreachableNodeOrFolder_ReportsFailure) {
    ASSERT_TRUE(StartLogoDownload("127.0.11.9", dir, window));
    std::vector<WPARAM> results = WaitForResults(window, 1, 10000);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], 0u);
    EXPECT_EQ(ReadFileBytes(dir + L"logo.png"), "earlier logo");

    // A data folder that cannot be written: the good body is not stored and 0 is reported.
    LoopbackServer server;
    const std::string png = PngBytes();
    ASSERT_TRUE(server.Start("127.0.11.2", 80, [&](SOCKET s, int) {
        ReadRequest(s);
        SendText(s, HttpReply(png));
    }));
    ASSERT_TRUE(StartLogoDownload("127.0.11.2", dir + L"missing\\", window));
    results = WaitForResults(window, 1, 10000);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], 0u);
}

// A new connection while the previous logo download still runs: each has its own task and
// socket, so both finish and both report.
TEST_F(LogoFixture, OverlappingDownloads_EachHasItsOwnTask) {
    const std::string png = PngBytes();
    LoopbackServer slow, fast;
    ASSERT_TRUE(slow.Start("127.0.11.3", 80, [&](SOCKET s, int) {
        ReadRequest(s);
        SendText(s, HttpReply(png).substr(0, 5000));
        ::Sleep(300);
        SendText(s, HttpReply(png).substr(5000));
    }));
    ASSERT_TRUE(fast.Start("127.0.11.4", 80, [&](SOCKET s, int) {
        ReadRequest(s);
        SendText(s, HttpReply(png));
    }));
    ASSERT_TRUE(StartLogoDownload("127.0.11.3", dir, window));
    ::Sleep(50);
    ASSERT_TRUE(StartLogoDownload("127.0.11.4", dir, window));
    std::vector<WPARAM> results = WaitForResults(window, 2, 10000);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], 1u);
    EXPECT_EQ(results[1], 1u);
    EXPECT_EQ(ReadFileBytes(dir + L"logo.png"), png);
    EXPECT_EQ(slow.Connections(), 1);
    EXPECT_EQ(fast.Connections(), 1);
}

}  // namespace
