/*
 * Maps the open flags to CreateFileW arguments and turns failures of the file calls into plain
 * return values.
 */
#include "framework/File.h"

BOOL CFile::Open(LPCWSTR path, UINT flags) {
    // The old file is closed first, so a failed open leaves the object closed.
    Close();
    DWORD access = 0;
    // Access and sharing are separate bit fields: flags 0x1021 give GENERIC_WRITE, FILE_SHARE_READ
    // and CREATE_ALWAYS.
    switch (flags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    default: access = GENERIC_READ | GENERIC_WRITE; break;
    }
    DWORD share = 0;
    switch (flags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;
    }
    DWORD disposition = OPEN_EXISTING;
    // modeNoTruncate matters only together with modeCreate.
    if (flags & modeCreate) disposition = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    HANDLE h = ::CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    m_h.Reset(h);
    return TRUE;
}

UINT CFile::Read(void* buf, UINT count) {
    DWORD got = 0;
    if (!::ReadFile(m_h.Get(), buf, count, &got, nullptr)) return 0;
    return got;
}

BOOL CFile::Write(const void* buf, UINT count) {
    DWORD put = 0;
    // A short write counts as failure.
    return ::WriteFile(m_h.Get(), buf, count, &put, nullptr) && put == count;
}

LONGLONG CFile::Seek(LONGLONG off, UINT from) {
    LARGE_INTEGER d, pos;
    d.QuadPart = off;
    if (!::SetFilePointerEx(m_h.Get(), d, &pos, from)) return -1;
    return pos.QuadPart;
}

ULONGLONG CFile::GetLength() const {
    LARGE_INTEGER n;
    // 0 means an empty file or a failed query.
    return ::GetFileSizeEx(m_h.Get(), &n) ? static_cast<ULONGLONG>(n.QuadPart) : 0;
}
