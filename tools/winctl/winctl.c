/* Small helper for scripts and tests: waits for a top-level window by its title and then
   asks it to close through its system menu, as an operator would.
   Usage: winctl.exe close "<title>" [timeout-ms]      exit 0 when the window was found. */
#include <windows.h>
#include <stdlib.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3 || wcscmp(argv[1], L"close") != 0) return 2;
    DWORD timeout = argc > 3 ? (DWORD)_wtoi(argv[3]) : 10000;
    DWORD start = GetTickCount();
    HWND w;
    while (!(w = FindWindowW(NULL, argv[2]))) {
        if (GetTickCount() - start > timeout) return 1;
        Sleep(100);
    }
    PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}
