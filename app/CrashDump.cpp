#include "app/CrashDump.h"
#include "app/PexoraApp.h"
#include "framework/ScopedHandle.h"
#include <dbghelp.h>
#include <cstring>
#include <cwchar>

namespace {

const wchar_t kDumpName[] = L"PexoraError.dmp";
const DWORD kOtherFaultWaitMs = 120000;

using MiniDumpWriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// Owner thread of the dump writer, and of the filter's one dump. Plain interlocked words:
// a faulting process may have a damaged heap, so nothing here allocates or takes a lock
// that needs initialising.
volatile LONG g_writerThread = 0;
volatile LONG g_filterThread = 0;
volatile LONG g_filterDone = 0;

// The path is built in static storage, not on the heap.
wchar_t g_dumpPath[32768];

void BuildDumpPath() {
    const std::wstring& dir = theApp.m_strDataDir;
    size_t room = sizeof(g_dumpPath) / sizeof(g_dumpPath[0]) - (sizeof(kDumpName) / sizeof(wchar_t));
    size_t n = dir.size() < room ? dir.size() : room;
    wmemcpy(g_dumpPath, dir.c_str(), n);
    wmemcpy(g_dumpPath + n, kDumpName, sizeof(kDumpName) / sizeof(wchar_t));
}

void WriteDumpFile(EXCEPTION_POINTERS* pointers) {
    CScopedModule dbghelp(::LoadLibraryW(L"DBGHELP.DLL"));
    if (!dbghelp) return;
    auto writeDump = reinterpret_cast<MiniDumpWriteDumpFn>(::GetProcAddress(dbghelp.Get(), "MiniDumpWriteDump"));
    if (!writeDump) return;
    BuildDumpPath();
    CScopedFileHandle file(::CreateFileW(g_dumpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                         nullptr));
    if (!file) return;
    if (pointers) {
        MINIDUMP_EXCEPTION_INFORMATION info;
        info.ThreadId = ::GetCurrentThreadId();
        info.ExceptionPointers = pointers;
        info.ClientPointers = FALSE;
        writeDump(::GetCurrentProcess(), ::GetCurrentProcessId(), file.Get(), MiniDumpNormal, &info, nullptr, nullptr);
    } else {
        static const char text[] = "_EXCEPTION_POINTERS is null";
        DWORD put = 0;
        ::WriteFile(file.Get(), text, sizeof(text) - 1, &put, nullptr);
    }
}

}  // namespace

LONG WriteMiniDump(EXCEPTION_POINTERS* pointers) {
    LONG me = static_cast<LONG>(::GetCurrentThreadId());
    for (;;) {
        LONG owner = ::InterlockedCompareExchange(&g_writerThread, me, 0);
        if (owner == 0) break;
        // A fault inside the writer itself: the dump cannot be finished, let the process end.
        if (owner == me) return 0;
        ::Sleep(10);
    }
    WriteDumpFile(pointers);
    ::InterlockedExchange(&g_writerThread, 0);
    return 0;
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers) {
    LONG me = static_cast<LONG>(::GetCurrentThreadId());
    LONG owner = ::InterlockedCompareExchange(&g_filterThread, me, 0);
    if (owner == 0) {
        WriteMiniDump(pointers);
        ::InterlockedExchange(&g_filterDone, 1);
    } else if (owner != me) {
        // Another thread is writing the dump of the first fault. Going on now would end the
        // process while it writes and leave a truncated file; the bound only keeps a hung
        // writer from holding the process forever.
        for (DWORD waited = 0; !g_filterDone && waited < kOtherFaultWaitMs; waited += 10) ::Sleep(10);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

void TranslateSeException(unsigned int code, EXCEPTION_POINTERS* pointers) {
    WriteMiniDump(pointers);
    CSE_Exception e;
    memset(&e, 0, sizeof(e));
    e.code = code;
    if (pointers && pointers->ExceptionRecord) e.record = *pointers->ExceptionRecord;
    if (pointers && pointers->ContextRecord) e.context = *pointers->ContextRecord;
    throw e;
}

void InstallSeTranslator() {
    // g++ cannot link the translator's C++ name, and its exception frames never consult it,
    // so a fault still ends in CrashFilter; it is installed for code that would.
    using Translator = void (*)(unsigned int, EXCEPTION_POINTERS*);
    using SetTranslatorFn = Translator (*)(Translator);
    HMODULE crt = ::GetModuleHandleW(L"msvcrt.dll");
    if (!crt) return;
    auto setTranslator = reinterpret_cast<SetTranslatorFn>(
        ::GetProcAddress(crt, "?_set_se_translator@@YAP6AXIPEAU_EXCEPTION_POINTERS@@@ZP6AXI0@Z@Z"));
    if (setTranslator) setTranslator(&TranslateSeException);
}
