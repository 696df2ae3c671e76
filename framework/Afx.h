#pragma once
// Everything the framework offers, for sources that use several of its classes.
#include "framework/CriticalSection.h"
#include "framework/ScopedHandle.h"
#include "framework/String.h"
#include "framework/CmdTarget.h"
#include "framework/Wnd.h"
#include "framework/Dialog.h"
#include "framework/WinApp.h"
#include "framework/File.h"
