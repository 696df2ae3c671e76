// Views benchmark, run under Wine on a 1920x1080 screen: the main window against a
// simulated installation of 64 transmitters (16 of whose streams stall), 8 groups and 16
// walls (two layouts each) plus two single displays per group. It measures
//   - the scene reply to the painted location view (the handler and the paint of every
//     window), and the store's parse of that reply on its own;
//   - a location click to the painted group view: the tiles built and painted, and then
//     with the node's parameter and switching replies applied (previews on the cells);
//   - StopAllPreviews of the source list with its 64 tiles, against one stalled player's
//     own Stop;
//   - where the time between a click and the report applied goes: the click to the first
//     request on the wire and the switching report's arrival to the previews placed, both
//     against the simulated node's record of what it received and sent;
//   - drops of sources on wall cells with the real mouse, 0.6 s apart: the release to the
//     switch on the wire (at the node).
// The drops move the real pointer, so the benchmark wants an X display of its own.
// Usage: tests/support/own-display.sh build/<dir>/bin/ui_views_bench.exe [runs]
//   (or scripts/wine-run.sh ... on a display that nothing else uses)
#include <winsock2.h>
#include <windows.h>
#include "DataOP/Messages.h"
#include "app/Helpers.h"
#include "app/PexoraApp.h"
#include "framework/Image.h"
#include "model/JsonDataManager.h"
#include "tools/bench/BenchClock.h"
#include "preview/StreamPlayer.h"
#include "tests/support/InProcessClient.h"
#include "tests/support/MouseInput.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Wait.h"
#include "tests/ui/ViewsScenario.h"
#include "ui/PexoraDlg.h"
#include "ui/TVWallDlg.h"
#include "ui/WndStatic.h"
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using simtest::DayElapsed;
using simtest::DayMs;
using testsupport::PumpUntil;

const char kNode[] = "127.0.1.250";
// These make 64 transmitters and 16 walls. kStalled has to divide the number of transmitters,
// since the quotient becomes the step between stalled ones.
const int kGroups = 8, kTxPerGroup = 8, kWallsPerGroup = 2, kStalled = 16;

double Ms() { return 1000.0 * BenchSeconds(); }

// Indexes count from 0 but names and addresses from 1, so index 0 is TX-1 at 127.0.1.1. The two
// must agree, as the scenario pairs them by index.
std::string TxName(int i) { return "TX-" + std::to_string(i + 1); }
std::string TxAddress(int i) { return "127.0.1." + std::to_string(i + 1); }
std::string Group(int g) { return "Group " + std::to_string(g + 1); }

// Describes the simulated site in memory; main writes it to a file for the simulator. Receiver
// numbers run on across groups, ten per group, so the 8 groups hold 80.
viewtest::CInstallation Installation() {
    viewtest::CInstallation in;
    for (int g = 0; g < kGroups; ++g) in.GroupSequence(Group(g), g + 1);
    const char* colours[] = { "#2BB3A6", "#3B7DD8", "#D8A03B", "#C0504D", "#8064A2", "#4F9A3A", "#B0B040", "#606060" };
    for (int i = 0; i < kGroups * kTxPerGroup; ++i)
        in.Tx(TxName(i), "Source " + std::to_string(i + 1), TxAddress(i), true, Group(i / kTxPerGroup), i + 1, colours[i % 8]);
    // Every fourth transmitter's stream goes quiet after a few frames and stays so.
    Json::Value& streams = in.Transmitters();
    // The step is 64 / 16 = 4, so indexes 0, 4, 8 up to 60 stall. Index 0 has to stay among them,
    // because Script uses its stream for the single stalled player.
    for (int i = 0; i < kGroups * kTxPerGroup; i += kGroups * kTxPerGroup / kStalled) {
        streams[i]["misbehave"] = "stall";
        streams[i]["afterFrames"] = 12;
        // An hour of silence outlasts the benchmark, so a stalled stream does not come back while
        // it is being timed.
        streams[i]["stallMs"] = 3600000;
    }
    int rx = 0;
    for (int g = 0; g < kGroups; ++g) {
        for (int w = 0; w < kWallsPerGroup; ++w) {
            const std::string wall = "W" + std::to_string(g + 1) + "x" + std::to_string(w + 1);
            std::vector<std::string> cells;
            for (int c = 0; c < 4; ++c) {
                cells.push_back("RX-" + std::to_string(++rx));
                in.Rx(cells.back(), "Cell " + std::to_string(rx), true, Group(g), 1);
                // Multiplying by 7 spreads neighbouring cells over the groups: receiver 10 shows
                // index 70 % 64 = 6, which is TX-7. As 7 and 64 share no factor, 64 receivers in a
                // row would each get a different source.
                in.Show(cells.back(), TxName((rx * 7) % (kGroups * kTxPerGroup)));
            }
            in.Scene(wall + "-Quad", 2, 2, w + 1, 1, Group(g), cells);
            // The second layout covers the same four cells with three windows, one of two cells
            // and two of one cell.
            in.Scene(wall + "-Split", 2, 2, w + 1, 2, Group(g), cells, { { 0, 0, 2, 1 }, { 0, 1, 1, 1 }, { 1, 1, 1, 1 } });
            // Names the four-cell layout for the wall. ReportApplied expects four previews on a
            // wall, so choosing the three-window layout here would call for a change there.
            in.Param(wall, "Quad");
        }
        for (int d = 0; d < 2; ++d) {
            const std::string name = "RX-" + std::to_string(++rx);
            in.Rx(name, "Display " + std::to_string(rx), true, Group(g), 10 + d);
            in.Show(name, TxName(rx % (kGroups * kTxPerGroup)));
        }
    }
    return in;
}

struct Stats {
    std::vector<double> v;
    void Add(double x) { v.push_back(x); }
    double Median() {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    void Print(const char* what) {
        std::sort(v.begin(), v.end());
        if (v.empty()) {
            printf("  %-58s  no runs\n", what);
            return;
        }
        printf("  %-58s  median %8.1f ms   max %8.1f ms   (%zu runs)\n", what, v[v.size() / 2], v.back(), v.size());
    }
};

// RDW_UPDATENOW makes the windows paint before the call returns, and GdiFlush pushes out batched
// drawing. Without both, a time taken afterwards would leave out part of the painting.
void PaintAll(CWnd& w) {
    w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
}

// Whether every visible wall tile shows a preview in each cell and each visible single
// display its source.
bool ReportApplied(CPexoraDlg& dlg) {
    // The gate must read 1 first; Script sets it to 0 before each switch, so the state left by the
    // previous group cannot pass for the new one.
    if (theApp.m_bCellClickReady != 1) return false;
    std::vector<CTVWallDlg*> tiles;
    dlg.m_displayPanel.GetVisibleTiles(tiles);
    // No visible tiles means the view is not there yet. Without this test the loop below would
    // find nothing wrong and report success.
    if (tiles.empty()) return false;
    for (CTVWallDlg* t : tiles) {
        // A wall needs four previews, a single display one, and a tile without a receiver name
        // none.
        size_t want = t->m_pScene ? 4 : (t->m_strRxName.empty() ? 0 : 1);
        if (t->m_pInfoDlg && !t->m_pScene) return false;
        if (t->m_windows.size() != want) return false;
    }
    return true;
}

// Text of the scenario's scenes, filled by main before the dialog opens and parsed on its own in
// Script.
std::string g_sceneJson;
int g_runs = 5;
// Counts views that did not appear in time. Any count above zero turns the exit code into 1.
int g_failures = 0;

// One opening of a group: when it was clicked and when its previews were all placed.
struct GroupVisit {
    long clickedAt, placedAt;
};

// Opens group g as a location click does and waits for the switching report on its
// tiles; false after 10 s.
bool OpenGroup(CPexoraDlg& dlg, int g) {
    theApp.m_bCellClickReady = 0;
    dlg.m_displayPanel.m_strGroupName = Utf8ToWString(Group(g));
    dlg.m_displayPanel.m_nMode = 4;
    dlg.SendMessage(WM_SWITCH_DISPLAY_VIEW, 0, 0);
    return PumpUntil([&] { return ReportApplied(dlg); }, 10000);
}

// Sources dropped one after the other, 0.6 s apart as an operator does, onto the cells of
// the first group's first wall: each release to the node's record of its switch.
void MeasureDrops(CPexoraDlg& dlg, simtest::CSimProcess& sim, Stats& releaseToWire) {
    if (!OpenGroup(dlg, 0)) {
        printf("drops: the first group's report was not applied\n");
        ++g_failures;
        return;
    }
    std::vector<CTVWallDlg*> tiles;
    dlg.m_displayPanel.GetVisibleTiles(tiles);
    CTVWallDlg* wall = nullptr;
    for (CTVWallDlg* t : tiles)
        if (t->m_pScene && !wall) wall = t;
    // Sources on the list's first page whose streams run (the stalled ones cannot be dragged).
    RECT list;
    dlg.m_sourceList.GetWindowRect(&list);
    std::vector<CWndStatic*> sources;
    for (CWndStatic* t : dlg.m_sourceList.m_tiles) {
        RECT r;
        t->GetWindowRect(&r);
        if (r.left >= list.left && r.right <= list.right && t->m_bOnline && t->m_player.m_bFrameReceived.load())
            sources.push_back(t);
    }
    if (!wall || sources.empty()) {
        printf("drops: no wall (%p) or no source that can be dragged (%zu)\n", static_cast<void*>(wall), sources.size());
        ++g_failures;
        return;
    }
    std::vector<std::pair<std::string, std::string>> cells(wall->m_pScene->m_mapRxCells.begin(),
                                                          wall->m_pScene->m_mapRxCells.end());
    for (int i = 0; i < g_runs; ++i) {
        CWndStatic* source = sources[static_cast<size_t>(i) % sources.size()];
        const auto& cell = cells[static_cast<size_t>(i) % cells.size()];
        RECT from, to = wall->CellRectFromKey(cell.first);
        source->GetWindowRect(&from);
        wall->ClientToScreen(&to);
        const POINT a = { (from.left + from.right) / 2, (from.top + from.bottom) / 2 };
        const POINT b = { (to.left + to.right) / 2, (to.top + to.bottom) / 2 };
        bool landed = testsupport::MouseMoveTo(a.x, a.y) && testsupport::MouseLeftDown();
        const int steps = 10;
        for (int k = 1; k <= steps; ++k) {
            landed = testsupport::MouseMoveTo(a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps) && landed;
            testsupport::PumpFor(15);
        }
        const long released = DayMs();
        landed = testsupport::MouseLeftUp() && landed;
        const std::string line = "matrix set " + WStringToUtf8(source->m_szName) + " " + cell.second + " \\r\\n";
        long wire = -1;
        PumpUntil([&] { return (wire = simtest::RecordedAt(sim.Lines(), "rx", line, released)) >= 0; }, 5000);
        if (!landed || wire < 0) {
            printf("drop %d (%s): %s\n", i + 1, line.c_str(), landed ? "the node received no switch" : "the input did not land");
            ++g_failures;
        } else {
            releaseToWire.Add(static_cast<double>(DayElapsed(released, wire)));
        }
        testsupport::PumpFor(600);
    }
}

void Script(CPexoraDlg& dlg, simtest::CSimProcess& sim) {
    double start = Ms();
    if (!PumpUntil([&] { return dlg.m_displayPanel.m_nMode == 1 && dlg.m_displayPanel.m_tiles.size() == kGroups; }, 60000)) {
        printf("no location view after 60 s (tiles %zu)\n", dlg.m_displayPanel.m_tiles.size());
        ++g_failures;
        return;
    }
    printf("start to location view with %zu source tiles: %.0f ms\n", dlg.m_sourceList.m_tiles.size(), Ms() - start);
    PumpUntil([] { return false; }, 3000);   // the previews run and the stalled streams stall

    Stats parse, location;
    for (int i = 0; i < g_runs; ++i) {
        CJsonDataManager store;
        double t0 = Ms();
        store.ParseScenes(g_sceneJson.c_str());
        parse.Add(Ms() - t0);
        t0 = Ms();
        dlg.SendMessage(WM_SCENE_JSON_READY, 0, 0);
        PaintAll(dlg);
        location.Add(Ms() - t0);
        PumpUntil([] { return false; }, 200);
    }

    Stats built, applied;
    std::vector<GroupVisit> visits;
    for (int i = 0; i < g_runs; ++i) {
        for (int g = 0; g < kGroups; ++g) {
            theApp.m_bCellClickReady = 0;
            dlg.m_displayPanel.m_strGroupName = Utf8ToWString(Group(g));
            dlg.m_displayPanel.m_nMode = 4;
            double t0 = Ms();
            const long clickedAt = DayMs();
            dlg.SendMessage(WM_SWITCH_DISPLAY_VIEW, 0, 0);
            PaintAll(dlg);
            built.Add(Ms() - t0);
            if (!PumpUntil([&] { return ReportApplied(dlg); }, 10000)) {
                std::vector<CTVWallDlg*> tiles;
                dlg.m_displayPanel.GetVisibleTiles(tiles);
                printf("group %d: the switching report was not applied (gate %d;", g + 1, theApp.m_bCellClickReady);
                for (CTVWallDlg* t : tiles)
                    printf(" tile %s with %zu previews", t->m_pScene ? t->m_pScene->m_strName.c_str() : t->m_strRxName.c_str(),
                           t->m_windows.size());
                printf(")\n");
                ++g_failures;
                continue;
            }
            visits.push_back(GroupVisit{ clickedAt, DayMs() });
            PaintAll(dlg);
            applied.Add(Ms() - t0);
            PumpUntil([] { return false; }, 100);
            dlg.ShowLocationView();
        }
    }

    // Where a group view's time goes, from the node's record: the request the click makes
    // reaching the node, and the switching report (the first one that follows the matrix
    // request) to the previews placed.
    Stats clickToWire, reportToPlaced;
    {
        const std::vector<std::string> record = sim.Lines();
        for (const GroupVisit& v : visits) {
            const long asked = simtest::RecordedAt(record, "rx", "param get ", v.clickedAt);
            if (asked >= 0) clickToWire.Add(static_cast<double>(DayElapsed(v.clickedAt, asked)));
            const long matrixAsked = simtest::RecordedAt(record, "rx", "matrix get", asked >= 0 ? asked : v.clickedAt);
            const long report = matrixAsked >= 0 ? simtest::RecordedAt(record, "tx", "matrix information", matrixAsked) : -1;
            if (report >= 0 && DayElapsed(report, v.placedAt) >= 0)
                reportToPlaced.Add(static_cast<double>(DayElapsed(report, v.placedAt)));
        }
    }

    Stats releaseToWire;
    MeasureDrops(dlg, sim, releaseToWire);

    // One stalled player alone, for the bound that a sequential stop would pay per tile.
    Stats lone;
    {
        HWND hidden = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 192, 108, nullptr, nullptr, nullptr, nullptr);
        CStreamPlayer player;
        std::string url = "http://" + TxAddress(0) + "/stream";
        player.Start(url.c_str(), hidden);
        PumpUntil([] { return false; }, 4000);
        double t0 = Ms();
        player.Stop();
        lone.Add(Ms() - t0);
        ::DestroyWindow(hidden);
    }
    size_t tiles = dlg.m_sourceList.m_tiles.size();
    double t0 = Ms();
    dlg.m_sourceList.StopAllPreviews();
    double stopAll = Ms() - t0;

    printf("\nViews benchmark (%d transmitters, %d stalled; %d groups; %d walls; %d runs)\n", kGroups * kTxPerGroup, kStalled,
           kGroups, kGroups * kWallsPerGroup, g_runs);
    parse.Print("scene reply parsed into the store (32 scenes)");
    location.Print("scene reply handled to painted location view");
    built.Print("location click to painted group view (tiles)");
    applied.Print("location click to group view with the report applied");
    lone.Print("one stalled player's Stop");
    printf("  %-58s  %8.1f ms   (%zu tiles; bound of one player %d ms)\n", "StopAllPreviews of the source list", stopAll, tiles,
           CStreamPlayer::kStopWaitMs);
    clickToWire.Print("location click to its first request on the wire");
    reportToPlaced.Print("switching report's arrival to the previews placed");
    releaseToWire.Print("drop on a wall cell: release to its switch on the wire");
    const double tilesMedian = built.Median(), appliedMedian = applied.Median();
    if (tilesMedian > 0)
        printf("  %-58s  %8.1f      (goal: at most 3)\n", "report applied / painted tiles (medians)", appliedMedian / tilesMedian);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_runs = std::max(1, atoi(argv[1]));
    CGdiplusSession gdiplus;
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    inprocess::UseAppFolders(L"halvane-views-bench");
    inprocess::Configure(kNode, false);

    viewtest::CInstallation in = Installation();
    std::wstring scenario = in.Write(kNode);
    {
        Json::Value root;
        Json::Reader().parse(apptest::ReadBytes(scenario), root);
        g_sceneJson = Json::FastWriter().write(root["scenes"]);
    }
    simtest::CSimProcess sim;
    // Its record on standard output gives the times of what it received and sent.
    if (!inprocess::StartNode(sim, scenario, kNode)) return 1;

    CPexoraDlg dlg;
    inprocess::RunMainWindow(dlg, 50, [&] { Script(dlg, sim); });
    sim.Stop();
    ::WSACleanup();
    return g_failures ? 1 : 0;
}
