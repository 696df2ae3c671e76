#include "ui/TVWallPXDlg.h"
