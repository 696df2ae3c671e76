#pragma once
// CLogFile: the one text log of this start. Any thread may write; each line is formatted,
// appended and the file closed again under one lock, so lines never interleave and nothing
// is buffered between calls.
#include "framework/CriticalSection.h"
#include "framework/File.h"
#include <string>

class CLogFile {
public:
    static CLogFile* GetInstance();
    // The path in the ANSI code page, as start-up names it.
    void SetPath(const char* path);
    // Same, for a path that must not pass through the ANSI code page.
    void SetPathW(const wchar_t* path);
    void Write(const char* format, ...) __attribute__((format(ms_printf, 2, 3)));

private:
    CLogFile();
    CCriticalSection m_lock;
    std::wstring m_path;
    CFile m_file;
    char m_lineEnd[2];
    char m_text[1024];
};

// Levelled logger: no part of the client opens its output stream, so it writes nothing.
void WriteLog(int level, const char* file, const char* function, int line, const char* format, ...)
    __attribute__((format(ms_printf, 5, 6)));
