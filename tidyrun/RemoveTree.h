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
// too. Each item is checked and removed through one handle to the item itself, held so that
// it cannot be swapped meanwhile. Links and junctions are removed as links and never
// entered, so nothing outside the folder is touched; where the platform can open a link only
// as its target (Wine), the link stays. A missing folder is no error; whatever cannot be
// removed stays, and so do the folders above it, while the rest goes.
RemoveTreeResult RemoveFolderTree(const std::wstring& folder);

// Tests step in after an item has passed its check and before it is removed, where another
// program could swap the item for a link; null takes the step out again.
using RemoveTreeCheckedHook = void (*)(const std::wstring& path);
void SetRemoveTreeCheckedHook(RemoveTreeCheckedHook hook);
