#include "tidyrun/RemoveTree.h"
#include "framework/ScopedHandle.h"
#include <vector>

namespace {

const DWORD kClearable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
// What FileBasicInfo may set besides the clearable ones; 0 there would mean "unchanged".
const DWORD kSettable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                        FILE_ATTRIBUTE_OFFLINE;
RemoveTreeCheckedHook g_checkedHook = nullptr;

std::wstring FinalPathOf(HANDLE h) {
    wchar_t buf[MAX_PATH];
    DWORD n = ::GetFinalPathNameByHandleW(h, buf, MAX_PATH, FILE_NAME_NORMALIZED);
    if (n > 0 && n < MAX_PATH) return std::wstring(buf, n);
    if (n == 0) return std::wstring();
    std::wstring big(n, L'\0');
    n = ::GetFinalPathNameByHandleW(h, &big[0], n, FILE_NAME_NORMALIZED);
    big.resize(n);
    return big;
}

// The path the file system resolves a name to, with every link on the way followed; empty
// when the item cannot be opened. Only for the folder above the data folder (Documents may
// well be a link); no access is asked, so a folder open elsewhere answers too.
std::wstring FinalPath(const std::wstring& path) {
    CScopedFileHandle h(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return h ? FinalPathOf(h.Get()) : std::wstring();
}

// The item itself, to be checked, listed and removed through this one handle: a link or
// junction opens as itself, not as its target, and without delete sharing nobody can rename
// the item or put something else in its place while it is held. FILE_LIST_DIRECTORY (the
// bit of FILE_READ_DATA on a file) lets a folder's names be read through the handle.
// Wine 8 has no reparse points: FILE_FLAG_OPEN_REPARSE_POINT changes nothing there, and a
// host symbolic link opens as its target, so its final path is the target's and IsOwnItem
// refuses it (deleting through that handle would delete the target; see test
// RemoveTree_Links.LinkToOutsideFolder). GetFinalPathNameByHandleW, the FileBasicInfo and
// FileDispositionInfo classes of SetFileInformationByHandle and the FileIdBothDirectory
// classes of GetFileInformationByHandleEx all work there.
CScopedFileHandle OpenItem(const std::wstring& path) {
    return CScopedFileHandle(::CreateFileW(path.c_str(),
                                           DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | FILE_LIST_DIRECTORY,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The names in the folder that the handle holds, read through that handle: a search by the
// folder's name would open it a second time, and Wine refuses that one while the folder is
// held without delete sharing (FindFirstFileExW fails with a sharing violation there).
std::vector<std::wstring> ListFolder(HANDLE folder) {
    std::vector<std::wstring> names;
    std::vector<ULONGLONG> buffer(8192);   // 64 KiB, aligned for the records
    const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(buffer[0]));
    for (FILE_INFO_BY_HANDLE_CLASS cls = FileIdBothDirectoryRestartInfo;
         ::GetFileInformationByHandleEx(folder, cls, buffer.data(), bytes); cls = FileIdBothDirectoryInfo) {
        const BYTE* at = reinterpret_cast<const BYTE*>(buffer.data());
        for (;;) {
            const FILE_ID_BOTH_DIR_INFO* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") names.push_back(name);
            if (!entry->NextEntryOffset) break;
            at += entry->NextEntryOffset;
        }
    }
    return names;
}

// Whether the item is what its name says: its final path is its folder's final path and its
// own name. A link that the platform could only open as its target fails here.
bool IsOwnItem(const std::wstring& final, const std::wstring& parentFinal, const wchar_t* name) {
    if (final.empty() || parentFinal.empty()) return false;
    std::wstring expected = parentFinal;
    if (expected.back() != L'\\') expected += L'\\';   // a drive's root ends with one already
    expected += name;
    return ::CompareStringOrdinal(final.c_str(), -1, expected.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool SetAttributes(HANDLE h, DWORD attrs) {
    FILE_BASIC_INFO info = {};   // times of zero stay as they are
    DWORD settable = attrs & (kClearable | kSettable);
    info.FileAttributes = settable ? settable : FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof(info)) != 0;
}

// Marks the item for deletion when its handle closes. Read-only, hidden and system items
// refuse that, so those attributes go first, and come back when the item stays.
bool MarkForDeletion(HANDLE h, DWORD attrs) {
    bool cleared = (attrs & kClearable) && SetAttributes(h, attrs & ~kClearable);
    FILE_DISPOSITION_INFO disposition = { TRUE };
    if (::SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof(disposition))) return true;
    if (cleared) SetAttributes(h, attrs);
    return false;
}

void RemoveItem(const std::wstring& path, const std::wstring& parentFinal, const wchar_t* name,
                RemoveTreeResult* result) {
    CScopedFileHandle item = OpenItem(path);
    FILE_BASIC_INFO info = {};
    std::wstring final = item ? FinalPathOf(item.Get()) : std::wstring();
    if (!IsOwnItem(final, parentFinal, name) ||
        !::GetFileInformationByHandleEx(item.Get(), FileBasicInfo, &info, sizeof(info))) {
        result->left.push_back(path);
        return;
    }
    if (g_checkedHook) g_checkedHook(path);
    const DWORD attrs = info.FileAttributes;
    // A link or junction goes as itself and is never entered.
    if ((attrs & FILE_ATTRIBUTE_DIRECTORY) && !(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
        for (const std::wstring& child : ListFolder(item.Get()))
            RemoveItem(path + L"\\" + child, final, child.c_str(), result);
    }
    if (!MarkForDeletion(item.Get(), attrs)) {
        result->left.push_back(path);
        return;
    }
    item.Reset();
    ++result->removed;
}

}  // namespace

void SetRemoveTreeCheckedHook(RemoveTreeCheckedHook hook) { g_checkedHook = hook; }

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
    std::wstring parent = path.substr(0, slash + (path[slash - 1] == L':' ? 1 : 0));
    RemoveItem(path, FinalPath(parent), fd.cFileName, &result);
    return result;
}
