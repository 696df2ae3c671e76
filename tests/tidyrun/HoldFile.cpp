// Test-only program: keeps one file open without delete sharing, as another program holding
// a log open would, until the test lets it go.
// Usage: tidyrun_hold_file FILE READY_EVENT QUIT_EVENT
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE quit = ::OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
    if (!ready || !quit) return 4;
    ::SetEvent(ready);
    ::WaitForSingleObject(quit, 60000);
    ::CloseHandle(file);
    return 0;
}
