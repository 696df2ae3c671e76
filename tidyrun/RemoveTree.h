#pragma once
// Removal of the client's data folder through the file system. Stateless; any thread.
#include <windows.h>
#include <string>
#include <vector>

// The data folder below the given Documents folder ("\Pexora", no trailing backslash), or
// an empty text when the shell gave no Documents folder or no absolute one, so that a
// failed lookup never turns into "\Pexora" at the root of the current drive.
std::wstring MakeConfigFolderPath(BOOL shellResult, const wchar_t* documents);

struct RemoveTreeResult {
    int removed = 0;                  // files, folders and links removed
    std::vector<std::wstring> left;   // what could not be removed (open elsewhere, denied)
};

// Removes folder and everything below it, depth first: read-only, hidden and system files
// too. Links and junctions are removed as links and never entered, so nothing outside the
// folder is touched. A missing folder is no error; whatever cannot be removed stays, and
// so do the folders above it, while the rest goes.
RemoveTreeResult RemoveFolderTree(const std::wstring& folder);
