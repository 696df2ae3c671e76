#pragma once
// Crash dumps: the process's unhandled-exception filter writes "PexoraError.dmp" into the
// data folder (theApp.m_strDataDir) when a processor fault reaches it, on whichever thread
// faulted, and lets the system end the process.
#include <windows.h>

// A processor fault turned into an exception object by TranslateSeException; copied byte
// for byte.
struct CSE_Exception {
    unsigned int code;
    EXCEPTION_RECORD record;
    CONTEXT context;
};

// Writes the dump through DbgHelp (loaded for this dump only); null pointers leave the text
// "_EXCEPTION_POINTERS is null" instead. Calls are serialised, so two writers never mix
// their bytes in the file. Returns 0.
LONG WriteMiniDump(EXCEPTION_POINTERS* pointers);
// The unhandled-exception filter: the first faulting thread writes the dump; a thread that
// faults while it does waits for it instead of ending the process under it. Returns
// EXCEPTION_CONTINUE_SEARCH.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers);
// Writes the dump and throws CSE_Exception.
void TranslateSeException(unsigned int code, EXCEPTION_POINTERS* pointers);
// Installs TranslateSeException as the run-time library's structured-exception translator
// of this thread when the library offers one by its exported name.
void InstallSeTranslator();
