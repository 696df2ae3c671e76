#pragma once
// CVideoListJDDlg: the source list as the main window uses it (normal layout and full-screen
// source view). User-interface thread only.
// TODO(source list): the operations that fill the list (AddSourceTile, AddFullScreenTile,
// StartTilePreview) come with the source list panel; until then the list stays empty.
#include "ui/VideoListDlg.h"

class CVideoListJDDlg : public VideoListDlg {
};
