#include "tidyrun/RemoveTree.h"
#include "framework/ScopedHandle.h"

namespace {

const DWORD kClearable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// The path the file system resolves a name to, with every link on the way followed; empty
// when the item cannot be opened. No access is asked, so a file open elsewhere answers too.
std::wstring FinalPath(const std::wstring& path) {
    CScopedFileHandle h(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return std::wstring();
    wchar_t buf[MAX_PATH];
    DWORD n = ::GetFinalPathNameByHandleW(h.Get(), buf, MAX_PATH, FILE_NAME_NORMALIZED);
    if (n > 0 && n < MAX_PATH) return std::wstring(buf, n);
    if (n == 0) return std::wstring();
    std::wstring big(n, L'\0');
    n = ::GetFinalPathNameByHandleW(h.Get(), &big[0], n, FILE_NAME_NORMALIZED);
    big.resize(n);
    return big;
}

// Whether the item is what its name says: its resolved path is its parent's resolved path
// and its own name. Wine shows a host symbolic link to a file as a plain file, and deleting
// it there deletes the target instead (see test RemoveTree_Links.LinkToOutsideFolder);
// this is how such a link is told apart.
bool IsOwnItem(const std::wstring& final, const std::wstring& parentFinal, const wchar_t* name) {
    if (final.empty() || parentFinal.empty()) return false;
    std::wstring expected = parentFinal;
    if (expected.back() != L'\\') expected += L'\\';   // a drive's root ends with one already
    expected += name;
    return ::CompareStringOrdinal(final.c_str(), -1, expected.c_str(), -1, TRUE) == CSTR_EQUAL;
}

void RemoveEntry(const std::wstring& path, const std::wstring& final, const WIN32_FIND_DATAW& fd,
                 RemoveTreeResult* result) {
    DWORD attrs = fd.dwFileAttributes;
    bool isDir = (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (attrs & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link or junction goes as itself and is never entered. Windows reports the tag of
        // every reparse point; Wine reports a host symbolic link to a folder as one without
        // a tag, and removing it there deletes the target folder when that is empty, so such
        // a link stays.
        bool removed = false;
        if (fd.dwReserved0 != 0) removed = isDir ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str());
        if (removed)
            ++result->removed;
        else
            result->left.push_back(path);
        return;
    }
    if (isDir) {
        WIN32_FIND_DATAW child;
        CScopedFindHandle find(::FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &child,
                                                  FindExSearchNameMatch, nullptr, 0));
        if (find) {
            do {
                if (!wcscmp(child.cFileName, L".") || !wcscmp(child.cFileName, L"..")) continue;
                std::wstring childPath = path + L"\\" + child.cFileName;
                std::wstring childFinal = FinalPath(childPath);
                if (!(child.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                    !IsOwnItem(childFinal, final, child.cFileName)) {
                    result->left.push_back(childPath);
                    continue;
                }
                RemoveEntry(childPath, childFinal, child, result);
            } while (::FindNextFileW(find.Get(), &child));
        }
    }
    if (attrs & kClearable) ::SetFileAttributesW(path.c_str(), attrs & ~kClearable);
    BOOL removed = isDir ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str());
    if (removed) {
        ++result->removed;
    } else {
        // Put back what was cleared, so an item that stays keeps its protection.
        if (attrs & kClearable) ::SetFileAttributesW(path.c_str(), attrs);
        result->left.push_back(path);
    }
}

}  // namespace

std::wstring MakeConfigFolderPath(BOOL shellResult, const wchar_t* documents) {
    if (!shellResult || !documents) return std::wstring();
    std::wstring docs(documents);
    bool drive = docs.size() >= 3 && iswalpha(docs[0]) && docs[1] == L':' && docs[2] == L'\\';
    bool unc = docs.size() >= 3 && docs[0] == L'\\' && docs[1] == L'\\' && docs[2] != L'\\';
    if (!drive && !unc) return std::wstring();
    while (!docs.empty() && docs.back() == L'\\') docs.pop_back();
    return docs + L"\\Pexora";
}

RemoveTreeResult RemoveFolderTree(const std::wstring& folder) {
    RemoveTreeResult result;
    std::wstring path = folder;
    while (path.size() > 1 && path.back() == L'\\') path.pop_back();
    size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos || slash == 0) return result;
    WIN32_FIND_DATAW fd;
    CScopedFindHandle find(::FindFirstFileExW(path.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0));
    if (!find) return result;   // no folder, nothing to do
    find.Reset();
    std::wstring final = FinalPath(path);
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        !IsOwnItem(final, FinalPath(path.substr(0, slash + (path[slash - 1] == L':' ? 1 : 0))), fd.cFileName)) {
        result.left.push_back(path);
        return result;
    }
    RemoveEntry(path, final, fd, &result);
    return result;
}
