// Large-site benchmark, run under Wine on a 1920x1080 screen: the main window against the
// simulated installation of 200 groups, 400 transmitters (all online, streaming 352x288 at
// 25 frames a second) and 60 walls, whose node drops the link at the first device
// request. It measures
//   - the start to the device descriptions taken, the scenes asked for and the location
//     tiles shown, and the longest time the window did not answer meanwhile;
//   - the start to every preview started and receiving;
//   - this process's memory (working set) and threads once all 400 previews run, again
//     with a group view open, and again after the source list was paged through.
// Usage: scripts/wine-run.sh build/<dir>/bin/ui_big_install_bench.exe [width height fps]
// (as root, on a display; it starts the simulated installation itself, on 127.0.6.1 and
// 127.0.7.1 onwards).
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
#include "DataOP/Messages.h"
#include "app/Helpers.h"
#include "app/PexoraApp.h"
#include "framework/Image.h"
#include "tests/support/InProcessClient.h"
#include "tests/support/SimProcess.h"
#include "tools/bench/BenchClock.h"
#include "ui/PexoraDlg.h"
#include "ui/TVWallDlg.h"
#include "ui/WndStatic.h"
#include <cstdio>
#include <atomic>
#include <functional>
#include <thread>
#include <string>

namespace {

const char kNode[] = "127.0.6.1";
const size_t kGroups = 200, kTransmitters = 400;
int g_width = 352, g_height = 288, g_fps = 25;
int g_failures = 0;

double Ms() { return 1000.0 * BenchSeconds(); }

struct Usage {
    double workingSetMb, peakMb;
    int threads;
};

Usage Measure() {
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof(pmc);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &pmc, sizeof(pmc));
    int threads = 0;
    HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 te = {};
    te.dwSize = sizeof(te);
    for (BOOL ok = ::Thread32First(snap, &te); ok; ok = ::Thread32Next(snap, &te))
        if (te.th32OwnerProcessID == ::GetCurrentProcessId()) ++threads;
    ::CloseHandle(snap);
    return { pmc.WorkingSetSize / 1048576.0, pmc.PeakWorkingSetSize / 1048576.0, threads };
}

CPexoraDlg* g_dlg = nullptr;

void PrintUsage(const char* when, const Usage& u) {
    int drawing = 0, waiting = 0;
    if (g_dlg) {
        for (CWndStatic* t : g_dlg->m_sourceList.m_tiles) {
            drawing += t->m_player.GetDrawingRendererCount();
            waiting += t->m_player.IsParked();
        }
    }
    printf("  %-52s  working set %6.0f MB (peak %6.0f MB)  threads %4d  windows drawn %3d  streams waiting %3d\n", when,
           u.workingSetMb, u.peakMb, u.threads, drawing, waiting);
    fflush(stdout);
}

// Pumps one message at a time, so that the condition is looked at between any two.
bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (!pred()) {
        if (::GetTickCount() - start > timeoutMs) return false;
        MSG msg;
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        } else {
            ::Sleep(1);
        }
    }
    return true;
}

// How long the window takes to answer: another thread sends it a message every 50 ms and
// keeps the longest wait for the answer.
class CPing {
public:
    explicit CPing(HWND hwnd) : m_hwnd(hwnd), m_thread([this] { Run(); }) {}
    ~CPing() {
        m_stop = true;
        m_thread.join();
    }
    DWORD Longest() const { return m_longest; }
    void Reset() { m_longest = 0; }

private:
    void Run() {
        while (!m_stop) {
            const DWORD t0 = ::GetTickCount();
            DWORD_PTR r = 0;
            ::SendMessageTimeoutW(m_hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &r);
            const DWORD took = ::GetTickCount() - t0;
            if (took > m_longest) m_longest = took;
            ::Sleep(50);
        }
    }
    HWND m_hwnd;
    std::atomic<bool> m_stop{ false };
    std::atomic<DWORD> m_longest{ 0 };
    std::thread m_thread;
};

size_t Receiving(CPexoraDlg& dlg) {
    size_t n = 0;
    for (CWndStatic* t : dlg.m_sourceList.m_tiles) n += t->m_player.m_bFrameReceived.load() ? 1 : 0;
    return n;
}

std::wstring WriteScenario() {
    char picture[160];
    snprintf(picture, sizeof(picture), R"({ "width": %d, "height": %d, "fps": %d, "cycleFrames": 10, "quality": 6 })", g_width,
             g_height, g_fps);
    return simtest::TempScenario(simtest::LargeSiteScenario(kNode, "127.0.7.1", picture), L"bib");
}

void Script(CPexoraDlg& dlg, simtest::CSimProcess& sim, double start) {
    CPing ping(dlg.m_hWnd);
    double devices = 0, scenes = 0, locations = 0;
    const bool up = PumpUntil(
        [&] {
            const double now = Ms() - start;
            if (!devices && dlg.m_sourceList.m_tiles.size() == kTransmitters) devices = now;
            if (!scenes && sim.CountLines("*config get scenejsonstring")) scenes = now;
            if (!locations && dlg.m_displayPanel.m_nMode == 1 && dlg.m_displayPanel.m_tiles.size() == kGroups) locations = now;
            return devices && scenes && locations;
        },
        120000);
    printf("\nLarge-site benchmark (%zu groups, %zu transmitters streaming %dx%d at %d fps, 60 walls; the node drops the "
           "first device request)\n",
           kGroups, kTransmitters, g_width, g_height, g_fps);
    printf("  %-52s  %8.0f ms\n", "start to device descriptions taken (400 source tiles)", devices);
    printf("  %-52s  %8.0f ms\n", "start to scenes asked for", scenes);
    printf("  %-52s  %8.0f ms\n", "start to location tiles shown (200)", locations);
    if (!up) {
        printf("  the views did not come up within 120 s\n");
        ++g_failures;
        return;
    }
    const bool all = PumpUntil([&] { return Receiving(dlg) == kTransmitters; }, 180000);
    printf("  %-52s  %8.0f ms  (%zu of %zu)\n", "start to every preview receiving", Ms() - start, Receiving(dlg),
           kTransmitters);
    printf("  %-52s  %8lu ms\n", "longest wait for the window to answer, until then",
           static_cast<unsigned long>(ping.Longest()));
    if (!all) ++g_failures;
    PumpUntil([] { return false; }, 10000);   // the streams of the tiles nobody sees wait
    PrintUsage("400 previews, location view, 10 s later", Measure());

    // A group with a wall: its cells take copies of their sources' previews.
    dlg.m_displayPanel.m_strGroupName = L"G0";
    dlg.m_displayPanel.m_nMode = 4;
    dlg.SendMessage(WM_SWITCH_DISPLAY_VIEW, 0, 0);
    PumpUntil([] { return false; }, 8000);
    PrintUsage("group view of G0 (a 2x2 wall), 8 s later", Measure());

    // Every page of the source list shown once: each page's previews draw, then wait again.
    ping.Reset();
    const int pages = static_cast<int>((kTransmitters + 6) / 7);
    for (int i = 1; i < pages; ++i) {
        dlg.m_sourceList.PageRight(1);
        PumpUntil([] { return false; }, 400);
    }
    PumpUntil([] { return false; }, 8000);
    PrintUsage("after paging through the source list, 8 s later", Measure());
    printf("  %-52s  %8lu ms\n", "longest wait for the window to answer while paging",
           static_cast<unsigned long>(ping.Longest()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3) {
        g_width = atoi(argv[1]);
        g_height = atoi(argv[2]);
        g_fps = atoi(argv[3]);
    }
    CGdiplusSession gdiplus;
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    inprocess::UseAppFolders(L"halvane-big-install-bench");
    inprocess::Configure(kNode, true);

    const std::wstring scenario = WriteScenario();
    simtest::CSimProcess sim;
    if (!inprocess::StartNode(sim, scenario, kNode)) return 1;
    PrintUsage("before the main window", Measure());

    CPexoraDlg dlg;
    g_dlg = &dlg;
    const double start = Ms();   // the window connects as it opens
    inprocess::RunMainWindow(dlg, 10, [&] { Script(dlg, sim, start); });
    sim.Stop();
    ::DeleteFileW(scenario.c_str());
    ::WSACleanup();
    return g_failures ? 1 : 0;
}
