#include "app/CrashDump.h"

LONG WINAPI CrashFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }
void TranslateSeException(unsigned int, EXCEPTION_POINTERS*) {}
void InstallSeTranslator() {}
