#pragma once
// CStdioFileEx: a line reader and writer for text files that are either UTF-16LE with the
// byte-order mark FF FE or bytes of an ANSI code page; the mark decides when reading. One
// thread at a time.
#include "framework/StdioFile.h"

class CStdioFileEx : public CStdioFile {
public:
    // Open flag of this class: WriteString writes UTF-16LE, with FF FE first.
    static const UINT modeWriteUnicode = 0x20000;

    CStdioFileEx() = default;
    ~CStdioFileEx() override = default;

    BOOL Open(LPCWSTR path, UINT flags) override;
    // Writes the text without a line end: UTF-16LE under modeWriteUnicode, else bytes of
    // the file code page with "#" for characters it lacks.
    void WriteString(LPCWSTR text) override;
    // One line without its line end (CR LF, CR or LF). An ANSI line longer than 4095 bytes
    // comes back in pieces of at most 4095 bytes; a UTF-16LE line comes back whole.
    BOOL ReadString(CString& line) override;

    bool IsFileUnicodeText() const { return m_bIsUnicodeText; }
    // Code page of ANSI files; -1 means the system ANSI code page.
    void SetCodePage(int codePage) { m_nFileCodePage = codePage; }

    static const int kAnsiChunk = 4096;

private:
    UINT CodePage() const { return m_nFileCodePage == -1 ? CP_ACP : static_cast<UINT>(m_nFileCodePage); }

    bool m_bIsUnicodeText = false;
    UINT m_nFlags = 0;
    int m_nFileCodePage = -1;
};
