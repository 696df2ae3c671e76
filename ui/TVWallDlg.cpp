#include "ui/TVWallDlg.h"
