#include "ui/VideoDlg.h"
