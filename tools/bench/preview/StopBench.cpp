// Stopping many players, run under Wine: N players, some on transmitters that went quiet
// (each of those threads sits in a receive of up to 500 ms), stopped one after another
// with Stop and together with CStreamPlayer::StopAll. The transmitters run in this process
// (the simulator's own code); their threads are not what is timed.
//   scripts/wine-run.sh build/<dir>/bin/preview_stop_bench.exe
#include <winsock2.h>
#include <windows.h>
#include "preview/StreamPlayer.h"
#include "tools/siminstall/TransmitterServer.h"
#include "ui/LayoutMetrics.h"
#include "tools/bench/BenchClock.h"
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

double Seconds() { return BenchSeconds(); }

TransmitterConfig Config(const char* address, SimMisbehaviour misbehave) {
    TransmitterConfig c;
    c.name = address;
    c.address = address;
    c.width = 352;
    c.height = 198;
    c.cycleFrames = 8;
    c.misbehave = misbehave;
    c.afterFrames = 75;   // three seconds of pictures before the quiet
    c.stallMs = 600000;
    return c;
}

// Starts total players, the first `stalled` on the quiet transmitter; waits until the
// quiet ones have all met the quiet, then stops them all and returns the seconds it took.
double Run(int total, int stalled, bool together) {
    std::vector<std::unique_ptr<CStreamPlayer>> players;
    for (int i = 0; i < total; ++i) {
        players.emplace_back(new CStreamPlayer);
        players.back()->Start(i < stalled ? "http://127.0.50.1/stream" : "http://127.0.50.2/stream", nullptr);
    }
    const double deadline = Seconds() + 20;
    for (int i = 0; i < stalled; ++i)
        while (players[i]->m_nDownloadThreadsStarted < 2 && Seconds() < deadline) ::Sleep(20);
    ::Sleep(300);
    const double start = Seconds();
    if (together) {
        std::vector<CStreamPlayer*> list;
        for (auto& p : players) list.push_back(p.get());
        CStreamPlayer::StopAll(list.data(), list.size());
    } else {
        for (auto& p : players) p->Stop();
    }
    return Seconds() - start;
}

}  // namespace

int main() {
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    ComputeLayoutMetricsForSize(GetLayoutMetrics(), 1920, 1080);
    CSimTransmitter quiet, live;
    std::string error;
    if (!quiet.Start(Config("127.0.50.1", SimMisbehaviour::Stall), &error) ||
        !live.Start(Config("127.0.50.2", SimMisbehaviour::None), &error)) {
        fprintf(stderr, "transmitters: %s\n", error.c_str());
        return 1;
    }
    printf("Stopping N players (seconds, under Wine; a stalled player's threads sit in socket\n");
    printf("calls of up to 500 ms each, and Stop itself pauses 50 ms)\n");
    printf("  %-22s %12s %12s\n", "players", "one by one", "together");
    const struct {
        int total, stalled;
    } cases[] = { { 1, 1 }, { 16, 16 }, { 64, 16 }, { 64, 64 } };
    for (const auto& c : cases) {
        const double sequential = Run(c.total, c.stalled, false);
        const double together = Run(c.total, c.stalled, true);
        char name[64];
        snprintf(name, sizeof(name), "%d (%d stalled)", c.total, c.stalled);
        printf("  %-22s %12.3f %12.3f\n", name, sequential, together);
        fflush(stdout);
    }
    quiet.Stop();
    live.Stop();
    ::WSACleanup();
    return 0;
}
