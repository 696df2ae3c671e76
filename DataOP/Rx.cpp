/*
 * Keeps the list of windows lying over one receiver and turns it into the command text for that
 * receiver. SetOverlay and RemoveOverlay change the list and, except when a window already held
 * only moves, call RebuildOverlays, which measures each window and hands plain number entries to
 * FormatOverlayCommand. The text stays in m_szCommand until the next rebuild and is empty after
 * one that failed. The function that names a window's source is shared by all receivers.
 */
#include "DataOP/Rx.h"

#include "app/Helpers.h"
#include "framework/Wnd.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::string WindowTitleUtf8(CWnd* window) {
    if (!window || !window->GetSafeHwnd()) return std::string();
    wchar_t title[256] = {0};
    ::GetWindowTextW(window->GetSafeHwnd(), title, 255);
    return WStringToUtf8(title);
}

// Called once per item, when SetOverlay creates it, so a later change of the function does not
// rename items already held.
CRx::SourceNameFn g_sourceName = &WindowTitleUtf8;

int Trunc(float v) { return static_cast<int>(v); }

// Appends one formatted piece; false when the text would no longer fit into the limit.
bool AppendBounded(std::string* text, size_t limit, const char* format, ...) {
    char piece[CRx::kCommandBytes];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(piece, sizeof(piece), format, ap);
    va_end(ap);
    // vsnprintf returns the length the whole piece needs, so a cut piece shows as n >=
    // sizeof(piece). Comparing with >= keeps one byte for the terminator: with a limit of 1024,
    // 1023 characters pass.
    if (n < 0 || static_cast<size_t>(n) >= sizeof(piece) || text->size() + static_cast<size_t>(n) >= limit)
        return false;
    text->append(piece, static_cast<size_t>(n));
    return true;
}

}  // namespace

void CopyUtf8Bounded(char* out, size_t size, const char* text) {
    if (!out || size == 0) return;
    size_t n = text ? strlen(text) : 0;
    if (n > size - 1) {
        // With size 4 and the bytes 61 62 C3 A9, n starts at 3; byte 3 is a continuation byte, so
        // n drops to 2 and only "ab" is copied.
        n = size - 1;
        // Step back over continuation bytes to the start of the character that is cut.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    if (n) memcpy(out, text, n);
    out[n] = 0;
}

bool IntersectFloatRect(float out[4], float ax, float ay, float aw, float ah, float bx, float by, float bw,
                        float bh) {
    const float left = std::max(ax, bx);
    const float top = std::max(ay, by);
    const float right = std::min(ax + aw, bx + bw);
    const float bottom = std::min(ay + ah, by + bh);
    // Without an overlap, out is left as it was; an overlap thinner than one unit fills it and
    // still returns false. Rectangles 0,0,10,10 and 8,9.5,10,10 give 8,9.5,2,0.5, and that height
    // truncates to 0.
    if (!(right > left && bottom > top)) return false;
    out[0] = left;
    out[1] = top;
    out[2] = right - left;
    out[3] = bottom - top;
    return Trunc(out[2]) != 0 && Trunc(out[3]) != 0;
}

void CRx::SetSourceNameFn(SourceNameFn fn) { g_sourceName = fn ? fn : &WindowTitleUtf8; }

CRx::CRx(const char* receiverNameUtf8, const BXDeviceRecord* device, int wallNumber, int row, int column)
    : m_nWallNumber(wallNumber), m_nRow(row), m_nColumn(column), m_pDevice(device) {
    CopyUtf8Bounded(m_szName, sizeof(m_szName), receiverNameUtf8);
    m_szCommand[0] = 0;
}

CRx::~CRx() = default;

void CRx::SetArea(float x, float y, float w, float h) {
    m_fX = x;
    m_fY = y;
    m_fWidth = w;
    m_fHeight = h;
}

void CRx::SetOverlay(CWnd* window, float x, float y, float w, float h) {
    for (auto it = m_overlays.begin(); it != m_overlays.end(); ++it) {
        if ((*it)->window != window) continue;
        // The item is moved out before its node is erased, or the erase would destroy it. It keeps
        // its source name, and m_szCommand keeps the old rectangle until RebuildOverlays is
        // called.
        std::unique_ptr<RxOverlayItem> item = std::move(*it);
        m_overlays.erase(it);
        item->x = x;
        item->y = y;
        item->w = w;
        item->h = h;
        m_overlays.push_back(std::move(item));
        return;
    }
    std::unique_ptr<RxOverlayItem> evicted;
    if (m_overlays.size() >= kMaxOverlays) {
        evicted = std::move(m_overlays.front());
        m_overlays.pop_front();
    }
    auto item = std::make_unique<RxOverlayItem>();
    item->sourceName = g_sourceName(window);
    item->x = x;
    item->y = y;
    item->w = w;
    item->h = h;
    item->window = window;
    m_overlays.push_back(std::move(item));
    RebuildOverlays();
}

int CRx::RemoveOverlay(CWnd* window) {
    for (auto it = m_overlays.begin(); it != m_overlays.end(); ++it) {
        if ((*it)->window != window) continue;
        m_overlays.erase(it);
        RebuildOverlays();
        return 1;
    }
    return 0;
}

bool CRx::RebuildOverlays() {
    // Cleared first so that an early return leaves no text: one window without a handle or too
    // small empties the command for the whole list.
    m_szCommand[0] = 0;
    std::vector<RxRebuildEntry> entries(m_overlays.size());
    size_t i = 0;
    for (const auto& item : m_overlays) {
        RxRebuildEntry& e = entries[i++];
        HWND hwnd = item->window ? item->window->GetSafeHwnd() : nullptr;
        if (!hwnd) return false;
        // The far corner is truncated as a sum, so the source width can exceed the target width by
        // one: x 1.6 and w 2.6 give corners 1 and 4, width 3, while targetWidth is 2.
        POINT pts[2] = { { Trunc(item->x), Trunc(item->y) }, { Trunc(item->x + item->w), Trunc(item->y + item->h) } };
        // From the parent's client area (the wall view) over the screen into the window's own.
        HWND parent = ::GetParent(hwnd);
        ::MapWindowPoints(parent, nullptr, pts, 2);
        ::MapWindowPoints(nullptr, hwnd, pts, 2);
        const int width = pts[1].x - pts[0].x;
        const int height = pts[1].y - pts[0].y;
        if (width < 3 || height < 3) return false;
        RECT client = {};
        ::GetClientRect(hwnd, &client);
        CopyUtf8Bounded(e.sourceName, sizeof(e.sourceName), item->sourceName.c_str());
        e.clientWidth = client.right - client.left;
        e.clientHeight = client.bottom - client.top;
        e.sourceX = pts[0].x;
        e.sourceY = pts[0].y;
        e.sourceWidth = width;
        e.sourceHeight = height;
        e.receiverWidth = Trunc(m_fWidth);
        e.receiverHeight = Trunc(m_fHeight);
        // Both positions are truncated before the subtraction: 350.9 and 300.5 give 350 - 300 =
        // 50.
        e.targetX = Trunc(item->x) - Trunc(m_fX);
        e.targetY = Trunc(item->y) - Trunc(m_fY);
        e.targetWidth = Trunc(item->w);
        e.targetHeight = Trunc(item->h);
    }
    return FormatOverlayCommand(m_szName, entries.data(), entries.size(), m_szCommand, sizeof(m_szCommand));
}

bool CRx::FormatOverlayCommand(const char* receiverName, const RxRebuildEntry* entries, size_t count, char* out,
                               size_t outSize) {
    if (!out || outSize == 0) return false;
    out[0] = 0;
    const char* name = receiverName ? receiverName : "";
    std::string text;
    if (count == 0) {
        if (!AppendBounded(&text, outSize, "video_overlay clear %s;", name)) return false;
    } else {
        std::string names, sources, targets;
        // Walks from the newest entry to the oldest. The test comes before the decrement, so the
        // unsigned k ends at 0 without wrapping inside the loop: a count of 3 visits 2, 1, 0.
        for (size_t k = count; k-- > 0;) {
            const RxRebuildEntry& e = entries[k];
            // The numbers below are written times 100, multiplied as long long so that a large int
            // cannot overflow; 640 becomes 64000.
            const char* sep = k + 1 == count ? "" : " ";
            // Each list alone must fit as well, so nothing below can be cut.
            if (!AppendBounded(&names, outSize, "%s%s", sep, e.sourceName) ||
                !AppendBounded(&sources, outSize, "%s%lld_%lld_%lld_%lld_%lld_%lld", sep, e.clientWidth * 100LL,
                               e.clientHeight * 100LL, e.sourceX * 100LL, e.sourceY * 100LL, e.sourceWidth * 100LL,
                               e.sourceHeight * 100LL) ||
                !AppendBounded(&targets, outSize, "%s%lld_%lld_%lld_%lld_%lld_%lld", sep, e.receiverWidth * 100LL,
                               e.receiverHeight * 100LL, e.targetX * 100LL, e.targetY * 100LL, e.targetWidth * 100LL,
                               e.targetHeight * 100LL))
                return false;
        }
        if (!AppendBounded(&text, outSize, "video_overlay set -a on %s %d ", name, int(count))) return false;
        for (const std::string* part : { &names, &sources, &targets }) {
            // The 1 is the separator, and >= leaves room for the terminator: 900 + 122 + 1 = 1023
            // still fits into 1024.
            if (text.size() + part->size() + 1 >= outSize) return false;
            text += *part;
            text += part == &targets ? ";" : " ";
        }
    }
    // The text reaches out only here, so a failure above leaves it empty.
    memcpy(out, text.c_str(), text.size() + 1);
    return true;
}
