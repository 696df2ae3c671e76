#pragma once
// The application object's life cycle: the framework's WinMain runs InitInstance, then the
// message loop when it returned TRUE, then ExitInstance, whose result is the exit code.
#include "framework/Wnd.h"
#include <atomic>

#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CWinThread : public CCmdTarget {
public:
    // Worker threads read this; it is cleared before the main window object goes away.
    std::atomic<CWnd*> m_pMainWnd{ nullptr };
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return m_nExitCode; }
    virtual int Run();
protected:
    int m_nExitCode = 0;
};

class CWinApp : public CWinThread {
public:
    CWinApp();
    ~CWinApp() override;
    BOOL InitInstance() override { return TRUE; }
    // Stores the key name only; nothing in this framework writes the registry.
    void SetRegistryKey(LPCWSTR key) { m_strRegistryKey = key; }
    HINSTANCE m_hInstance = nullptr;
    CString m_strRegistryKey;
    // The program ships no help file, so the help command has nothing to open.
    void OnHelp() {}
};

// Same life cycle as CWinApp; the extended features of the familiar class are not offered.
class CWinAppEx : public CWinApp {
public:
    explicit CWinAppEx(BOOL resourceSmartUpdate = FALSE) { (void)resourceSmartUpdate; }
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetResourceHandle();
HINSTANCE AfxGetInstanceHandle();
BOOL AfxOleInit();
// Only dialog controls of the system are used, so there is nothing to enable.
inline void AfxEnableControlContainer() {}
