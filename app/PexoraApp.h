#pragma once
// CPexoraApp: the one application object. It runs start-up, the main window's modal loop
// and shutdown on the user-interface thread, and carries the values that windows and
// previews share. Fields are written before any other thread starts and are not locked.
#include "framework/Afx.h"
#include <string>
#include <vector>

class CPexoraApp : public CWinAppEx {
public:
    CPexoraApp();
    ~CPexoraApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    void InitAppFolders();

    std::string m_strAppDir;          // ANSI code page, ends with a backslash
    std::string m_strSkinDir;         // m_strAppDir + "Skin\"
    std::wstring m_strLogoPath;
    std::wstring m_strDataDir;        // Documents + "\Pexora\"
    std::wstring m_strServerIp;
    int m_nLanguage = 1;              // 1 English, 2 Chinese
    int m_bSmartSource = 0;
    std::wstring m_strPassword;
    std::vector<std::wstring> m_vecDisabledTx;
    std::vector<std::wstring> m_vecDisabledGroups;
    int m_bCellClickReady = 0;
    CCriticalSection m_csDecode;
    CCriticalSection m_csDecoderOpen;

    // The program folder as wide text; paths below it never pass the ANSI code page.
    std::wstring m_strAppDirW;

    DECLARE_MESSAGE_MAP()
};

extern CPexoraApp theApp;

int InitSocket();
// The log file name of a start at the given local time, in the given data folder.
std::wstring MakeLogFileName(const std::wstring& dataDir, const SYSTEMTIME& t);
