#pragma once
// The client's main window run in the process of a test or a benchmark, against the
// simulated installation: its configuration naming the node and, for a benchmark, which
// is a program of its own, the application's folders and texts, the node started, and
// the window run until a script on its thread is done. Only programs that link the
// client's interface include it.
#include <windows.h>
#include "app/Helpers.h"
#include "app/LanguageTable.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "framework/Dialog.h"
#include "tests/support/SimProcess.h"
#include "ui/PexoraDlg.h"
#include <cstdio>
#include <functional>
#include <string>

namespace inprocess {

// A fresh configuration in the data folder naming the node; with everythingOn, every
// transmitter and group switched on. Whether the fresh configuration could be loaded.
inline bool Configure(const std::string& node, bool everythingOn) {
    ::DeleteFileW((theApp.m_strDataDir + L"Pexora.xml").c_str());
    CLocalConfig* config = CLocalConfig::GetInstance();
    const bool loaded = config->Load(theApp.m_strDataDir);
    config->SetIp(Utf8ToWString(node));
    if (everythingOn) {
        config->SetTx(L"Enable ALL");
        config->SetGroup(L"Enable All");
    }
    theApp.m_strServerIp = Utf8ToWString(node);
    return loaded;
}

// The application's folders as the program sets them beside this one, a data folder of
// this name under the temporary folder, and the English texts.
inline void UseAppFolders(const wchar_t* dataFolder) {
    theApp.m_strAppDir = GetModuleDir();
    theApp.m_strSkinDir = theApp.m_strAppDir + "Skin\\";
    theApp.m_strLogoPath = AnsiToWString(theApp.m_strSkinDir + "logo.png");
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    theApp.m_strDataDir = std::wstring(temp) + dataFolder + L"\\";
    ::CreateDirectoryW(theApp.m_strDataDir.c_str(), nullptr);
    LoadLanguageFile(GetLanguageTable(), AnsiToWString(theApp.m_strAppDir + "Language\\"), 1);
}

// The simulated installation of the scenario with its node on port 23 of the address;
// where it does not listen, says so on the error output.
inline bool StartNode(simtest::CSimProcess& sim, const std::wstring& scenario, const std::string& node) {
    if (sim.Start(scenario, simtest::NodeArguments(node))) return true;
    fprintf(stderr, "the simulated installation did not start (ports 23 and 80 need root): %s\n", sim.ListenFailure().c_str());
    return false;
}

// Runs the main window as the application does; delayMs after it shows, `script` runs on
// its thread, and the window ends once the script returns. The application's main window
// is this one meanwhile (the location tiles post their clicks to it).
inline void RunMainWindow(CPexoraDlg& dlg, UINT delayMs, const std::function<void()>& script) {
    static CPexoraDlg* s_dlg = nullptr;
    static const std::function<void()>* s_script = nullptr;
    s_dlg = &dlg;
    s_script = &script;
    theApp.m_pMainWnd = &dlg;
    UINT_PTR timer = 0;
    CDialog::SetModalShownHook([&](CDialog* d) {
        if (d != &dlg || timer) return;
        timer = ::SetTimer(nullptr, 0, delayMs, [](HWND, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(nullptr, id);
            (*s_script)();
            s_dlg->EndDialog(IDOK);
        });
    });
    dlg.DoModal();
    CDialog::SetModalShownHook(nullptr);
    theApp.m_pMainWnd = nullptr;
    dlg.Shutdown();
}

}  // namespace inprocess
