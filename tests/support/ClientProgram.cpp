/*
 * Runs the client as a separate process and judges it from outside, through its windows, the
 * pixels it draws and the lines the simulated node records. A test writes the configuration and
 * scenario first, because the program reads its configuration at start. Finding the main window
 * then leads to its panel, and from there to the tiles. Window lookups poll until a deadline and
 * hand back null when it passes, so callers test the handle before using it.
 */
#include "tests/support/ClientProgram.h"
#include "tests/support/StartProcess.h"
#include <json/json.h>
#include "tests/support/MouseInput.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Wait.h"
#include <map>

namespace clienttest {

using testsupport::ScreenRect;
using testsupport::WaitFor;

std::wstring ConfigPath() { return apptest::DataDir() + L"Pexora.xml"; }

std::string ReadConfig() { return apptest::ReadBytes(ConfigPath()); }

bool WriteConfig(const std::string& nodeAddress, const std::string& more) {
    ::CreateDirectoryW(apptest::DataDir().c_str(), nullptr);
    // Both arguments go into the XML unescaped, so they must already be valid there: `nodeAddress`
    // as element text, `more` as whole elements.
    return apptest::WriteBytes(ConfigPath(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Local><IP>" + nodeAddress +
                                                 "</IP><Language>1</Language>" + more + "</Local>\n");
}

std::wstring SampleScenario(const std::string& address, int firstTransmitter, bool streams, const std::string& subnet) {
    Json::Value root;
    Json::Reader().parse(apptest::ReadBytes(simtest::ExeDir() + L"sample-scenario.json"), root);
    root["node"]["address"] = address;
    root["node"]["port"] = 23;
    root["logo"]["address"] = address;
    // The devices name each transmitter's address for the client; the transmitter list says
    // where the stream listens: both move together, in the list's order.
    std::map<std::string, std::string> moved;
    for (Json::Value& t : root["transmitters"]) {
        const std::string to = subnet + std::to_string(firstTransmitter + static_cast<int>(moved.size()));
        moved[t["address"].asString()] = to;
        t["address"] = to;
    }
    const std::string sample = "127.0.0.";
    for (Json::Value& d : root["devices"]) {
        const std::string ip = d.get("ip", "").asString();
        if (d.get("deviceType", "").asString() == "Transmitter" && moved.count(ip))
            d["ip"] = moved[ip];
        else if (ip.compare(0, sample.size(), sample) == 0)
            d["ip"] = subnet + ip.substr(sample.size());
    }
    // The list is emptied only now because the loops above need it for the address map; the
    // devices keep their moved addresses even when nothing streams.
    if (!streams) root["transmitters"] = Json::Value(Json::arrayValue);
    return simtest::TempScenario(Json::StyledWriter().write(root), L"e2e");
}

bool CannotListen(simtest::CSimProcess& sim) { return sim.ListenFailure().find("cannot listen") != std::string::npos; }

std::vector<std::string> Received(simtest::CSimProcess& sim) {
    std::vector<std::string> out;
    for (const std::string& l : sim.Lines()) {
        if (l.compare(0, 3, "rx ") != 0) continue;
        // Keeps what follows the first space after the '#', so "rx #1 matrix get" yields "matrix
        // get". Without a '#', npos + 1 wraps to 0 and the whole line is kept.
        std::string line = l.substr(l.find(' ', l.find('#')) + 1);
        // The node's record spells the line end as visible characters, a backslash and a letter,
        // hence the doubled backslashes here and in the lines passed to CountReceived.
        if (line != "config get version\\r\\n") out.push_back(line);
    }
    return out;
}

bool ReportsAnswered(simtest::CSimProcess& sim) {
    size_t replies = 0;
    for (const std::string& l : sim.Lines())
        replies += l.compare(0, 3, "tx ") == 0 && l.find(" matrix information:") != std::string::npos;
    // Also true when nothing was asked yet, as zero equals zero; a caller that needs a report must
    // first see the request arrive.
    return replies == CountReceived(sim, "matrix get\\r\\n");
}

size_t CountReceived(simtest::CSimProcess& sim, const std::string& line) {
    size_t n = 0;
    for (const std::string& l : Received(sim)) n += l == line;
    return n;
}

std::wstring TextOf(HWND w) {
    // Zeroed so that a window that hangs or exceeds the two seconds yields an empty string; the
    // 511 passed below leaves room for the terminator.
    wchar_t buf[512] = { 0 };
    DWORD_PTR got = 0;
    ::SendMessageTimeoutW(w, WM_GETTEXT, 511, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 2000, &got);
    return buf;
}

std::vector<HWND> VisibleChildren(HWND w) {
    std::vector<HWND> out;
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::IsWindowVisible(c)) out.push_back(c);
    return out;
}

HWND FindPanel(HWND main) {
    for (HWND c : VisibleChildren(main)) {
        RECT r = ScreenRect(c);
        // All four edges must match exactly, so a main window that is moved or scaled gives null.
        if (r.left == 165 && r.top == 70 && r.right == 1755 && r.bottom == 745) return c;
    }
    return nullptr;
}

// The window find() gives once it shows this many children; null after timeoutMs.
static HWND WaitForChildren(const std::function<HWND()>& find, size_t children, DWORD timeoutMs) {
    HWND found = nullptr;
    const bool shown = WaitFor([&] {
        // Looked up afresh at each poll, since the program may replace the window while it changes
        // views. The count must be exact: more children than asked for also keeps the wait going.
        found = find();
        return found && VisibleChildren(found).size() == children;
    }, timeoutMs);
    // After a timeout `found` may still hold a window with the wrong number of children, so it is
    // not returned.
    return shown ? found : nullptr;
}

HWND WaitForLocations(HWND main, size_t tiles, DWORD timeoutMs) {
    return WaitForChildren([&] { return FindPanel(main); }, tiles, timeoutMs);
}

HWND FirstLocation(HWND panel) {
    HWND first = nullptr;
    RECT f = { 0, 0, 0, 0 };
    for (HWND l : VisibleChildren(panel)) {
        RECT r = ScreenRect(l);
        // Orders by left edge, then by top: of tiles at (200,300), (200,100) and (400,50), the one
        // at (200,100) wins.
        if (!first || r.left < f.left || (r.left == f.left && r.top < f.top)) {
            first = l;
            f = r;
        }
    }
    return first;
}

HWND FindWall(HWND panel) {
    HWND wall = nullptr;
    for (HWND c : VisibleChildren(panel)) {
        RECT r = ScreenRect(c);
        if (!wall || r.right - r.left > ScreenRect(wall).right - ScreenRect(wall).left) wall = c;
    }
    return wall;
}

HWND WaitForWall(HWND panel, size_t previews, DWORD timeoutMs) {
    return WaitForChildren([&] { return FindWall(panel); }, previews, timeoutMs);
}

RECT SourceTile(int index) {
    // Tiles are 192 wide with a gap of 30, giving the step of 222. Index 2 starts at 165 + 30 +
    // 444 = 639 and ends at 831.
    const int left = 165 + 30 + index * 222;
    return RECT{ left, 775, left + 192, 775 + 108 };
}

int PicturePixels(const testsupport::ScreenGrab& grab, const testsupport::Rgb& colour, int step) {
    return grab.CountNear(colour, 27, step);
}

bool SourceTilesShow(const std::vector<std::pair<int, testsupport::Rgb>>& tiles, int step, int least) {
    // Each tile gets its own fresh grab, and a count of exactly `least` still fails.
    for (const auto& t : tiles)
        if (PicturePixels(testsupport::ScreenGrab(SourceTile(t.first)), t.second, step) <= least) return false;
    return true;
}

bool CClientProgram::Start() {
    std::wstring exe = simtest::ExeDir() + L"Halvane.exe";
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si = { sizeof(si) };
    return testsupport::StartProcess(exe, cmd, FALSE, 0, &si, &m_pi);
}

bool CClientProgram::Running() const {
    return m_pi.hProcess && ::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT;
}

HWND CClientProgram::Find(const wchar_t* title, DWORD timeoutMs, int childId) {
    HWND found = nullptr;
    WaitFor([&] {
        // Passing the previous hit back in continues the search behind it, so a window of another
        // process with the same title is passed over rather than ending the search.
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

HWND CClientProgram::Find(const std::function<bool(HWND)>& test, DWORD timeoutMs) {
    // EnumWindows takes a plain function pointer, so its lambda cannot capture; the state travels
    // through the LPARAM instead. The enumeration finishes before the call returns, which keeps
    // this local valid throughout.
    struct Search {
        DWORD pid;
        const std::function<bool(HWND)>* test;
        HWND found;
    } search = { m_pi.dwProcessId, &test, nullptr };
    WaitFor([&] {
        ::EnumWindows(
            [](HWND w, LPARAM p) -> BOOL {
                Search* s = reinterpret_cast<Search*>(p);
                DWORD pid = 0;
                ::GetWindowThreadProcessId(w, &pid);
                // TRUE moves on to the next window; FALSE below stops at the first match.
                if (pid != s->pid || !::IsWindowVisible(w) || !(*s->test)(w)) return TRUE;
                s->found = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    }, timeoutMs);
    return search.found;
}

std::string CClientProgram::Windows() const {
    struct Scan {
        DWORD pid;
        std::string note;
    } scan = { m_pi.dwProcessId, Running() ? "running;" : "not running;" };
    ::EnumWindows([](HWND w, LPARAM p) -> BOOL {
        Scan* s = reinterpret_cast<Scan*>(p);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid != s->pid) return TRUE;
        char title[128] = { 0 };
        ::GetWindowTextA(w, title, sizeof(title));
        s->note += std::string(" '") + title + "'" + (::IsWindowVisible(w) ? " visible" : " hidden");
        return TRUE;
    }, reinterpret_cast<LPARAM>(&scan));
    return scan.note;
}

DWORD CClientProgram::Close() {
    // Lets the destructor run after an explicit Close: the stored exit code is returned again, or
    // 0 if the program was never started.
    if (!m_pi.hProcess) return m_code;
    // Posted rather than sent, so a busy program cannot block the test here. If no main window is
    // found, the wait below still gives the process its 20 seconds.
    if (HWND main = Find(L"Pexora", 0)) ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (::WaitForSingleObject(m_pi.hProcess, 20000) != WAIT_OBJECT_0) ::TerminateProcess(m_pi.hProcess, 99);
    ::GetExitCodeProcess(m_pi.hProcess, &m_code);
    ::CloseHandle(m_pi.hThread);
    ::CloseHandle(m_pi.hProcess);
    // Clearing the handles makes Running() false and turns a further Close into a plain return of
    // the code.
    m_pi = {};
    return m_code;
}

bool ClickUntilGone(HWND window, HWND button) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!testsupport::ClickCentre(button)) return false;
        // Hidden counts as gone, as a dialog may be kept for reuse. Three attempts of four seconds
        // bound the wait at about twelve seconds plus the clicks.
        if (WaitFor([&] { return !::IsWindow(window) || !::IsWindowVisible(window); }, 4000)) return true;
    }
    return false;
}

bool Answer(CClientProgram& program, const wchar_t* caption, const std::wstring& text, int button) {
    HWND box = program.Find(caption, 15000);
    if (!box) return false;
    bool shown = false;
    for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) shown |= TextOf(c) == text;
    HWND b = ::GetDlgItem(box, button);
    // With the wrong text nothing is clicked, so the box stays open and the call fails.
    return shown && b && ClickUntilGone(box, b);
}

bool CProgramRun::ShowsMain(DWORD timeoutMs) {
    main = program.Find(L"Pexora", timeoutMs);
    return main != nullptr;
}

bool CProgramRun::ShowsLocations(size_t tiles, DWORD timeoutMs) {
    // ShowsMain has to succeed first, since the panel is searched among the children of `main`.
    if (!main) return false;
    panel = WaitForLocations(main, tiles, timeoutMs);
    return panel != nullptr;
}

}  // namespace clienttest
