#include <gtest/gtest.h>
#include "app/LogFile.h"
#include "tests/support/TempFolder.h"
#include <windows.h>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using apptest::Exists;
using apptest::ReadBytes;
using apptest::TempFolder;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2) out.push_back(text.substr(start, p - start));
    return out;
}

// "YYYY-MM-DD hh:mm:ss:   " is 23 bytes before the message.
const size_t kPrefix = 23;

}  // namespace

// The prefix and line end are what every reader of these logs (people and scripts) expects.
TEST(LogFile_Write, LineHasTimePrefixAndCrLf) {
    TempFolder tmp(L"log-format");
    std::wstring path = tmp / L"format.log";
    CLogFile::GetInstance()->SetPathW(path.c_str());
    CLogFile::GetInstance()->Write("value %d and %s", 42, "text");
    std::vector<std::string> lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 1u);
    const std::string& l = lines[0];
    ASSERT_EQ(l.size(), kPrefix + strlen("value 42 and text"));
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) EXPECT_TRUE(isdigit(l[i])) << i;
    EXPECT_EQ(l.substr(4, 1), "-");
    EXPECT_EQ(l.substr(10, 1), " ");
    EXPECT_EQ(l.substr(19, 4), ":   ");
    EXPECT_EQ(l.substr(kPrefix), "value 42 and text");
}

// Messages are cut at 1023 characters; exactly 1023 must survive whole.
TEST(LogFile_Write, LongMessagesAreCutAt1023) {
    struct Case { const char* name; size_t length; size_t expected; } cases[] = {
        { "exactly 1023", 1023, 1023 }, { "1024", 1024, 1023 }, { "5000", 5000, 1023 }, { "empty", 0, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp(L"log-cut");
        std::wstring path = tmp / L"cut.log";
        CLogFile::GetInstance()->SetPathW(path.c_str());
        std::string msg(c.length, 'x');
        CLogFile::GetInstance()->Write("%s", msg.c_str());
        std::vector<std::string> lines = Lines(ReadBytes(path));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].size() - kPrefix, c.expected);
    }
}

// Two starts in one second share a file: it is appended to, never truncated.
TEST(LogFile_Write, AppendsToExistingFile) {
    TempFolder tmp(L"log-append");
    std::wstring path = tmp / L"append.log";
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put;
    ::WriteFile(h, "earlier\r\n", 9, &put, nullptr);
    ::CloseHandle(h);
    CLogFile::GetInstance()->SetPathW(path.c_str());
    CLogFile::GetInstance()->Write("later");
    std::vector<std::string> lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "earlier");
    EXPECT_EQ(lines[1].substr(kPrefix), "later");
}

// Lines from several threads must never interleave.
TEST(LogFile_Write, ConcurrentWritersGiveWholeLines) {
    TempFolder tmp(L"log-threads");
    std::wstring path = tmp / L"threads.log";
    CLogFile::GetInstance()->SetPathW(path.c_str());
    const int kThreads = 4, kLines = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            std::string body(200, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) CLogFile::GetInstance()->Write("%s", body.c_str());
        });
    for (auto& th : threads) th.join();
    std::vector<std::string> lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    for (const std::string& l : lines) {
        ASSERT_EQ(l.size(), kPrefix + 200);
        EXPECT_EQ(l.substr(kPrefix), std::string(200, l[kPrefix]));
    }
}

// A file held open elsewhere loses the line, but the writer must not keep its lock: the
// next line after the file is free again is written.
TEST(LogFile_Write, UnopenableFileLosesLineAndReleasesLock) {
    TempFolder tmp(L"log-locked");
    std::wstring path = tmp / L"locked.log";
    CLogFile::GetInstance()->SetPathW(path.c_str());
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CLogFile::GetInstance()->Write("lost");
    std::thread other([] { CLogFile::GetInstance()->Write("from another thread while locked"); });
    other.join();
    ::CloseHandle(h);
    CLogFile::GetInstance()->Write("kept");
    std::vector<std::string> lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(kPrefix), "kept");
}

// The levelled logger's stream is never opened: at any level it must write nothing, not
// even into the start's log, and must not crash.
TEST(WriteLog, WritesNothing) {
    TempFolder tmp(L"log-levelled");
    std::wstring path = tmp / L"start.log";
    CLogFile::GetInstance()->SetPathW(path.c_str());
    for (int level : {-1, 0, 3, 5, 9}) WriteLog(level, "C:\\src\\x.cpp", "Fn", 10, "%s", "nothing");
    EXPECT_FALSE(Exists(path)) << ReadBytes(path);
    // The log itself still works, so the file's absence says something.
    CLogFile::GetInstance()->Write("written");
    EXPECT_TRUE(Exists(path));
    CLogFile::GetInstance()->SetPathW(L"");
}
