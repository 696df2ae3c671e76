#include "ui/TvWallInfoDlg.h"
