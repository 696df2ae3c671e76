/*
 * Keeps the pointer to the single application object, runs the message loop and pairs OLE start-up
 * with shutdown. Until the object is constructed, AfxGetApp and AfxGetMainWnd return null.
 */
#include "framework/WinApp.h"
#include <ole2.h>
#include <cassert>

namespace {
CWinApp* g_app = nullptr;
bool g_oleStarted = false;
}

CWinApp::CWinApp() {
    assert(g_app == nullptr);
    g_app = this;
    m_hInstance = ::GetModuleHandleW(nullptr);
}

CWinApp::~CWinApp() {
    if (g_oleStarted) { ::OleUninitialize(); g_oleStarted = false; }
    if (g_app == this) g_app = nullptr;
}

int CWinThread::Run() {
    MSG msg;
    // GetMessage gives 0 for WM_QUIT and -1 on failure; both end the loop. After WM_QUIT, wParam
    // carries the exit code.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        CWnd* main = m_pMainWnd.load();
        if (main && main->PreTranslateMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    m_nExitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd.load() : nullptr; }
HINSTANCE AfxGetResourceHandle() { return ::GetModuleHandleW(nullptr); }
HINSTANCE AfxGetInstanceHandle() { return ::GetModuleHandleW(nullptr); }

BOOL AfxOleInit() {
    HRESULT hr = ::OleInitialize(nullptr);
    g_oleStarted = SUCCEEDED(hr);
    return g_oleStarted;
}
