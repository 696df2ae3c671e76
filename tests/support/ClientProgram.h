#pragma once
// What the end-to-end tests share: Halvane.exe from the build folder as a process of its
// own, found and closed through its windows as an operator would; the configuration it
// reads at start in the test's Documents folder; scenarios of the simulated installation;
// the lines the simulated node received; and reading the screen back.
#include <windows.h>
#include "tests/support/SimProcess.h"
#include <functional>
#include <string>
#include <vector>

namespace clienttest {

// Polls pred every 100 ms until it holds (true) or timeoutMs have passed (false); pred is
// asked once even with no time.
bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs);

// The program's configuration file in the data folder (Documents\Pexora\Pexora.xml).
std::wstring ConfigPath();
std::string ReadConfig();
// A configuration that names the node's address and the English texts, with `more`
// (further elements of the root, such as "<Psw>...</Psw>") after them; the data folder is
// made when missing.
bool WriteConfig(const std::string& nodeAddress, const std::string& more = std::string());

// The sample installation (sample-scenario.json beside the test) with its node and logo on
// the address, port 23, written to a temporary file; without its transmitters' streams
// unless asked (their addresses are shared by the tests that use them).
std::wstring SampleScenario(const std::string& address, bool withTransmitters = false);

// The arguments of SimInstall.exe for a node on port 23 of the address.
std::wstring NodeArguments(const std::string& address);
// Whether the simulated installation reported that it could not listen.
bool CannotListen(simtest::CSimProcess& sim);

// The command lines the node received, as it records them, without heartbeats.
std::vector<std::string> Received(simtest::CSimProcess& sim);
// How often the node received exactly this line.
size_t CountReceived(simtest::CSimProcess& sim, const std::string& line);

// The text of a window of the program, asked of the window itself: for another process's
// control GetWindowText gives only the caption it was made with.
std::wstring TextOf(HWND w);
RECT RectOf(HWND w);
POINT Centre(const RECT& r);
// The visible direct children of w, in z-order.
std::vector<HWND> VisibleChildren(HWND w);
// The main window's display panel: its visible child at the panel's place on 1920x1080.
HWND FindPanel(HWND main);
// The widest visible child of the display panel: the wall tile of a group view.
HWND FindWall(HWND panel);

// Real mouse clicks at the middle of a rectangle or window.
void ClickAt(const RECT& r);
void Click(HWND w);

class CClientProgram {
public:
    CClientProgram() = default;
    ~CClientProgram() { Close(); }
    CClientProgram(const CClientProgram&) = delete;
    CClientProgram& operator=(const CClientProgram&) = delete;

    bool Start();
    DWORD Pid() const { return m_pi.dwProcessId; }
    bool Running() const;
    // A visible top-level window of the program with this title (and, when childId is
    // given, a child of that id); null after timeoutMs.
    HWND Find(const wchar_t* title, DWORD timeoutMs, int childId = 0);
    // A visible top-level window of the program that passes the test.
    HWND Find(const std::function<bool(HWND)>& test, DWORD timeoutMs);
    // Ends the program as an operator does, through the main window's system menu
    // (terminated when it does not end within 20 s); its exit code.
    DWORD Close();

private:
    PROCESS_INFORMATION m_pi = {};
    DWORD m_code = 0;
};

// The program's message box with the caption "Notice" (the language file's), which must
// show this text, answered by clicking its button with the mouse; true once it is gone.
bool AnswerNotice(CClientProgram& program, const std::wstring& text, int button);

// Pixels of the screen in r, every step-th one in each direction, copied in one piece:
// one GetPixel per pixel is an X round trip each under Wine.
struct ScreenGrab {
    std::vector<COLORREF> px;
    RECT r;
    explicit ScreenGrab(RECT rect, int step = 2);
    int Count(bool (*pred)(COLORREF)) const;
};

// How many sampled pixels (every step-th in each direction) of the screen rectangle lie
// near the colour 0xRRGGBB.
int CountNear(const RECT& r, int rgb, int step = 2);

}  // namespace clienttest

// In a test body: starts the simulated installation with its node on port 23 of the
// address. When it cannot listen there (or on its transmitters' port 80) the test skips
// only where that may be refused, and fails otherwise (REQUIRE_PRIVILEGED_LISTEN of
// tests/ui/PrivilegedPort.h, which the test includes).
#define START_NODE(sim, scenario, address)                                                         \
    if (!(sim).Start((scenario), clienttest::NodeArguments(address))) {                           \
        ASSERT_TRUE(clienttest::CannotListen(sim)) << "the simulated installation did not start"; \
        REQUIRE_PRIVILEGED_LISTEN(false, "the simulated installation's fixed ports");              \
    }
