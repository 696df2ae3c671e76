#pragma once
// Small file helpers of the app tests: a fresh folder under the temporary folder, removed
// again at the end, and whole-file reads and writes by wide path.
#include <windows.h>
#include <shlobj.h>
#include <string>

namespace apptest {

// The folder of the running test, where the programs it starts lie too.
inline std::wstring ExeDir() {
    wchar_t buf[MAX_PATH];
    ::GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring p(buf);
    return p.substr(0, p.rfind(L'\\') + 1);
}

// The client's data folder in this test's Documents folder, with its final backslash.
inline std::wstring DataDir() {
    wchar_t docs[MAX_PATH] = { 0 };
    ::SHGetSpecialFolderPathW(nullptr, docs, CSIDL_PERSONAL, FALSE);
    return std::wstring(docs) + L"\\Pexora\\";
}

inline void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = dir + L"\\" + name;
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                ::DeleteFileW(path.c_str());
        } while (::FindNextFileW(h, &fd));
        ::FindClose(h);
    }
    ::RemoveDirectoryW(dir.c_str());
}

// A folder of its own for one test, ending with a backslash, removed by the destructor.
class TempFolder {
public:
    explicit TempFolder(const std::wstring& name) {
        wchar_t tmp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, tmp);
        // The process id keeps runs of two build trees in one Wine prefix apart.
        m_root = std::wstring(tmp) + L"halvane-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + name;
        RemoveTree(m_root);
        ::CreateDirectoryW(m_root.c_str(), nullptr);
    }
    ~TempFolder() { RemoveTree(m_root); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::wstring Path() const { return m_root + L"\\"; }
    std::wstring operator/(const std::wstring& name) const { return Path() + name; }

private:
    std::wstring m_root;
};

inline bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline std::string ReadBytes(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    std::string out;
    char buf[65536];
    DWORD got = 0;
    while (::ReadFile(h, buf, sizeof(buf), &got, nullptr) && got) out.append(buf, got);
    ::CloseHandle(h);
    return out;
}

inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    BOOL ok = bytes.empty() || ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    ::CloseHandle(h);
    return ok && put == bytes.size();
}

// The UTF-16LE bytes of a wide text, with the byte-order mark first when asked.
inline std::string Utf16Bytes(const std::wstring& text, bool mark) {
    std::string out = mark ? std::string("\xFF\xFE", 2) : std::string();
    for (wchar_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>((c >> 8) & 0xFF);
    }
    return out;
}

}  // namespace apptest
