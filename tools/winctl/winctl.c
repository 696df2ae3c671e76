/* Small helper for scripts and tests: waits for a top-level window by its title and then
   asks it to close through its system menu, as an operator would; or clicks the left mouse
   button at a point of the screen through the system's input queue, as a person's mouse.
   Usage: winctl.exe close "<title>" [timeout-ms]      exit 0 when the window was found.
          winctl.exe click <x> <y>                     exit 0 when the input was queued. */
#include <windows.h>
#include <stdlib.h>
#include <wchar.h>

static int Click(int x, int y) {
    INPUT in[3];
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    ZeroMemory(in, sizeof(in));
    in[0].type = in[1].type = in[2].type = INPUT_MOUSE;
    /* Absolute coordinates run over 0..65535; rounding up keeps the pointer on the pixel. */
    in[0].mi.dx = (LONG)((x * 65536LL + w - 1) / w);
    in[0].mi.dy = (LONG)((y * 65536LL + h - 1) / h);
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    if (SendInput(1, &in[0], sizeof(INPUT)) != 1) return 1;
    Sleep(50);
    if (SendInput(2, &in[1], sizeof(INPUT)) != 2) return 1;
    Sleep(50);
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && wcscmp(argv[1], L"click") == 0) return Click(_wtoi(argv[2]), _wtoi(argv[3]));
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
