#include "ui/LayoutMetrics.h"
#include <windows.h>
#include <new>

LayoutMetrics* GetLayoutMetrics() {
    static LayoutMetrics* metrics = new (std::nothrow) LayoutMetrics();   // value-initialised: all zero
    return metrics;
}

namespace {
// The factor is used as stored, a 32-bit float, so 180 * (900 / 1080) gives 149, not 150:
// every window that scales its own sizes with the same float lands on the same pixel.
int Scale(float factor, int design) { return static_cast<int>(static_cast<double>(factor) * design); }
}  // namespace

void ComputeLayoutMetricsForSize(LayoutMetrics* m, int width, int height) {
    if (!m) return;
    m->m_fScaleY = static_cast<float>(height / 1080.0);
    m->m_fScaleX = static_cast<float>(width / 1920.0);
    const float sx = m->m_fScaleX;
    const float sy = m->m_fScaleY;
    m->m_nSideMargin = Scale(sx, 165);
    m->m_nBottomBarHeight = Scale(sy, 130);
    m->m_nTopBarHeight = Scale(sy, 65);
    m->m_nPanelGap = Scale(sy, 20);
    m->m_nPanelBandHeight = Scale(sy, 660);
    m->m_nSourceListHeight = Scale(sy, 180);
    m->m_nRestHeight = height - m->m_nBottomBarHeight - m->m_nSourceListHeight - m->m_nPanelBandHeight -
                       m->m_nPanelGap - m->m_nTopBarHeight;
    m->m_nLabelHeight = Scale(sy, 50);
    m->m_nPreviewWidth = Scale(sx, 192);
    m->m_nPreviewHeight = Scale(sy, 108);
    m->m_nRowSpacing = Scale(sy, 60);
    m->m_nTileSpacing = Scale(sx, 25);
}

void ComputeLayoutMetrics(LayoutMetrics* metrics) {
    RECT r = { 0, 0, 0, 0 };
    ::GetWindowRect(::GetDesktopWindow(), &r);
    ComputeLayoutMetricsForSize(metrics, r.right - r.left, r.bottom - r.top);
}
