#pragma once
// The language table: text key -> text shown, compared as exact, case-sensitive text. The
// one table of the process is filled at start-up on the user-interface thread and only read
// afterwards, so any thread may look texts up without a lock.
#include <map>
#include <string>

using LanguageTable = std::map<std::wstring, std::wstring>;

// The process's table, created empty on first use and never freed.
LanguageTable& GetLanguageTable();
// Fills the table from folder (ending with a backslash) + "Language_CHS.ini" for language
// 2, else "Language_ENG.ini". A file that cannot be opened leaves the table as it was.
// Returns 1.
int LoadLanguageFile(LanguageTable& table, const std::wstring& folder, int language);
// The text of key, or an empty text when the table lacks it.
std::wstring GetLanguageText(const LanguageTable& table, const std::wstring& key);
