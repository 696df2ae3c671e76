// Points the client's configuration at a node address, the way the connection settings do,
// so the run command can connect the client to the simulated installation. It creates the
// default configuration first when there is none.
// Usage: SetNodeIp.exe <dotted IPv4 address>
#include <windows.h>
#include <shlobj.h>
#include "app/Helpers.h"
#include "app/LocalConfig.h"
#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: SetNodeIp.exe <address>\n");
        return 2;
    }
    wchar_t documents[MAX_PATH] = {0};
    ::SHGetSpecialFolderPathW(nullptr, documents, CSIDL_PERSONAL, FALSE);
    if (!documents[0]) {
        fprintf(stderr, "SetNodeIp: no Documents folder\n");
        return 1;
    }
    std::wstring dataDir = std::wstring(documents) + L"\\Pexora\\";
    MakeDirPathW(dataDir.c_str());
    CLocalConfig* config = CLocalConfig::GetInstance();
    if (!config->Load(dataDir)) return 1;
    config->SetIp(argv[1]);
    printf("SetNodeIp: node address %ls in %ls\n", argv[1], (dataDir + L"Pexora.xml").c_str());
    return 0;
}
