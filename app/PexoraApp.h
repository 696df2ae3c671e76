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
    // Fills the folders and creates the data folder. Without a Documents folder it shows
    // kNoDocumentsText and ends the process with kExitNoDocuments, leaving the data folder
    // empty; false only when a test hook stopped that.
    bool InitAppFolders();

    static constexpr int kExitNoDocuments = 2;
    static const wchar_t kNoDocumentsText[];
    // Tests stand in for the shell's Documents lookup (the contract of
    // SHGetSpecialFolderPathW for CSIDL_PERSONAL: a buffer of MAX_PATH characters, TRUE on
    // success) and for the end of the process after a refused start; null restores the
    // real ones.
    using DocumentsLookup = BOOL (*)(wchar_t* path);
    using FatalExitHook = void (*)(int exitCode);
    static void SetStartupHooks(DocumentsLookup lookup, FatalExitHook exitHook);

    std::string m_strAppDir;          // ANSI code page, ends with a backslash
    std::string m_strSkinDir;         // m_strAppDir + "Skin\"
    std::wstring m_strLogoPath;
    std::wstring m_strDataDir;        // Documents + "\Pexora\"; empty without Documents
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
// The data folder below the Documents folder the shell gave, with its final backslash; empty
// when the lookup failed or gave no absolute path, so that a failed lookup never becomes
// "\Pexora\" at the root of the current drive, shared by every user of the machine.
std::wstring MakeDataDir(BOOL shellResult, const wchar_t* documents);
