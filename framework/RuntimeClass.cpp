#include "framework/RuntimeClass.h"
#include <cstring>
#include <string>

namespace {
// The list head is a function-local value, so registrations from any translation unit's
// static initialisation find it ready.
CRuntimeClass*& FirstClass() {
    static CRuntimeClass* first = nullptr;
    return first;
}
}  // namespace

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) {
    pNewClass->m_pNextClass = FirstClass();
    FirstClass() = pNewClass;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* className) {
    if (!className) return nullptr;
    for (const CRuntimeClass* c = FirstClass(); c; c = c->m_pNextClass)
        if (std::strcmp(c->m_lpszClassName, className) == 0) return c;
    return nullptr;
}

const CRuntimeClass* CRuntimeClass::FromName(const wchar_t* className) {
    if (!className) return nullptr;
    // Class names are plain ASCII identifiers; anything else names no class.
    std::string narrow;
    for (const wchar_t* p = className; *p; ++p) {
        if (*p > 0x7F) return nullptr;
        narrow += static_cast<char>(*p);
    }
    return FromName(narrow.c_str());
}
