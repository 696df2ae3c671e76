// Test-only program: installs the client's crash handling exactly as start-up does, then
// faults where the command line asks, so that the crash tests can look at what is left.
// It writes the ids of the threads about to fault to "fault-threads.txt" in the data folder.
#include <windows.h>
#include "app/CrashDump.h"
#include "app/PexoraApp.h"
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Read through a volatile pointer, so the compiler emits a real store to address 0 and not
// a trap instruction of its own.
int* volatile g_nowhere = nullptr;
HANDLE g_go = nullptr;

void Fault() { *g_nowhere = 1; }

void NoteThreads(const DWORD* ids, int count) {
    std::wstring path = theApp.m_strDataDir + L"fault-threads.txt";
    FILE* f = _wfopen(path.c_str(), L"w");
    if (!f) return;
    for (int i = 0; i < count; ++i) fprintf(f, "%lu\n", ids[i]);
    fclose(f);
}

DWORD WINAPI WorkerFault(void*) {
    ::WaitForSingleObject(g_go, INFINITE);
    Fault();
    return 0;
}

LRESULT CALLBACK FaultingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_APP) Fault();
    return ::DefWindowProcW(w, m, wp, lp);
}

int FaultInWindowProcedure() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FaultingProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"HalvaneCrashChild";
    ::RegisterClassW(&wc);
    HWND w = ::CreateWindowW(wc.lpszClassName, L"crash child", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                             wc.hInstance, nullptr);
    DWORD me = ::GetCurrentThreadId();
    NoteThreads(&me, 1);
    ::PostMessageW(w, WM_APP, 0, 0);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    return 0;
}

int FaultOnWorkers(int count) {
    g_go = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE threads[2];
    DWORD ids[2];
    for (int i = 0; i < count; ++i) threads[i] = ::CreateThread(nullptr, 0, WorkerFault, nullptr, 0, &ids[i]);
    NoteThreads(ids, count);
    ::SetEvent(g_go);   // both threads fault at the same moment
    ::WaitForMultipleObjects(count, threads, TRUE, INFINITE);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    theApp.InitAppFolders();
    InstallSeTranslator();
    ::SetUnhandledExceptionFilter(CrashFilter);
    const char* mode = argv[1];
    if (!strcmp(mode, "ui")) return FaultInWindowProcedure();
    if (!strcmp(mode, "worker")) return FaultOnWorkers(1);
    if (!strcmp(mode, "two")) return FaultOnWorkers(2);
    if (!strcmp(mode, "catchall")) {
        DWORD me = ::GetCurrentThreadId();
        NoteThreads(&me, 1);
        try {
            Fault();
        } catch (...) {
            return 0;   // a fault must never land here
        }
        return 0;
    }
    if (!strcmp(mode, "nullpointers")) {
        WriteMiniDump(nullptr);
        return 0;
    }
    return 2;
}
