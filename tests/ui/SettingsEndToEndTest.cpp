// The settings in the real program: Halvane.exe with no node at its configured address,
// the simulated installation on another address, and an operator's real mouse and
// keyboard on a display of this test's own.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <json/json.h>
#include "tests/DataOP/SimProcess.h"
#include "tests/support/MouseInput.h"
#include <cstdio>
#include <functional>
#include <string>

namespace {

const char kNoNodeAddress[] = "127.0.0.207";
const char kNodeAddress[] = "127.0.0.208";
const char kPassword[] = "e2e-Secret";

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

bool WriteText(const std::wstring& path, const std::string& text) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return true;
}

// The sample installation's node and logo on this test's address, without transmitters
// (their addresses belong to other tests).
std::wstring Scenario() {
    Json::Value root;
    Json::Reader().parse(ReadText(simtest::ExeDir() + L"sample-scenario.json"), root);
    root["node"]["address"] = kNodeAddress;
    root["node"]["port"] = 23;
    root["transmitters"] = Json::Value(Json::arrayValue);
    root["logo"]["address"] = kNodeAddress;
    wchar_t dir[MAX_PATH], file[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    ::GetTempFileNameW(dir, L"set", 0, file);
    WriteText(file, Json::StyledWriter().write(root));
    return file;
}

bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs) {
    DWORD start = ::GetTickCount();
    while (!pred()) {
        if (::GetTickCount() - start > timeoutMs) return false;
        ::Sleep(100);
    }
    return true;
}

// The text of a window of the program: asked of the window itself, since for another
// process's control GetWindowText gives only the caption it was made with.
std::wstring TextOf(HWND w) {
    wchar_t buf[256] = { 0 };
    ::SendMessageW(w, WM_GETTEXT, 255, reinterpret_cast<LPARAM>(buf));
    return buf;
}

POINT Centre(HWND w) {
    RECT r;
    ::GetWindowRect(w, &r);
    return POINT{ (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
}

void Click(HWND w) {
    POINT p = Centre(w);
    testsupport::MouseClick(p.x, p.y);
}

void TypeText(const std::string& text) {
    for (char c : text) {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wScan = in[1].ki.wScan = static_cast<WORD>(c);
        in[0].ki.dwFlags = KEYEVENTF_UNICODE;
        in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        ::SendInput(2, in, sizeof(INPUT));
        ::Sleep(10);
    }
}

void Press(WORD vk, int times = 1) {
    for (int i = 0; i < times; ++i) {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[1].ki.wVk = vk;
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        ::SendInput(2, in, sizeof(INPUT));
        ::Sleep(10);
    }
}

class CProgram {
public:
    ~CProgram() { Close(); }
    bool Start() {
        std::wstring exe = simtest::ExeDir() + L"Halvane.exe";
        std::wstring cmd = L"\"" + exe + L"\"";
        STARTUPINFOW si = { sizeof(si) };
        return ::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_pi) != FALSE;
    }
    // A visible top-level window of the program that has this title (and, when childId is
    // given, a child of that id).
    HWND Find(const wchar_t* title, DWORD timeoutMs, int childId = 0) {
        HWND found = nullptr;
        WaitFor([&] {
            for (HWND w = nullptr; (w = ::FindWindowExW(nullptr, w, nullptr, title)) != nullptr;) {
                DWORD pid = 0;
                ::GetWindowThreadProcessId(w, &pid);
                if (pid == m_pi.dwProcessId && ::IsWindowVisible(w) && (!childId || ::GetDlgItem(w, childId))) {
                    found = w;
                    return true;
                }
            }
            return false;
        }, timeoutMs);
        return found;
    }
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

// The child dialog of the tab control that holds the control of that id.
HWND PageWith(HWND settings, int id) {
    HWND tab = ::GetDlgItem(settings, 1003);
    for (HWND page = ::GetWindow(tab, GW_CHILD); page; page = ::GetWindow(page, GW_HWNDNEXT))
        if (::GetDlgItem(page, id)) return page;
    return nullptr;
}

}  // namespace

// No node at the configured address: "Change Settings" in the warning (clicked) opens the
// settings. The advanced tab asks for the password: a wrong one is refused with its message
// and the connection tab comes back; the right one opens the page. On the connection page
// the operator types the address of a node that runs and clicks Connect: the settings
// close, the program connects there and the configuration keeps the new address.
TEST(SettingsEndToEnd, FromTheWarningToAnotherNode) {
    std::wstring dir = DataDir();
    ::CreateDirectoryW(dir.c_str(), nullptr);
    ASSERT_TRUE(WriteText(dir + L"Pexora.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Local><IP>") +
                                                   kNoNodeAddress + "</IP><Language>1</Language><Psw>" + kPassword +
                                                   "</Psw></Local>\n"));
    simtest::CSimProcess node;
    if (!node.Start(Scenario(), L"--address 127.0.0.208 --port 23")) {
        for (const std::string& l : node.Lines())
            if (l.find("cannot listen") != std::string::npos) GTEST_SKIP() << "the node's fixed port 23 needs root: " << l;
        FAIL() << "the simulated installation did not start";
    }

    CProgram program;
    ASSERT_TRUE(program.Start());
    HWND warning = program.Find(L"Warning", 30000);
    ASSERT_TRUE(warning) << "no connection warning";
    HWND change = ::GetDlgItem(warning, 1013);
    EXPECT_EQ(TextOf(change), L"Change Settings");
    ::Sleep(300);
    Click(change);
    HWND settings = program.Find(L"Settings", 10000, 1003);
    ASSERT_TRUE(settings) << "the settings did not open";
    HWND tab = ::GetDlgItem(settings, 1003);
    // The configuration named no block for its address, so one was added, with the
    // environment switch on: four tabs.
    EXPECT_EQ(::SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 4);

    RECT t;
    ::GetWindowRect(tab, &t);
    // The tabs sit at the tab control's top left, "Connection" first (about 100 pixels
    // wide), then "Advanced".
    auto clickTab = [&](int x) { testsupport::MouseClick(t.left + x, t.top + 14); };
    auto toAdvanced = [&] {
        clickTab(150);
        return program.Find(L"", 10000, 1048);
    };
    HWND ask = toAdvanced();
    ASSERT_TRUE(ask) << "no password question";
    TypeText("wrong");
    Press(VK_RETURN);
    HWND box = program.Find(L"Notice", 10000);
    ASSERT_TRUE(box) << "no message for the wrong password";
    EXPECT_EQ(TextOf(::GetDlgItem(box, 0xFFFF)), L"The password is wrong.");
    Press(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(box); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return ::SendMessageW(tab, TCM_GETCURSEL, 0, 0) == 0; }, 5000));
    EXPECT_TRUE(::IsWindowVisible(PageWith(settings, 1005))) << "the connection page is back";

    ask = toAdvanced();
    ASSERT_TRUE(ask) << "no password question the second time";
    TypeText(kPassword);
    Press(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return ::SendMessageW(tab, TCM_GETCURSEL, 0, 0) == 1; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(PageWith(settings, 1042)) != FALSE; }, 5000))
        << "the advanced page did not open";

    // Back to the connection page, a new address typed over the old one, Connect.
    clickTab(50);
    HWND conn = PageWith(settings, 1005);
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(conn) != FALSE; }, 5000));
    HWND edit = ::GetDlgItem(conn, 1005);
    Click(edit);
    Press(VK_END);
    Press(VK_BACK, 16);
    ASSERT_TRUE(WaitFor([&] { return TextOf(edit).empty(); }, 5000)) << "left: " << testing::PrintToString(TextOf(edit));
    TypeText(kNodeAddress);
    ASSERT_TRUE(WaitFor([&] { return TextOf(edit) == L"127.0.0.208"; }, 5000)) << "typed: " << testing::PrintToString(TextOf(edit));
    Click(::GetDlgItem(conn, 1006));
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(settings); }, 10000)) << "Connect did not close the settings";
    EXPECT_TRUE(node.WaitLine("*config get devicejsonstring", 20000)) << "the program did not connect to the new node";
    EXPECT_NE(ReadText(dir + L"Pexora.xml").find("<IP>127.0.0.208</IP>"), std::string::npos);
    EXPECT_EQ(program.Close(), 0u);
}
