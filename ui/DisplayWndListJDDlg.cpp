#include "ui/DisplayWndListJDDlg.h"

BOOL CDisplayWndListJDDlg::PreTranslateMessage(MSG* pMsg) { return CDisplayWndListDlg::PreTranslateMessage(pMsg); }
int CDisplayWndListJDDlg::AddLocation(const std::wstring&) { return 1; }
int CDisplayWndListJDDlg::AddVideoWall(const CPXSceneInfo*) { return 1; }
int CDisplayWndListJDDlg::AddSingleScreen(const CPXDeviceRX*) { return 1; }
void CDisplayWndListJDDlg::GetVisibleTiles(std::vector<CTVWallDlg*>&) {}
