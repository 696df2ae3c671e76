/*
 * Finds the handler entry for a message by walking from the object's own message map through its
 * base maps; the first match wins, so a derived entry hides a base one.
 */
#include "framework/CmdTarget.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // A null pfn ends the search of one map, so each table needs this last entry.
    static const AFX_MSGMAP_ENTRY entries[] = { { 0, 0, 0, 0, nullptr } };
    static const AFX_MSGMAP map = { nullptr, entries };
    return &map;
}

static bool Matches(const AFX_MSGMAP_ENTRY& e, UINT message, WPARAM wParam, LPARAM lParam) {
    if (e.nMessage != message) return false;
    if (message == WM_COMMAND) {
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        // With nID 100 and nLastID 105, ids 100 to 105 match.
        return code == e.nCode && id >= e.nID && id <= e.nLastID;
    }
    if (message == WM_NOTIFY) {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
        return hdr && hdr->code == e.nCode && hdr->idFrom >= e.nID && hdr->idFrom <= e.nLastID;
    }
    return true;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, WPARAM wParam, LPARAM lParam) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e)
            if (Matches(*e, message, wParam, lParam)) return e;
    }
    return nullptr;
}
