/*
 * Reads and writes text as either UTF-16LE or code-page bytes. Open settles the form: it probes an
 * existing file for FF FE and keeps the caller's flags; ReadString then goes by the probe's result
 * and WriteString by the kept flags. UTF-16 runs through a binary stream, so ReadString strips the
 * line ends itself.
 */
#include "app/StdioFileEx.h"
#include <cstring>
#include <vector>

BOOL CStdioFileEx::Open(LPCWSTR path, UINT flags) {
    m_bIsUnicodeText = false;
    bool text = (flags & CFile::typeBinary) == 0;
    // Only text opens that can read are probed; a typeBinary or modeCreate open leaves
    // m_bIsUnicodeText false and so reads code-page bytes.
    if (text && !(flags & CFile::modeCreate) && (flags & 3) != CFile::modeWrite) {
        CFile probe;
        unsigned char mark[2] = { 0, 0 };
        if (probe.Open(path, CFile::modeRead | CFile::shareDenyNone) && probe.Read(mark, 2) == 2 &&
            mark[0] == 0xFF && mark[1] == 0xFE) {
            m_bIsUnicodeText = true;
            flags = (flags & ~CFile::typeText) | CFile::typeBinary;
        }
    }
    if (flags & modeWriteUnicode) {
        // Text mode would turn every 0A byte of the UTF-16 units into 0D 0A.
        flags = (flags & ~CFile::typeText) | CFile::typeBinary;
    }
    // The kept copy still holds modeWriteUnicode for WriteString, while the base class gets the
    // flags without this private bit.
    m_nFlags = flags;
    return CStdioFile::Open(path, flags & ~modeWriteUnicode);
}

BOOL CStdioFileEx::ReadString(CString& line) {
    line.Empty();
    if (!m_pStream) return FALSE;
    if (m_bIsUnicodeText) {
        // The mark is consumed at position 0, so the first line starts behind it.
        if (GetPosition() == 0) {
            unsigned char mark[2];
            if (Read(mark, 2) != 2) return FALSE;
        }
        if (!CStdioFile::ReadString(line)) return FALSE;
    } else {
        char bytes[kAnsiChunk];
        memset(bytes, 0, sizeof(bytes));
        if (!fgets(bytes, kAnsiChunk, m_pStream)) return FALSE;
        UINT cp = CodePage();
        std::vector<wchar_t> wide(kAnsiChunk, 0);
        int n = ::MultiByteToWideChar(cp, cp == CP_UTF8 ? 0 : MB_PRECOMPOSED, bytes, -1, wide.data(), kAnsiChunk);
        wide[kAnsiChunk - 1] = 0;
        line = n > 0 ? CString(wide.data()) : CString();
    }
    int len = line.GetLength();
    if (len >= 2 && line[len - 2] == L'\r' && line[len - 1] == L'\n')
        line = line.Left(len - 2);
    else if (len >= 1 && (line[len - 1] == L'\r' || line[len - 1] == L'\n'))
        line = line.Left(len - 1);
    return TRUE;
}

void CStdioFileEx::WriteString(LPCWSTR text) {
    if (!m_pStream || !text) return;
    if (m_nFlags & modeWriteUnicode) {
        if (GetPosition() == 0) {
            static const unsigned char mark[2] = { 0xFF, 0xFE };
            Write(mark, 2);
        }
        CStdioFile::WriteString(text);
        return;
    }
    UINT cp = CodePage();
    // The UTF-8 converter takes no replacement character; it has every character anyway.
    const char* replacement = cp == CP_UTF8 ? nullptr : "#";
    // Length -1 counts the terminating zero: "ab" gives n = 3 and writes 2 bytes, an empty text
    // gives 1 and writes nothing.
    int n = ::WideCharToMultiByte(cp, 0, text, -1, nullptr, 0, replacement, nullptr);
    if (n <= 1) return;
    std::vector<char> bytes(n);
    ::WideCharToMultiByte(cp, 0, text, -1, bytes.data(), n, replacement, nullptr);
    Write(bytes.data(), static_cast<UINT>(n - 1));
}
