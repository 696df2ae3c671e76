#include "app/LocalConfig.h"
#include <new>

CLocalConfig* CLocalConfig::GetInstance() {
    static CLocalConfig* instance = new (std::nothrow) CLocalConfig();
    return instance;
}

void CLocalConfig::Load(const std::wstring&) {}
