/*
 * Reads and writes a file through one run-time stream in either of two encodings, chosen at Open
 * by typeBinary. Open translates the flags into CreateFileW arguments, then wraps the handle in a
 * descriptor and the descriptor in a FILE. ReadString and WriteString follow m_bBinary; Read,
 * Write, Seek and GetPosition work on the stream directly. With no stream open, reads and writes
 * fail or do nothing and positions are -1.
 */
#pragma once
// CStdioFile: a buffered run-time stream over a file opened by wide path with CFile's open
// flags, read and written by lines. Unlike the familiar class, a text-mode line is read as
// bytes of the ANSI code page and a binary-mode line as UTF-16LE units; failures are return
// values, not exceptions. One thread at a time.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <cstdio>
#include <vector>
#include "framework/File.h"
#include "framework/String.h"

class CStdioFile {
public:
    CStdioFile() = default;
    virtual ~CStdioFile() { Close(); }
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    virtual BOOL Open(LPCWSTR path, UINT flags) {
        // An object can be opened again; the old stream is closed even if the new open fails.
        Close();
        DWORD access = GENERIC_READ;
        const wchar_t* mode = L"r";
        int osMode = _O_RDONLY;
        switch (flags & 3) {
        case CFile::modeWrite: access = GENERIC_WRITE; mode = L"w"; osMode = _O_WRONLY; break;
        case CFile::modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; mode = L"r+"; osMode = _O_RDWR; break;
        default: break;
        }
        // With none of the three sharing flags this stays zero, and nobody else can open the file
        // until Close.
        DWORD share = 0;
        switch (flags & 0x70) {
        case CFile::shareDenyWrite: share = FILE_SHARE_READ; break;
        case CFile::shareDenyRead: share = FILE_SHARE_WRITE; break;
        case CFile::shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
        default: break;
        }
        DWORD disposition = OPEN_EXISTING;
        if (flags & CFile::modeCreate) disposition = (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
        HANDLE h = ::CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return FALSE;
        bool binary = (flags & CFile::typeBinary) != 0;
        int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), osMode | (binary ? _O_BINARY : _O_TEXT));
        // Each layer owns the one below. From here on the descriptor owns h, so a later failure
        // calls _close alone, and once the stream exists fclose closes all three.
        if (fd < 0) { ::CloseHandle(h); return FALSE; }
        std::wstring m = std::wstring(mode) + (binary ? L"b" : L"t");
        m_pStream = _wfdopen(fd, m.c_str());
        if (!m_pStream) { _close(fd); return FALSE; }
        m_bBinary = binary;
        return TRUE;
    }

    void Close() {
        if (m_pStream) fclose(m_pStream);
        m_pStream = nullptr;
    }
    bool IsOpen() const { return m_pStream != nullptr; }

    // One line without its LF; FALSE at the end of the file with nothing read.
    virtual BOOL ReadString(CString& line) {
        line.Empty();
        if (!m_pStream) return FALSE;
        if (!m_bBinary) {
            std::string bytes;
            // An int, so that the byte 0xFF stays distinct from EOF.
            int c;
            while ((c = fgetc(m_pStream)) != EOF && c != '\n') bytes += static_cast<char>(c);
            // The bytes a, LF, b give "a" and then "b"; FALSE comes only on the third call. A
            // blank line ends with c equal to LF and still returns TRUE.
            if (c == EOF && bytes.empty()) return FALSE;
            line = ToWide(bytes);
            return TRUE;
        }
        std::wstring units;
        unsigned char pair[2];
        bool any = false;
        // The low byte comes first: 41 00 gives 0x0041. Nothing translates line ends here, so a CR
        // before the LF stays in the line. A lone last byte is dropped.
        while (fread(pair, 1, 2, m_pStream) == 2) {
            any = true;
            wchar_t u = static_cast<wchar_t>(pair[0] | (pair[1] << 8));
            if (u == L'\n') break;
            units += u;
        }
        if (!any) return FALSE;
        line = CString(units);
        return TRUE;
    }

    // Writes the text without adding a line end: ANSI bytes in text mode, UTF-16LE in binary.
    virtual void WriteString(LPCWSTR text) {
        if (!m_pStream || !text) return;
        if (m_bBinary) {
            for (const wchar_t* p = text; *p; ++p) {
                unsigned char pair[2] = { static_cast<unsigned char>(*p & 0xFF), static_cast<unsigned char>(*p >> 8) };
                fwrite(pair, 1, 2, m_pStream);
            }
            return;
        }
        // The count includes the terminating NUL: "abc" gives 4, and 3 bytes are written. A count
        // of 1 means empty text and 0 a failure.
        int n = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
        if (n <= 1) return;
        std::vector<char> bytes(n);
        ::WideCharToMultiByte(CP_ACP, 0, text, -1, bytes.data(), n, nullptr, nullptr);
        fwrite(bytes.data(), 1, n - 1, m_pStream);
    }

    UINT Read(void* buf, UINT count) { return m_pStream ? static_cast<UINT>(fread(buf, 1, count, m_pStream)) : 0; }
    BOOL Write(const void* buf, UINT count) {
        return m_pStream && fwrite(buf, 1, count, m_pStream) == count;
    }
    LONGLONG GetPosition() const { return m_pStream ? _ftelli64(m_pStream) : -1; }
    // On a modeReadWrite stream, call this between a read and a following write, or the reverse,
    // as the C library requires.
    LONGLONG Seek(LONGLONG off, int origin) {
        return m_pStream && _fseeki64(m_pStream, off, origin) == 0 ? _ftelli64(m_pStream) : -1;
    }

    FILE* m_pStream = nullptr;

protected:
    static CString ToWide(const std::string& bytes) {
        if (bytes.empty()) return CString();
        int n = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        if (n <= 0) return CString();
        std::wstring w(n, L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &w[0], n);
        return CString(w);
    }

    bool m_bBinary = false;
};
