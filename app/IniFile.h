#pragma once
// CIniFile: the lines of one language file, read through CStdioFileEx, and the key/text
// pairs they hold. A local object of whoever loads; one thread.
#include "app/LanguageTable.h"
#include "app/StdioFileEx.h"
#include <string>
#include <vector>

class CIniFile {
public:
    CIniFile() = default;
    virtual ~CIniFile() = default;

    // 1 when the file was read, 0 when it could not be opened.
    int Load(const std::wstring& path);
    // Empties the table, then adds "key=text" lines: everything before the first "=" is
    // the key and the rest its text, neither trimmed; the first line of a key wins. Lines
    // starting (after white space) with "[" or ";", without "=" or with "=" first are skipped.
    void ReadPairs(LanguageTable& table) const;

private:
    std::vector<CString> m_arrLines;
    int m_bLoaded = 0;
    CStdioFileEx m_file;
    std::wstring m_strPath;
};
