/*
 * Reads a text file into lines with Load and turns those lines into key/text pairs with ReadPairs,
 * so after a failed Load there are no pairs to add.
 */
#include "app/IniFile.h"

int CIniFile::Load(const std::wstring& path) {
    m_arrLines.clear();
    m_bLoaded = 0;
    m_strPath = path;
    if (!m_file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeText)) return 0;
    CString line;
    while (m_file.ReadString(line)) m_arrLines.push_back(line);
    m_file.Close();
    m_bLoaded = 1;
    return 1;
}

void CIniFile::ReadPairs(LanguageTable& table) const {
    table.clear();
    for (const CString& raw : m_arrLines) {
        CString line(raw);
        line.TrimLeft();
        if (line.IsEmpty() || line[0] == L'[' || line[0] == L';') continue;
        int eq = line.Find(L'=');
        // Find gives -1 without "=" and 0 for an empty key.
        if (eq <= 0) continue;
        table.emplace(line.Left(eq).Str(), line.Mid(eq + 1).Str());
    }
}
