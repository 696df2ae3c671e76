/*
 * Turns a cell's row and column into its text key and back, accepting only digits on both sides
 * when reading.
 */
#include "PXSceneInfo.h"

#include <climits>
#include <cstdio>

std::string CPXSceneInfo::MakeCellKey(int row, int col)
{
    char key[32];
    std::snprintf(key, sizeof(key), "%d_%d", row, col);
    return key;
}

namespace
{

// Whole text of decimal digits that fits an int; nothing else.
bool ParseIndex(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    long long n = 0;
    for (char ch : text)
    {
        if (ch < '0' || ch > '9')
            return false;
        n = n * 10 + (ch - '0');
        // Checked after each digit, so n cannot outgrow long long however long the text is.
        if (n > INT_MAX)
            return false;
    }
    value = static_cast<int>(n);
    return true;
}

} // namespace

bool CPXSceneInfo::SplitCellKey(const std::string& key, int& row, int& col)
{
    const size_t pos = key.find('_');
    if (pos == std::string::npos)
        return false;
    int r = 0;
    int c = 0;
    // A second "_" stays in the column text and fails there: "1_2_3" splits into "1" and "2_3".
    if (!ParseIndex(key.substr(0, pos), r) || !ParseIndex(key.substr(pos + 1), c))
        return false;
    row = r;
    col = c;
    return true;
}
