#pragma once
// CPagedPlaces: where the children of a paged panel lie, however many pages there are. The
// pages of the display panel and of the source lists lie side by side in one row, so a big
// installation puts its last pages tens of thousands of pixels from the panel, where window
// coordinates give out (Wine keeps a child no further than 32767 pixels: the windows there
// pile up and a click finds another one than is drawn). The panel keeps each child's place
// here in its client coordinates, at any distance; only a child whose place lies within
// kReach of the panel is put there, the others wait just beyond that distance, outside the
// panel where nobody sees or hits them, until paging brings them near. Owned by its panel;
// user-interface thread only.
#include <windows.h>
#include <unordered_map>

class CPagedPlaces {
public:
    // Far enough that the pages next to the visible one and a drag's reach always sit at
    // their true places, near enough that a window there, plus the panel's own offset on
    // the screen, stays well inside 16-bit coordinates.
    static constexpr LONG kReach = 16384;

    void Set(const void* child, const RECT& place) { m_places[child] = place; }
    bool Find(const void* child, RECT* place) const {
        auto it = m_places.find(child);
        if (it == m_places.end()) return false;
        *place = it->second;
        return true;
    }
    void Forget(const void* child) { m_places.erase(child); }
    void Clear() { m_places.clear(); }

    // Where the window of a child with this place goes: the place itself when it lies within
    // the reach, otherwise just beyond the reach on the same side, with its size kept.
    static RECT Shown(const RECT& place) {
        RECT r = place;
        if (place.right > kReach) ::OffsetRect(&r, kReach - place.left, 0);
        else if (place.left < -kReach) ::OffsetRect(&r, -kReach - place.right, 0);
        return r;
    }

private:
    std::unordered_map<const void*, RECT> m_places;
};
