/*
 * Fills the language table through a short-lived CIniFile and looks texts up in it.
 */
#include "app/LanguageTable.h"
#include "app/IniFile.h"

LanguageTable& GetLanguageTable() {
    static LanguageTable* table = new LanguageTable();
    return *table;
}

int LoadLanguageFile(LanguageTable& table, const std::wstring& folder, int language) {
    std::wstring path = folder + (language == 2 ? L"Language_CHS.ini" : L"Language_ENG.ini");
    CIniFile ini;
    if (ini.Load(path)) ini.ReadPairs(table);
    return 1;
}

std::wstring GetLanguageText(const LanguageTable& table, const std::wstring& key) {
    auto it = table.find(key);
    // find, unlike operator[], adds no entry for a missing key, so lookups leave the table
    // unchanged.
    return it == table.end() ? std::wstring() : it->second;
}
