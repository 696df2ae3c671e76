#pragma once
// CVideoListJDDlg: the source list as the main window uses it (normal layout and full-screen
// source view): the operations that fill it. User-interface thread only.
#include "ui/VideoListDlg.h"
#include "ui/SourceRecord.h"

class CVideoListJDDlg : public VideoListDlg {
public:
    void AddSourceTile(const SourceRecord& record);
    void AddFullScreenTile(const SourceRecord& record);
    // Starts the preview of every tile whose true name (UTF-8) equals name.
    void StartTilePreview(const char* name, const char* url);

private:
    // Creates the tile's window at r, appends it and shows VideoListRight when r reaches
    // past the panel's right edge.
    void PlaceTile(CWndStatic* tile, const RECT& r);
};
