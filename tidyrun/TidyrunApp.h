#pragma once
// CTidyrunApp: the utility's application object; runs its dialog modally and ends.
#include "framework/Afx.h"

class CTidyrunApp : public CWinAppEx {
public:
    BOOL InitInstance() override;
};

extern CTidyrunApp theApp;
