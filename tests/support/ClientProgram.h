#pragma once
// What the end-to-end tests share: Halvane.exe from the build folder as a process of its
// own, found and closed through its windows as an operator would; the configuration it
// reads at start in the test's Documents folder; scenarios of the simulated installation;
// the lines the simulated node received; and where the program's windows are. Waiting,
// input and reading the screen back are testsupport's.
#include <windows.h>
#include "tests/support/Screen.h"
#include "tests/support/SimProcess.h"
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace clienttest {

// The program's configuration file in the data folder (Documents\Pexora\Pexora.xml).
std::wstring ConfigPath();
std::string ReadConfig();
// A configuration that names the node's address and the English texts, with `more`
// (further elements of the root, such as "<Psw>...</Psw>") after them; the data folder is
// made when missing.
bool WriteConfig(const std::string& nodeAddress, const std::string& more = std::string());

// The sample installation (sample-scenario.json beside the test) with its node and logo on
// the address, port 23, written to a temporary file. Its transmitters are moved to
// addresses of the caller's own, <subnet><firstTransmitter> and the five after it (the
// sample's own ones are those of the run command's installation), and stream only when
// asked. Its devices' other addresses, all in 127.0.0., move into the subnet with them.
std::wstring SampleScenario(const std::string& address, int firstTransmitter, bool streams,
                            const std::string& subnet = "127.0.0.");

using simtest::NodeArguments;
// Whether the simulated installation reported that it could not listen.
bool CannotListen(simtest::CSimProcess& sim);

// Whether the node has answered every "matrix get" it received. The program lays the
// answers on its views as previews, which take the keyboard focus as they are made and with
// it a button's capture; a click on a button of a group view waits for this first, so that
// no report is on its way (only the program's handling of the last answer may still be).
bool ReportsAnswered(simtest::CSimProcess& sim);

// The command lines the node received, as it records them, without heartbeats.
std::vector<std::string> Received(simtest::CSimProcess& sim);
// How often the node received exactly this line.
size_t CountReceived(simtest::CSimProcess& sim, const std::string& line);

// The text of a window of the program, asked of the window itself: for another process's
// control GetWindowText gives only the caption it was made with.
std::wstring TextOf(HWND w);
// The visible direct children of w, in z-order.
std::vector<HWND> VisibleChildren(HWND w);
// The main window's display panel: its visible child at the panel's place on 1920x1080.
HWND FindPanel(HWND main);
// The display panel once it shows the location view with this many location tiles; null
// after timeoutMs.
HWND WaitForLocations(HWND main, size_t tiles, DWORD timeoutMs);
// The first location tile of the panel in the view's order: the leftmost column, its top.
HWND FirstLocation(HWND panel);
// The widest visible child of the display panel: the wall tile of a group view.
HWND FindWall(HWND panel);
// The wall tile once it shows this many previews; null after timeoutMs.
HWND WaitForWall(HWND panel, size_t previews, DWORD timeoutMs);
// The source tile at this place of the source list (0 first) on the 1920x1080 main window.
RECT SourceTile(int index);

// How many pixels of the grab (every step-th in each direction) show the picture of the
// simulated transmitter that streams this colour. The pictures reach the screen decoded
// and scaled, so a pixel of theirs lies within 27 of the colour in every channel.
int PicturePixels(const testsupport::ScreenGrab& grab, const testsupport::Rgb& colour, int step);
// Whether each of these source tiles (its place in the list, its transmitter's picture)
// shows the picture in more than `least` of the pixels read every step-th.
bool SourceTilesShow(const std::vector<std::pair<int, testsupport::Rgb>>& tiles, int step, int least);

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
    // The program's top-level windows, each with its title and whether it shows, after
    // whether the program still runs: what a test says when a window it waits for is not there.
    std::string Windows() const;
    // Ends the program as an operator does, through the main window's system menu
    // (terminated when it does not end within 20 s); its exit code.
    DWORD Close();

private:
    PROCESS_INFORMATION m_pi = {};
    DWORD m_code = 0;
};

// Clicks the button of a window the program has just shown until the window goes (a click
// that reaches a window Wine has only just shown may be lost; an operator clicks again).
bool ClickUntilGone(HWND window, HWND button);

// The program's message box of this caption (the language file's), which must show this
// text, answered by clicking its button with the mouse; true once it is gone.
bool Answer(CClientProgram& program, const wchar_t* caption, const std::wstring& text, int button);
inline bool AnswerNotice(CClientProgram& program, const std::wstring& text, int button) {
    return Answer(program, L"Notice", text, button);
}

// One run of the real program against the simulated installation, as every end-to-end
// program makes it (START_PROGRAM); the program ends before its node.
struct CProgramRun {
    simtest::CSimProcess sim;
    CClientProgram program;
    HWND main = nullptr;
    HWND panel = nullptr;

    // Whether the program's main window shows within the bound (then `main`).
    bool ShowsMain(DWORD timeoutMs = 20000);
    // Whether the main window's display panel shows the location view with this many tiles
    // within the bound (then `panel`).
    bool ShowsLocations(size_t tiles, DWORD timeoutMs = 20000);
};

}  // namespace clienttest

// In a test body: starts the simulated installation with its node on port 23 of the
// address. A listener of it that cannot bind (the node, a transmitter or the logo server)
// fails the test at once with the installation's own reason; it skips only where the
// privileged port may be refused (REQUIRE_PRIVILEGED_LISTEN of tests/ui/PrivilegedPort.h,
// which the test includes).
#define START_NODE(sim, scenario, address)                                                      \
    if (!(sim).Start((scenario), clienttest::NodeArguments(address))) {                        \
        ASSERT_TRUE(clienttest::CannotListen(sim))                                             \
            << "the simulated installation did not start: " << (sim).ListenFailure();          \
        REQUIRE_PRIVILEGED_LISTEN(false, "its ports (" + (sim).ListenFailure() + ")");         \
    }

// In a test body: the simulated installation of the scenario with its node on port 23 of
// the address (as START_NODE), then the program, which reads the configuration the test
// has written (WriteConfig).
#define START_PROGRAM(run, scenario, address)                                                   \
    START_NODE((run).sim, (scenario), (address));                                               \
    ASSERT_TRUE((run).program.Start()) << "Halvane.exe did not start"
