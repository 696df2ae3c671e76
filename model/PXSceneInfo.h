#pragma once

#include <map>
#include <string>
#include <vector>

#include "Gather.h"
#include "PXDisplayDev.h"
#include "VideoWallConfig.h"

// One layout of one video wall. Created on the heap by the scene reader and
// owned by CJsonDataManager, which hands out pointers that stay valid until
// it clears its scenes; after reading, nobody writes to it.
class CPXSceneInfo : public CPXDisplayDev
{
public:
    // Cell keys are built from single digits, so a wall is at most this many
    // cells in either direction.
    static constexpr int kMaxGridSide = 10;

    // "%d_%d" of the zero-based row and column: row 0, column 1 gives "0_1".
    static std::string MakeCellKey(int row, int col);

    // Reads a key back by splitting it at its "_"; false for anything that is
    // not two non-negative decimal numbers joined by one "_".
    static bool SplitCellKey(const std::string& key, int& row, int& col);

    // Whether the zero-based cell lies on this scene's n x m grid.
    bool HoldsCell(unsigned row, unsigned col) const
    {
        return m_nRows > 0 && m_nCols > 0 && row < static_cast<unsigned>(m_nRows) &&
               col < static_cast<unsigned>(m_nCols);
    }
    // Whether a merged window covers at least one cell and lies wholly on the grid.
    bool HoldsWindow(const VideoWallConfig& window) const
    {
        return window.row_count >= 1 && window.col_count >= 1 && window.pos_row >= 0 && window.pos_col >= 0 &&
               window.pos_row <= m_nRows - window.row_count && window.pos_col <= m_nCols - window.col_count;
    }

    CPXSceneInfo() = default;
    CPXSceneInfo(const CPXSceneInfo&) = default;
    CPXSceneInfo& operator=(const CPXSceneInfo&) = default;
    ~CPXSceneInfo() override = default;

    int m_nRows = 0;      // "n"
    int m_nCols = 0;      // "m"
    int m_nLayoutSeq = 0; // "layoutseq"

    // All three are keyed by MakeCellKey and ordered byte-wise, so "10_0"
    // would sort before "2_0".
    std::map<std::string, std::string> m_mapRxCells;   // key -> receiver true name
    std::map<std::string, std::string> m_mapRxSources; // key -> tx name the node gave
    std::map<std::string, std::string> m_mapTxCells;   // key -> transmitter true name

    std::vector<VideoWallConfig> m_vecWallConfig;
    CGather m_locations;
    CGather m_groups;
};
