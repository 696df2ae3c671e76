#pragma once
// CFile: a file handle opened by wide path. Failures are return values, not exceptions.
#include <windows.h>
#include "framework/ScopedHandle.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002,
        shareCompat = 0x0000, shareExclusive = 0x0010, shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030, shareDenyNone = 0x0040,
        modeNoTruncate = 0x2000, modeCreate = 0x1000, typeBinary = 0x8000, typeText = 0x4000,
    };
    enum SeekPosition { begin = FILE_BEGIN, current = FILE_CURRENT, end = FILE_END };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    BOOL Open(LPCWSTR path, UINT flags);
    void Close() { m_h.Reset(); }
    bool IsOpen() const { return m_h.IsValid(); }
    // Bytes actually read; 0 at the end or on failure.
    UINT Read(void* buf, UINT count);
    // TRUE when every byte was written.
    BOOL Write(const void* buf, UINT count);
    LONGLONG Seek(LONGLONG off, UINT from);
    LONGLONG SeekToEnd() { return Seek(0, end); }
    ULONGLONG GetLength() const;
    BOOL Flush() { return ::FlushFileBuffers(m_h.Get()); }
    HANDLE GetHandle() const { return m_h.Get(); }

private:
    CScopedFileHandle m_h;
};
