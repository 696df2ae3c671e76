// The real program against the simulated installation: Halvane.exe and SimInstall.exe
// from the build folder, a configuration naming the node's address in this test's own
// Documents folder, and what an operator would see on the screen.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <json/json.h>
#include "framework/Image.h"
#include "tests/DataOP/SimProcess.h"
#include <cstdio>
#include <memory>
#include <string>

namespace {

const char kNodeAddress[] = "127.0.0.81";
const char kNoNodeAddress[] = "127.0.0.82";

std::wstring DataDir() {
    wchar_t docs[MAX_PATH] = { 0 };
    ::SHGetSpecialFolderPathW(nullptr, docs, CSIDL_PERSONAL, FALSE);
    return std::wstring(docs) + L"\\Pexora\\";
}

std::string ReadText(const std::wstring& path) {
    std::string text;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
    fclose(f);
    return text;
}

void WriteText(const std::wstring& path, const std::string& text) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(f);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// The node's address in the configuration the program reads at start.
void ConfigureNode(const char* address) {
    std::wstring dir = DataDir();
    ::CreateDirectoryW(dir.c_str(), nullptr);
    WriteText(dir + L"Pexora.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Local><IP>") + address +
                                       "</IP><Language>1</Language></Local>\n");
}

// The sample installation without its transmitters' streams (their addresses are other
// tests'), its node and logo on this test's own address.
std::wstring Scenario() {
    Json::Value root;
    Json::Reader().parse(ReadText(simtest::ExeDir() + L"sample-scenario.json"), root);
    root["node"]["address"] = kNodeAddress;
    root["node"]["port"] = 23;
    root["transmitters"] = Json::Value(Json::arrayValue);
    root["logo"]["address"] = kNodeAddress;
    wchar_t dir[MAX_PATH], file[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    ::GetTempFileNameW(dir, L"e2e", 0, file);
    WriteText(file, Json::StyledWriter().write(root));
    return file;
}

std::wstring Widen(const char* s) { return std::wstring(s, s + strlen(s)); }

class CProgram {
public:
    ~CProgram() { Close(); }
    bool Start() {
        std::wstring exe = simtest::ExeDir() + L"Halvane.exe";
        std::wstring cmd = L"\"" + exe + L"\"";
        STARTUPINFOW si = { sizeof(si) };
        if (!::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_pi))
            return false;
        return true;
    }
    DWORD Pid() const { return m_pi.dwProcessId; }
    // A visible top-level window of the program with this title.
    HWND Find(const wchar_t* title, DWORD timeoutMs) {
        DWORD start = ::GetTickCount();
        do {
            HWND w = nullptr;
            while ((w = ::FindWindowExW(nullptr, w, nullptr, title)) != nullptr) {
                DWORD pid = 0;
                ::GetWindowThreadProcessId(w, &pid);
                if (pid == Pid() && ::IsWindowVisible(w)) return w;
            }
            ::Sleep(100);
        } while (::GetTickCount() - start < timeoutMs);
        return nullptr;
    }
    // Ends the program as an operator does through the system menu; its exit code.
    DWORD Close() {
        if (!m_pi.hProcess) return m_code;
        if (HWND main = Find(L"Pexora", 0)) ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (::WaitForSingleObject(m_pi.hProcess, 20000) != WAIT_OBJECT_0) ::TerminateProcess(m_pi.hProcess, 99);
        ::GetExitCodeProcess(m_pi.hProcess, &m_code);
        ::CloseHandle(m_pi.hThread);
        ::CloseHandle(m_pi.hProcess);
        m_pi = {};
        return m_code;
    }

private:
    PROCESS_INFORMATION m_pi = {};
    DWORD m_code = 0;
};

// Pixels of the screen in r.
struct ScreenGrab {
    std::vector<COLORREF> px;
    RECT r;
    explicit ScreenGrab(RECT rect) : r(rect) {
        HDC screen = ::GetDC(nullptr);
        for (int y = r.top; y < r.bottom; y += 2)
            for (int x = r.left; x < r.right; x += 2) px.push_back(::GetPixel(screen, x, y));
        ::ReleaseDC(nullptr, screen);
    }
    int Count(bool (*pred)(COLORREF)) const {
        int n = 0;
        for (COLORREF c : px) n += pred(c);
        return n;
    }
};
bool IsRed(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 70 && GetBValue(c) < 70; }
bool IsDarkText(COLORREF c) { return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90; }

const RECT kStatusText = { 400, 20, 1505, 56 };

bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs) {
    DWORD start = ::GetTickCount();
    while (!pred()) {
        if (::GetTickCount() - start > timeoutMs) return false;
        ::Sleep(100);
    }
    return true;
}

std::wstring TextOf(HWND w) {
    wchar_t buf[256] = { 0 };
    ::GetWindowTextW(w, buf, 255);
    return buf;
}

}  // namespace

// Connected: the node is asked for the device descriptions with exactly one line, the
// node's logo lands in the data folder and on the LOGO button, and after the node went
// away and came back the program is connected again without anyone's help.
TEST(EndToEnd, ConnectsFetchesLogoAndReconnectsAfterNodeRestart) {
    CGdiplusSession gdiplus;
    ConfigureNode(kNodeAddress);
    ::DeleteFileW((DataDir() + L"logo.png").c_str());
    const std::wstring scenario = Scenario();
    auto sim = std::make_unique<simtest::CSimProcess>();
    if (!sim->Start(scenario, L"--address " + Widen(kNodeAddress) + L" --port 23")) {
        for (const std::string& l : sim->Lines())
            if (l.find("cannot listen") != std::string::npos)
                GTEST_SKIP() << "the node's fixed port 23 needs root: " << l;
        FAIL() << "the simulated installation did not start";
    }

    CProgram program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(sim->WaitLine("*rx ", 20000)) << "the program never spoke to the node";
    // The simulated node serves its logo only at "/customization/logoforwindows.png" (any
    // other path is 404), so a stored logo is one fetched from there.
    ASSERT_TRUE(WaitFor([&] { return ::GetFileAttributesW((DataDir() + L"logo.png").c_str()) != INVALID_FILE_ATTRIBUTES; },
                        10000))
        << "no logo stored";
    ::Sleep(1500);   // the logo reaches its button; the heartbeat is 10 s away
    std::vector<std::string> received;
    for (const std::string& l : sim->Lines())
        if (l.compare(0, 3, "rx ") == 0) received.push_back(l.substr(l.find('#')));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].substr(received[0].find(' ') + 1), "config get devicejsonstring\\r\\n");

    // What the operator sees: the status line in dark text, and the node's logo on the
    // LOGO button at (150, -5).
    ScreenGrab status(kStatusText);
    EXPECT_GT(status.Count(IsDarkText), 20);
    EXPECT_EQ(status.Count(IsRed), 0);
    auto logo = LoadGdiplusBitmap((DataDir() + L"logo.png").c_str());
    ASSERT_TRUE(logo);
    int cx = static_cast<int>(logo->GetWidth()) / 2, cy = static_cast<int>(logo->GetHeight()) / 2;
    Gdiplus::Color want;
    logo->GetPixel(cx, cy, &want);
    HDC screen = ::GetDC(nullptr);
    COLORREF got = ::GetPixel(screen, 150 + cx, -5 + cy);
    ::ReleaseDC(nullptr, screen);
    if (want.GetA() == 255) {
        EXPECT_NEAR(GetRValue(got), want.GetR(), 8);
        EXPECT_NEAR(GetGValue(got), want.GetG(), 8);
        EXPECT_NEAR(GetBValue(got), want.GetB(), 8);
    }

    // The node goes away and comes back: the program reconnects by itself.
    sim->Stop();
    ::Sleep(1500);
    // The old node's port may take a moment to be free again (a node that had to be
    // terminated), so the new one gets a few tries.
    bool restarted = false;
    for (int attempt = 0; attempt < 8 && !restarted; ++attempt) {
        sim = std::make_unique<simtest::CSimProcess>();
        restarted = sim->Start(scenario, L"--address " + Widen(kNodeAddress) + L" --port 23");
        if (!restarted) ::Sleep(1000);
    }
    ASSERT_TRUE(restarted);
    EXPECT_TRUE(sim->WaitLine("*open ", 15000)) << "no reconnection";
    EXPECT_EQ(program.Close(), 0u);
}

// No node: the status line turns red and the warning offers its two ways out; choosing
// the settings leaves the program running, and it ends normally afterwards.
TEST(EndToEnd, NoNodeShowsRedStatusAndWarning) {
    ConfigureNode(kNoNodeAddress);
    CProgram program;
    ASSERT_TRUE(program.Start());
    HWND warning = program.Find(L"Warning", 20000);
    ASSERT_TRUE(warning) << "no warning dialog";
    EXPECT_EQ(TextOf(::GetDlgItem(warning, 1012)), L"Reconnect");
    EXPECT_EQ(TextOf(::GetDlgItem(warning, 1013)), L"Change Settings");
    ::Sleep(300);
    EXPECT_GT(ScreenGrab(kStatusText).Count(IsRed), 20) << "the failure text is red";

    ::PostMessageW(warning, WM_COMMAND, MAKEWPARAM(1013, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(warning, 1013)));
    HWND settings = program.Find(L"Settings", 10000);   // its caption is the language text UI_SETTING
    ASSERT_TRUE(settings) << "the settings dialog did not open";
    ::PostMessageW(settings, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(settings); }, 5000));
    EXPECT_EQ(program.Close(), 0u);
}
