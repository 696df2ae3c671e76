#pragma once

#include <string>

// One entry of a scene's "vwConfigList".
struct VideoWallConfig
{
    std::string name;
    int row_count = 0;
    int col_count = 0;
    int pos_row = 0;
    int pos_col = 0;
};
