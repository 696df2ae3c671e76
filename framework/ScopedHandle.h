/*
 * Closes a Windows handle when its owner goes out of scope. One template holds the handle and asks
 * a traits type for the empty value and the closing function, so a new kind of handle needs only a
 * traits struct and an alias. winsock2.h stands before windows.h, which could otherwise bring in
 * the older winsock.h and its clashing declarations.
 */
#pragma once
// Owning guards for kernel handles and sockets. Each knows its own empty value, closes
// what it holds exactly once, and can only be moved.
#include <winsock2.h>
#include <windows.h>
#include <utility>

template <typename T, typename Traits>
class CScopedResource {
public:
    CScopedResource() : m_h(Traits::Empty()) {}
    explicit CScopedResource(T h) : m_h(h) {}
    ~CScopedResource() { Reset(); }
    CScopedResource(CScopedResource&& o) noexcept : m_h(o.Release()) {}
    CScopedResource& operator=(CScopedResource&& o) noexcept {
        if (this != &o) Reset(o.Release());
        return *this;
    }
    CScopedResource(const CScopedResource&) = delete;
    CScopedResource& operator=(const CScopedResource&) = delete;

    T Get() const { return m_h; }
    bool IsValid() const { return m_h != Traits::Empty(); }
    explicit operator bool() const { return IsValid(); }
    // The caller must now close the handle; the destructor finds the empty value and does nothing.
    T Release() { T h = m_h; m_h = Traits::Empty(); return h; }
    void Reset(T h = Traits::Empty()) {
        // h must not be the handle already held, since that one is closed before h is stored.
        if (m_h != Traits::Empty()) Traits::Close(m_h);
        m_h = h;
    }

private:
    T m_h;
};

struct HandleTraits {   // threads, events, mutexes: empty is NULL
    static HANDLE Empty() { return nullptr; }
    static void Close(HANDLE h) { CloseHandle(h); }
};
// Pick the traits by the creating function's failure value: a failed CreateFile result held under
// HandleTraits would count as valid.
struct FileHandleTraits {   // CreateFile and FindFirstFile style: empty is INVALID_HANDLE_VALUE
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { CloseHandle(h); }
};
struct FindHandleTraits {
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { FindClose(h); }
};
struct SocketTraits {
    static SOCKET Empty() { return INVALID_SOCKET; }
    static void Close(SOCKET s) { closesocket(s); }
};
struct ModuleTraits {
    static HMODULE Empty() { return nullptr; }
    static void Close(HMODULE h) { FreeLibrary(h); }
};

using CScopedHandle = CScopedResource<HANDLE, HandleTraits>;
using CScopedFileHandle = CScopedResource<HANDLE, FileHandleTraits>;
using CScopedFindHandle = CScopedResource<HANDLE, FindHandleTraits>;
using CScopedSocket = CScopedResource<SOCKET, SocketTraits>;
using CScopedModule = CScopedResource<HMODULE, ModuleTraits>;
