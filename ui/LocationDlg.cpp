#include "ui/LocationDlg.h"
