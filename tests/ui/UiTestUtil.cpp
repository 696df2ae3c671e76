/*
 * Prepares the process for the interface tests and drives modal dialogs from a timer. The global
 * test environment sets up GDI+, Winsock, the folders in theApp and the language table, and
 * TearDown releases the first two and the temporary folder. RunModalScript puts the dialog and
 * step function into g_script, where ScriptTick finds them on each tick until Finish ends the
 * dialog. That state is shared, so one script can run at a time. The remaining functions build
 * paths and write or read files.
 */
#include "tests/ui/UiTestUtil.h"
#include "app/LanguageTable.h"
#include "app/PexoraApp.h"
#include "framework/Dialog.h"
#include "framework/Image.h"
#include "tests/support/Screen.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace uitest {

const wchar_t kConnecting[] = L"Connecting to the node";
const wchar_t kConnected[] = L"Connected to the node";
const wchar_t kFailed[] = L"Node connection failed";

void FillLanguage() {
    LanguageTable& t = GetLanguageTable();
    t[L"NOTIFY_CONN_CENTER_DEV"] = kConnecting;
    t[L"NOTIFY_CONN_CENTER_DEV_SUCC"] = kConnected;
    t[L"NOTIFY_CONN_CENTER_DEV_FAIL"] = kFailed;
    t[L"NOTIFY_EXIT_MSGBOX"] = L"Exit?";
    t[L"NOTIFY"] = L"Notice";
    t[L"DISC_SOURCE_LIST"] = L"Sources";
    t[L"UI_RECONNECT"] = L"Reconnect";
    t[L"UI_MODIFY_SETTING"] = L"Settings";
    t[L"DISC_CONN_CENTER_DEV_FAIL"] = L"Cannot reach the node.";
    t[L"NOTIFY_CONN_FAIL_DESC"] = L"Check the cable.";
    t[L"UI_WARNING"] = L"Warning";
    t[L"UI_BTN_TO_ALL_SCREENS"] = L"All Screens";
    t[L"UI_BTN_PRESET1"] = L"Preset 1";
    t[L"UI_BTN_PRESET2"] = L"Preset 2";
    t[L"UI_BTN_PRESET3"] = L"Preset 3";
    t[L"UI_DSP_ON"] = L"On";
    t[L"UI_DSP_OFF"] = L"Off";
    t[L"UI_PRESET_SAVE"] = L"Save";
    t[L"UI_BTN_ENVIRO_CTRL"] = L"Environment";
    t[L"UI_BTN_FULL_TX"] = L"All Sources";
}

std::string ModuleDir() {
    char buf[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(nullptr, buf, MAX_PATH);
    std::string p(buf, n);
    return p.substr(0, p.rfind('\\') + 1);
}

namespace {
// This test program's own temporary folder: the UI test programs run side by side and
// each writes (and deletes) files of the same names there, the data folder's logo.png
// among them.
std::unique_ptr<apptest::TempFolder> g_tempFolder;
}  // namespace

std::wstring TempPath(const wchar_t* name) {
    if (!g_tempFolder) g_tempFolder.reset(new apptest::TempFolder(L"ui"));
    return g_tempFolder->Path() + name;
}

namespace {

// GDI+, Winsock, the skin folder beside the test program and a data folder of its own,
// for every test of the program.
class UiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_gdiplus.reset(new CGdiplusSession);
        WSADATA wsa;
        ::WSAStartup(MAKEWORD(2, 2), &wsa);
        theApp.m_strAppDir = ModuleDir();
        theApp.m_strSkinDir = theApp.m_strAppDir + "Skin\\";
        // TempPath creates the temporary folder but merely composes the name below it, so the data
        // folder itself still has to be created.
        theApp.m_strDataDir = TempPath(L"data\\");
        ::CreateDirectoryW(theApp.m_strDataDir.c_str(), nullptr);
        FillLanguage();
    }
    void TearDown() override {
        ::WSACleanup();
        m_gdiplus.reset();
        g_tempFolder.reset();
    }

private:
    std::unique_ptr<CGdiplusSession> m_gdiplus;
};

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

struct ScriptState {
    CDialog* dlg = nullptr;
    std::function<bool()> step;
    DWORD deadline = 0;
    UINT_PTR timer = 0;
    // Set while step runs. A step may pump messages, which can dispatch the timer again, and the
    // flag keeps such a tick from entering step a second time.
    bool inStep = false;
};
ScriptState g_script;

void Finish(INT_PTR result) {
    if (g_script.timer) ::KillTimer(nullptr, g_script.timer);
    g_script.timer = 0;
    if (g_script.dlg) g_script.dlg->EndDialog(result);
    g_script.dlg = nullptr;
}

void CALLBACK ScriptTick(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_script.dlg || g_script.inStep) return;
    // The signed difference survives the wrap of GetTickCount: with now 0xFFFFFFF0 and deadline
    // 0x10 it is -32, so time remains. The check happens between steps; a running step is not
    // interrupted.
    if (static_cast<LONG>(::GetTickCount() - g_script.deadline) > 0) {
        ADD_FAILURE() << "the test script did not finish in time";
        Finish(kScriptTimedOut);
        return;
    }
    g_script.inStep = true;
    bool done = g_script.step();
    g_script.inStep = false;
    if (done) Finish(kScriptDone);
}

}  // namespace

INT_PTR RunModalScript(CDialog& dlg, std::function<bool()> step, DWORD timeoutMs) {
    g_script.dlg = &dlg;
    g_script.step = std::move(step);
    g_script.deadline = ::GetTickCount() + timeoutMs;
    CDialog::SetModalShownHook([&dlg](CDialog* d) {
        // Other dialogs shown during the run also reach this hook, so the comparison ties the
        // timer to dlg. With no window, SetTimer picks the id itself, and KillTimer needs that
        // returned value.
        if (d == &dlg && !g_script.timer) g_script.timer = ::SetTimer(nullptr, 0, 20, ScriptTick);
    });
    INT_PTR r = dlg.DoModal();
    CDialog::SetModalShownHook(nullptr);
    // The dialog may close without Finish, leaving the timer running. Resetting g_script then also
    // drops the step and whatever it captured.
    if (g_script.timer) ::KillTimer(nullptr, g_script.timer);
    g_script = ScriptState();
    return r;
}

bool WriteSolidPng(const std::wstring& path, int w, int h, BYTE r, BYTE g, BYTE b, BYTE a) {
    Gdiplus::Bitmap bmp(w, h, PixelFormat32bppARGB);
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData data;
    if (bmp.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return false;
    for (int y = 0; y < h; ++y) {
        // Stride is the distance between rows in bytes, so each row start is computed from it and
        // not from w * 4.
        BYTE* p = static_cast<BYTE*>(data.Scan0) + y * data.Stride;
        for (int x = 0; x < w; ++x, p += 4) {
            // A 32bppARGB pixel lies in memory as blue, green, red, alpha.
            p[0] = b;
            p[1] = g;
            p[2] = r;
            p[3] = a;
        }
    }
    // The lock must end before saving, since the written pixels belong to the bitmap again from
    // here on.
    bmp.UnlockBits(&data);
    return testsupport::SavePng(bmp, path);
}

// A file that cannot be opened gives the same empty string as an empty file. A 5000-byte file
// arrives as 4096 and 904 bytes, then a read of 0 ends the loop; a failing read ends it too,
// keeping what was read so far.
std::string ReadBinaryFile(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    std::string out;
    char buf[4096];
    DWORD got = 0;
    while (::ReadFile(h, buf, sizeof(buf), &got, nullptr) && got) out.append(buf, got);
    ::CloseHandle(h);
    return out;
}

}  // namespace uitest
