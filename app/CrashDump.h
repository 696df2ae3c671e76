#pragma once
// TODO(crash dumps): placeholder until the dump writer lands.
#include <windows.h>

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers);
void TranslateSeException(unsigned int code, EXCEPTION_POINTERS* pointers);
// Installs TranslateSeException as the structured-exception translator of this thread.
void InstallSeTranslator();
