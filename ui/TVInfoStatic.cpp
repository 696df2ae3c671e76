#include "ui/TVInfoStatic.h"
