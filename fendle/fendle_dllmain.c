/*
 * Entry point of Fendle.dll. The library has no global state, so loading,
 * unloading and thread attach or detach need no work.
 */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
