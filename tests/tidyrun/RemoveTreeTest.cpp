#include <gtest/gtest.h>
#include <windows.h>
#include "tests/support/TempFolder.h"
#include "tidyrun/RemoveTree.h"
#include <string>

using apptest::Exists;
using apptest::ReadBytes;
using apptest::TempFolder;
using apptest::WriteBytes;

namespace {

std::wstring ExeDir() {
    wchar_t buf[MAX_PATH];
    ::GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring p(buf);
    return p.substr(0, p.rfind(L'\\') + 1);
}

void MakeDir(const std::wstring& path) { ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr)) << ::GetLastError(); }

// A data folder as the client leaves it, with the awkward cases a user's folder may hold.
void FillDataFolder(const std::wstring& data) {
    MakeDir(data);
    ASSERT_TRUE(WriteBytes(data + L"\\Pexora.xml", "<Local/>"));
    ASSERT_TRUE(WriteBytes(data + L"\\20210303103000.log", "log"));
    ASSERT_TRUE(WriteBytes(data + L"\\readonly.log", "ro"));
    ::SetFileAttributesW((data + L"\\readonly.log").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(WriteBytes(data + L"\\hidden.db", "h"));
    ::SetFileAttributesW((data + L"\\hidden.db").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    MakeDir(data + L"\\a");
    MakeDir(data + L"\\a\\b");
    MakeDir(data + L"\\a\\b\\c");
    ASSERT_TRUE(WriteBytes(data + L"\\a\\b\\c\\deep.txt", "d"));
    MakeDir(data + L"\\a\\empty");
    MakeDir(data + L"\\\x5927\x5385 \x0416");
    ASSERT_TRUE(WriteBytes(data + L"\\\x5927\x5385 \x0416\\logo.png", "png"));
    MakeDir(data + L"\\locked dir");
    ASSERT_TRUE(WriteBytes(data + L"\\locked dir\\inner.txt", "i"));
    ::SetFileAttributesW((data + L"\\locked dir").c_str(), FILE_ATTRIBUTE_READONLY);
}

// Links are made as host symbolic links through Wine's Unix side, so the link tests need
// Wine; under Wine every step of making one must work.
bool UnderWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Wine: the Unix path of a Windows path; empty without Wine.
using UnixNameFn = char* (CDECL*)(const wchar_t*);
std::string UnixName(const std::wstring& path) {
    auto fn = reinterpret_cast<UnixNameFn>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!fn) return std::string();
    char* name = fn(path.c_str());
    if (!name) return std::string();
    std::string out(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return out;
}

// Wine starts a Unix program given by its path; its process handle does not wait for it,
// so callers wait for what it does.
bool RunUnix(const std::wstring& program, const std::wstring& a, const std::wstring& b) {
    std::wstring cmd = program + L" \"" + a + L"\" \"" + b + L"\"";
    STARTUPINFOW si = { sizeof(si) };
    PROCESS_INFORMATION pi;
    if (!::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return true;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

bool MakeHostLink(const std::wstring& target, const std::wstring& link) {
    std::string from = UnixName(target), to = UnixName(link);
    if (from.empty() || to.empty() || !RunUnix(L"/bin/ln -s", Wide(from), Wide(to))) return false;
    for (int i = 0; i < 100 && !Exists(link); ++i) ::Sleep(50);
    return Exists(link);
}

// Removes host links without following them, so the temporary folder can go afterwards.
void RemoveHostLinks(const std::wstring& a, const std::wstring& b) {
    if (!RunUnix(L"/bin/rm -f", Wide(UnixName(a)), Wide(UnixName(b)))) return;
    for (int i = 0; i < 100 && (Exists(a) || Exists(b)); ++i) ::Sleep(50);
}

}  // namespace

// The client's data folder goes with everything in it: nested folders, read-only, hidden
// and system files, a read-only folder, names outside the ANSI code page.
TEST(RemoveTree_Folder, RemovesEverything) {
    TempFolder tmp(L"tidy-all");
    std::wstring data = tmp / L"Pexora";
    FillDataFolder(data);
    RemoveTreeResult r = RemoveFolderTree(data);
    EXPECT_TRUE(r.left.empty()) << (r.left.empty() ? "" : std::string(r.left[0].begin(), r.left[0].end()));
    EXPECT_EQ(r.removed, 14);   // seven files, six folders and the data folder
    EXPECT_FALSE(Exists(data));
    EXPECT_TRUE(Exists(tmp.Path()));
}

// A missing folder is no error and touches nothing.
TEST(RemoveTree_Folder, MissingFolderIsNoError) {
    TempFolder tmp(L"tidy-missing");
    RemoveTreeResult r = RemoveFolderTree(tmp / L"Pexora");
    EXPECT_EQ(r.removed, 0);
    EXPECT_TRUE(r.left.empty());
    EXPECT_TRUE(RemoveFolderTree(L"").left.empty());
}

// A file that another program holds open stays with the folders above it and is reported;
// everything else goes.
TEST(RemoveTree_Folder, FileHeldByAnotherProcessStaysRestGoes) {
    TempFolder tmp(L"tidy-held");
    std::wstring data = tmp / L"Pexora";
    FillDataFolder(data);
    std::wstring held = data + L"\\a\\b\\c\\deep.txt";
    std::wstring ready = L"HalvaneHoldReady" + std::to_wstring(::GetCurrentProcessId());
    std::wstring quit = L"HalvaneHoldQuit" + std::to_wstring(::GetCurrentProcessId());
    HANDLE readyEvent = ::CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
    HANDLE quitEvent = ::CreateEventW(nullptr, TRUE, FALSE, quit.c_str());
    std::wstring exe = ExeDir() + L"tidyrun_hold_file.exe";
    std::wstring cmd = L"\"" + exe + L"\" \"" + held + L"\" " + ready + L" " + quit;
    STARTUPINFOW si = { sizeof(si) };
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(::WaitForSingleObject(readyEvent, 20000), WAIT_OBJECT_0);

    RemoveTreeResult r = RemoveFolderTree(data);
    ::SetEvent(quitEvent);
    ::WaitForSingleObject(pi.hProcess, 20000);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(readyEvent);
    ::CloseHandle(quitEvent);

    ASSERT_EQ(r.left.size(), 5u);   // the file, then c, b, a and the data folder above it
    EXPECT_EQ(r.left[0], held);
    EXPECT_TRUE(Exists(held));
    EXPECT_EQ(ReadBytes(held), "d");
    EXPECT_FALSE(Exists(data + L"\\Pexora.xml"));
    EXPECT_FALSE(Exists(data + L"\\readonly.log"));
    EXPECT_FALSE(Exists(data + L"\\a\\empty"));
    EXPECT_FALSE(Exists(data + L"\\locked dir"));
}

// Links inside the data folder, and a data folder that is itself a link, must never lead
// the removal outside: the outside folders and files survive untouched. Wine 8 has no links
// of its own (CreateSymbolicLinkW makes nothing, FSCTL_SET_REPARSE_POINT is refused), so the
// links here are host symbolic links. Wine shows one to a folder as a reparse point without
// a tag and one to a file as a plain file, and removing either deletes the target (an empty
// folder, the file) instead of the link; so on Wine these links stay in place, reported.
TEST(RemoveTree_Links, LinkToOutsideFolder) {
    TempFolder tmp(L"tidy-links");
    std::wstring outside = tmp / L"outside";
    MakeDir(outside);
    ASSERT_TRUE(WriteBytes(outside + L"\\keep.txt", "keep"));
    MakeDir(outside + L"\\sub");
    ASSERT_TRUE(WriteBytes(outside + L"\\sub\\keep2.txt", "keep2"));
    std::wstring emptyOutside = tmp / L"empty outside";
    MakeDir(emptyOutside);

    std::wstring data = tmp / L"Pexora";
    MakeDir(data);
    ASSERT_TRUE(WriteBytes(data + L"\\Pexora.xml", "<Local/>"));
    if (!UnderWine()) GTEST_SKIP() << "host symbolic links are made through Wine";
    ASSERT_TRUE(MakeHostLink(outside, data + L"\\to-outside"));
    ASSERT_TRUE(MakeHostLink(emptyOutside, data + L"\\to-empty"));
    ASSERT_TRUE(MakeHostLink(outside + L"\\keep.txt", data + L"\\to-file.txt"));
    std::wstring linkedData = tmp / L"PexoraLink";
    ASSERT_TRUE(MakeHostLink(outside, linkedData));

    RemoveTreeResult r = RemoveFolderTree(data);
    RemoveTreeResult linked = RemoveFolderTree(linkedData);
    RemoveHostLinks(data + L"\\to-outside", data + L"\\to-empty");
    RemoveHostLinks(data + L"\\to-file.txt", linkedData);
    EXPECT_EQ(linked.removed, 0);
    EXPECT_EQ(ReadBytes(outside + L"\\keep.txt"), "keep");
    EXPECT_EQ(ReadBytes(outside + L"\\sub\\keep2.txt"), "keep2");
    EXPECT_TRUE(Exists(emptyOutside));
    EXPECT_FALSE(Exists(data + L"\\Pexora.xml"));
    for (const std::wstring& left : r.left) {
        EXPECT_TRUE(left == data + L"\\to-outside" || left == data + L"\\to-empty" || left == data + L"\\to-file.txt" ||
                    left == data)
            << std::string(left.begin(), left.end());
    }
}

namespace {

// The swap another program could make between an item's check and its removal: the item
// moves away and a link to a folder or file outside takes its name.
struct SwapRequest {
    std::wstring victim;
    std::wstring target;
    bool tried = false;
    bool moved = false;
    bool linked = false;
};
SwapRequest* g_swap = nullptr;

void SwapForLink(const std::wstring& path) {
    if (!g_swap || g_swap->tried || path != g_swap->victim) return;
    g_swap->tried = true;
    g_swap->moved = ::MoveFileW(path.c_str(), (path + L".old").c_str()) != 0;
    if (g_swap->moved) g_swap->linked = MakeHostLink(g_swap->target, path);
}

}  // namespace

// An item swapped for a link after it passed its check must not lead the removal to what the
// link points at; the hook makes the swap at the worst moment. Wine deletes the target of a
// host link that is deleted by name, so checking by one name and deleting by it again would
// lose the file or the empty folder outside.
TEST(RemoveTree_Links, ItemSwappedForLinkAfterItsCheck) {
    if (!UnderWine()) GTEST_SKIP() << "host symbolic links are made through Wine";
    struct Case { const char* name; bool folder; } cases[] = { { "file", false }, { "empty folder", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp(L"tidy-swap");
        std::wstring outside = tmp / L"outside";
        MakeDir(outside);
        std::wstring target = outside + (c.folder ? L"\\empty" : L"\\keep.txt");
        if (c.folder)
            MakeDir(target);
        else
            ASSERT_TRUE(WriteBytes(target, "keep"));
        std::wstring data = tmp / L"Pexora";
        MakeDir(data);
        ASSERT_TRUE(WriteBytes(data + L"\\Pexora.xml", "<Local/>"));
        std::wstring victim = data + L"\\victim";
        if (c.folder)
            MakeDir(victim);
        else
            ASSERT_TRUE(WriteBytes(victim, "v"));

        SwapRequest swap;
        swap.victim = victim;
        swap.target = target;
        g_swap = &swap;
        SetRemoveTreeCheckedHook(SwapForLink);
        RemoveTreeResult r = RemoveFolderTree(data);
        SetRemoveTreeCheckedHook(nullptr);
        g_swap = nullptr;
        if (swap.linked) RemoveHostLinks(victim, victim);

        ASSERT_TRUE(swap.tried);
        EXPECT_TRUE(!swap.moved || swap.linked) << "the item moved, but no link took its place";
        EXPECT_TRUE(Exists(target)) << "the removal followed the swapped-in link";
        if (!c.folder) {
            EXPECT_EQ(ReadBytes(target), "keep");
        }
        EXPECT_FALSE(Exists(data + L"\\Pexora.xml"));
        if (!swap.moved) {
            // The item could not be swapped while it was held: it went like the rest.
            EXPECT_TRUE(r.left.empty());
            EXPECT_FALSE(Exists(data));
        }
    }
}

// Without a usable Documents folder nothing may be removed: never "\Pexora" at the root of
// the current drive, never a folder relative to the working folder.
TEST(RemoveTree_ConfigFolderPath, OnlyBelowAnAbsoluteDocumentsFolder) {
    struct Case { const char* name; BOOL ok; const wchar_t* docs; const wchar_t* expected; } cases[] = {
        { "documents", TRUE, L"C:\\users\\me\\Documents", L"C:\\users\\me\\Documents\\Pexora" },
        { "trailing backslash", TRUE, L"D:\\Docs\\", L"D:\\Docs\\Pexora" },
        { "network share", TRUE, L"\\\\server\\home\\me", L"\\\\server\\home\\me\\Pexora" },
        { "shell failed", FALSE, L"C:\\users\\me\\Documents", L"" },
        { "empty", TRUE, L"", L"" },
        { "null", TRUE, nullptr, L"" },
        { "root of current drive", TRUE, L"\\", L"" },
        { "relative", TRUE, L"Documents", L"" },
        { "drive without root", TRUE, L"C:", L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeConfigFolderPath(c.ok, c.docs), c.expected);
    }
}
