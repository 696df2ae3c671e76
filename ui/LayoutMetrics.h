#pragma once
// LayoutMetrics: the one record of screen scaling against the 1920 by 1080 design. It is
// filled once on the user-interface thread while the main window initialises and only read
// afterwards (preview drawing threads included), so it takes no lock.

struct LayoutMetrics {
    float m_fScaleY;           // desktop height / 1080
    float m_fScaleX;           // desktop width / 1920
    int m_nSideMargin;         // 165 * sx
    int m_nBottomBarHeight;    // 130 * sy
    int m_nTopBarHeight;       // 65 * sy
    int m_nPanelGap;           // 20 * sy
    int m_nPanelBandHeight;    // 660 * sy
    int m_nSourceListHeight;   // 180 * sy
    int m_nRestHeight;         // what the bands above leave of the desktop height
    int m_nLabelHeight;        // 50 * sy
    int m_nPreviewWidth;       // 192 * sx
    int m_nPreviewHeight;      // 108 * sy
    int m_nRowSpacing;         // 60 * sy
    int m_nTileSpacing;        // 25 * sx
};

// The process-wide record, all zero until ComputeLayoutMetrics has run; never freed.
LayoutMetrics* GetLayoutMetrics();

// Fills the record from the desktop window's rectangle.
void ComputeLayoutMetrics(LayoutMetrics* metrics);

// The same computation for a given desktop size; ComputeLayoutMetrics calls it.
void ComputeLayoutMetricsForSize(LayoutMetrics* metrics, int width, int height);
