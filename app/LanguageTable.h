#pragma once
// TODO(language): placeholder until the language files land; every key reads as empty text.
#include <map>
#include <string>

using LanguageTable = std::map<std::wstring, std::wstring>;
LanguageTable& GetLanguageTable();
int LoadLanguageFile(LanguageTable& table, const std::wstring& folder, int language);
std::wstring GetLanguageText(const LanguageTable& table, const std::wstring& key);
