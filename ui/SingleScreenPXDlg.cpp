#include "ui/SingleScreenPXDlg.h"
