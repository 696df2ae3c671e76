/*
 * Appends time-stamped lines to a log file that is opened and closed again for each line. The text
 * buffer and the file object are shared by the threads that write, so Write holds the lock from
 * formatting to closing. Lines written before SetPath or SetPathW are dropped. WriteLog is
 * separate, with its own stream and mutex, and returns at once while that stream is null.
 */
#include "app/LogFile.h"
#include "app/Helpers.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

CLogFile* CLogFile::GetInstance() {
    // Never deleted, so code that runs late in the shutdown can still log.
    static CLogFile* instance = new (std::nothrow) CLogFile();
    return instance;
}

CLogFile::CLogFile() {
    m_lineEnd[0] = '\r';
    m_lineEnd[1] = '\n';
    m_text[0] = 0;
}

void CLogFile::SetPath(const char* path) { m_path = AnsiToWString(path); }
void CLogFile::SetPathW(const wchar_t* path) { m_path = path ? path : L""; }

void CLogFile::Write(const char* format, ...) {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    char prefix[64];
    snprintf(prefix, sizeof(prefix), "%04d-%02d-%02d %02d:%02d:%02d:   ", t.wYear, t.wMonth, t.wDay, t.wHour,
             t.wMinute, t.wSecond);

    // The time was taken before this lock, so lines of competing threads can land slightly out of
    // time order.
    CScopedLock lock(m_lock);
    va_list ap;
    va_start(ap, format);
    int n = _vsnprintf(m_text, sizeof(m_text) - 1, format, ap);
    va_end(ap);
    m_text[sizeof(m_text) - 1] = 0;
    // _vsnprintf returns a negative number when the text does not fit. The length is then measured
    // from the buffer: 2000 characters are cut to 1023.
    if (n < 0 || n > static_cast<int>(sizeof(m_text) - 1)) n = static_cast<int>(strlen(m_text));

    // A file that cannot be opened loses this line; the caller goes on as usual.
    if (m_path.empty() || !m_file.Open(m_path.c_str(), CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate |
                                                          CFile::shareExclusive))
        return;
    // modeNoTruncate kept the earlier lines, so writing has to start at the end.
    m_file.SeekToEnd();
    m_file.Write(prefix, static_cast<UINT>(strlen(prefix)));
    m_file.Write(m_text, static_cast<UINT>(n));
    m_file.Write(m_lineEnd, sizeof(m_lineEnd));
    m_file.Close();
}

namespace {
FILE* g_levelledStream = nullptr;   // never opened by the client
std::mutex g_levelledMutex;
struct LevelledStreamCloser {
    ~LevelledStreamCloser() { if (g_levelledStream) fclose(g_levelledStream); }
} g_levelledCloser;
}  // namespace

void WriteLog(int level, const char* file, const char* function, int line, const char* format, ...) {
    if (!g_levelledStream) return;
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    char buf[4096] = {0};
    int len = snprintf(buf, sizeof(buf), "[%04d-%02d-%02d-%02d:%02d:%02d.%03d]", t.wYear, t.wMonth, t.wDay, t.wHour,
                       t.wMinute, t.wSecond, t.wMilliseconds);
    static const char* const tags[] = { "[trace] ", "[debug] ", "[info ] ", "[warn ] ", "[error] ", "[fatal] " };
    // Level 4 gives "[error] "; a level outside 0 to 5, such as 9, counts as info.
    const char* tag = (level >= 0 && level <= 5) ? tags[level] : "[info ] ";
    strcat(buf, tag);
    len = static_cast<int>(strlen(buf));
    va_list ap;
    va_start(ap, format);
    // The message may reach index 3840 at most, which leaves 256 bytes for the source suffix and
    // its null. The terminator is set by hand below because _vsnprintf adds none when the text is
    // cut.
    _vsnprintf(buf + len, 3840 - len, format, ap);
    va_end(ap);
    buf[3840] = 0;
    len = static_cast<int>(strlen(buf));
    const char* name = file ? strrchr(file, '\\') : nullptr;
    name = name ? name + 1 : (file ? file : "");
    snprintf(buf + len, sizeof(buf) - len, " ---- %s:%s(%d)\n", name, function ? function : "", line);
    std::lock_guard<std::mutex> lock(g_levelledMutex);
    fseek(g_levelledStream, 0, SEEK_END);
    fputs(buf, g_levelledStream);
    fflush(g_levelledStream);
}
