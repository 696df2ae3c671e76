// Loads the decoder libraries the way the player does and writes where each one came from
// into the file named by its argument: one line per library, avutil first, "none" for a
// library that was not loaded. The decoder tests run it from a folder of its own.
#include "preview/AVDecoder.h"
#include <windows.h>
#include <shellapi.h>
#include <string>

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 2;
    LoadDecoderLibraries();
    const DecoderLibraries& libraries = GetDecoderLibraries();
    std::string text;
    for (HMODULE module : { libraries.hAvutil, libraries.hAvcodec }) {
        wchar_t path[MAX_PATH] = L"none";
        if (module) ::GetModuleFileNameW(module, path, MAX_PATH);
        char utf8[MAX_PATH * 3];
        int n = ::WideCharToMultiByte(CP_UTF8, 0, path, -1, utf8, sizeof(utf8), nullptr, nullptr);
        text.append(utf8, n > 0 ? n - 1 : 0);
        text += '\n';
    }
    HANDLE file = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    BOOL ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
    ::LocalFree(argv);
    return ok ? 0 : 4;
}
