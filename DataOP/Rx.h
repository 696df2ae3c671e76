#pragma once
// CRx: one receiver cell of a wall view and the preview windows that overlap it, newest
// last, at most four. From them it formats the "video_overlay" command text that tells the
// receiver which part of which source to show where. The wall view owns the objects;
// user-interface thread only.
#include <windows.h>
#include <list>
#include <memory>
#include <string>

class CWnd;
struct BXDeviceRecord;

// Intersection of two float rectangles (x, y, width, height): true when they overlap by
// at least one whole unit in both directions.
bool IntersectFloatRect(float out[4], float ax, float ay, float aw, float ah, float bx, float by, float bw,
                        float bh);

// One overlapping preview window. The window is not owned; it identifies the item.
struct RxOverlayItem {
    std::string sourceName;   // UTF-8
    float x = 0, y = 0, w = 0, h = 0;
    CWnd* window = nullptr;
};

// One item as the command text needs it.
struct RxRebuildEntry {
    static const size_t kNameBytes = 40;   // terminator included
    char sourceName[kNameBytes] = {};
    int clientWidth = 0, clientHeight = 0;
    int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    int receiverWidth = 0, receiverHeight = 0;
    int targetX = 0, targetY = 0, targetWidth = 0, targetHeight = 0;
};

// Copies at most size - 1 bytes of UTF-8 text and the terminator, never splitting a
// character: a name that does not fit is cut before its first character that does not.
void CopyUtf8Bounded(char* out, size_t size, const char* text);

class CRx {
public:
    static const size_t kNameBytes = 30;   // terminator included
    static const size_t kMaxOverlays = 4;
    static const size_t kCommandBytes = 1024;

    // Which source a preview window shows, as UTF-8. The wall view installs the drag
    // float's source name; until it does, the window's own title stands in.
    using SourceNameFn = std::string (*)(CWnd* window);
    static void SetSourceNameFn(SourceNameFn fn);

    CRx(const char* receiverNameUtf8, const BXDeviceRecord* device, int wallNumber, int row, int column);
    virtual ~CRx();
    CRx(const CRx&) = delete;
    CRx& operator=(const CRx&) = delete;

    void SetArea(float x, float y, float w, float h);
    // Adds the window's item (the oldest goes when four are held) and rebuilds the text,
    // or, for a window that has an item, makes it the newest with the new rectangle.
    void SetOverlay(CWnd* window, float x, float y, float w, float h);
    // 1 when the window had an item (removed, text rebuilt), else 0.
    int RemoveOverlay(CWnd* window);
    // Fills one entry per item and formats the command; false, with no text, when a
    // source rectangle is smaller than 3 by 3 or the text does not fit.
    bool RebuildOverlays();
    // "video_overlay clear ...;" for no entries, else "video_overlay set -a on ...;" with
    // the entries newest first. False, with out empty, when the text would not fit into
    // outSize bytes: it is never cut.
    static bool FormatOverlayCommand(const char* receiverName, const RxRebuildEntry* entries, size_t count,
                                     char* out, size_t outSize);

    const char* GetName() const { return m_szName; }
    const BXDeviceRecord* GetDevice() const { return m_pDevice; }
    const char* GetCommandText() const { return m_szCommand; }
    const std::list<std::unique_ptr<RxOverlayItem>>& GetOverlays() const { return m_overlays; }

    int m_nWallNumber;
    int m_nRow;
    int m_nColumn;
    float m_fX = 0, m_fY = 0, m_fWidth = 0, m_fHeight = 0;

private:
    char m_szName[kNameBytes];
    const BXDeviceRecord* m_pDevice;
    std::list<std::unique_ptr<RxOverlayItem>> m_overlays;   // oldest first
    char m_szCommand[kCommandBytes];
};
