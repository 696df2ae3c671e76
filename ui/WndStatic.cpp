#include "ui/WndStatic.h"
