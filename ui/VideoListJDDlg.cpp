#include "ui/VideoListJDDlg.h"

void CVideoListJDDlg::AddSourceTile(const SourceRecord&) {}
void CVideoListJDDlg::AddFullScreenTile(const SourceRecord&) {}
void CVideoListJDDlg::StartTilePreview(const char*, const char*) {}
