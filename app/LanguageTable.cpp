#include "app/LanguageTable.h"

LanguageTable& GetLanguageTable() {
    static LanguageTable* table = new LanguageTable();
    return *table;
}

int LoadLanguageFile(LanguageTable&, const std::wstring&, int) { return 1; }

std::wstring GetLanguageText(const LanguageTable& table, const std::wstring& key) {
    auto it = table.find(key);
    return it == table.end() ? std::wstring() : it->second;
}
