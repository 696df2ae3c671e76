#pragma once

#include <map>
#include <string>

// Splits "key value" lines (any run of CR and LF ends a line) into map.
// The key is the text before the first blank, the value everything after it.
// Lines without a blank, or starting with one, are skipped; the first value
// given for a key wins, and entries already in map stay. A null text adds
// nothing.
void ParseKeyValueLines(const char* text, std::map<std::string, std::string>& map);
