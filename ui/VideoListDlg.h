#pragma once
// VideoListDlg: the source list panel, a child dialog (template 129) of the main window
// that holds one source tile per listed transmitter. User-interface thread only.
// TODO(source list): only the window and the stop hook exist; tiles, paging and dragging
// come with the source list panel. Nothing adds a tile yet, so there is nothing to stop.
#include "framework/Dialog.h"

class VideoListDlg : public CDialog {
public:
    VideoListDlg();

    // Stops every tile's preview and deletes every tile (none exist yet).
    void StopAllPreviews() {}

    BOOL PreTranslateMessage(MSG* pMsg) override;
};
