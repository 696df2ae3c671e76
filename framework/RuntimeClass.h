#pragma once
// Creation of objects by class name: a class that says DECLARE_DYNCREATE in its declaration
// and IMPLEMENT_DYNCREATE in its source file registers its name and a factory when the
// program starts; CRuntimeClass::FromName finds it again. Only creation is offered, none of
// the familiar class's type queries or serialisation. Registration runs during static
// initialisation; lookups and creation afterwards, from any thread.
#include "framework/CmdTarget.h"

struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pNextClass;

    // A new object of the class (the caller owns it), or null when it has no factory.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    // The registered class of that exact name, or null.
    static const CRuntimeClass* FromName(const char* className);
    static const CRuntimeClass* FromName(const wchar_t* className);
};

// Links a class into the list of named classes; one per IMPLEMENT_DYNCREATE.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

#define DECLARE_DYNCREATE(theClass)                 \
public:                                             \
    static CRuntimeClass class##theClass;           \
    static CObject* CreateObject();

#define IMPLEMENT_DYNCREATE(theClass, baseClass)                                       \
    CObject* theClass::CreateObject() { return new theClass; }                        \
    CRuntimeClass theClass::class##theClass = { #theClass, &theClass::CreateObject, nullptr }; \
    static const AFX_CLASSINIT s_init_##theClass(&theClass::class##theClass);

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)
