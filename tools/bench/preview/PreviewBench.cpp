// Preview benchmark, run under Wine: the colour converter against its scalar form, and N
// players fed by simulated transmitters at 25 frames per second (frames decoded per
// second, frames dropped, and this process's CPU time per second of wall time). The
// transmitters run in SimInstall.exe, a process of their own, so their encoding is not
// counted.
#include <winsock2.h>
#include <windows.h>
#include "preview/ColorConvert.h"
#include "preview/StreamPlayer.h"
#include "ui/LayoutMetrics.h"
#include "tools/bench/BenchClock.h"
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

double Seconds() { return BenchSeconds(); }

// Kernel and user time of the whole process, summed over its threads, so the growth per wall
// second can exceed 1. FILETIME counts units of 100 ns, hence the division by 1e7.
double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto value = [](const FILETIME& t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return (value(kernel) + value(user)) / 1e7;
}

// Keeps this thread's windows served while the players work. The short sleep stops the loop from
// adding much CPU time of its own to the figure, but it also makes the wait end a little late, so
// callers measure the real span.
void PumpFor(double seconds) {
    double end = Seconds() + seconds;
    while (Seconds() < end) {
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        ::Sleep(5);
    }
}

void BenchConverter() {
    printf("ConvertYV12ToRGB32, megapixels per second (this build, under Wine)\n");
    printf("  %-10s %12s %12s %8s\n", "size", "vector", "scalar", "ratio");
    const int sizes[][2] = { { 352, 288 }, { 704, 576 }, { 1280, 720 }, { 1920, 1080 } };
    std::mt19937 rng(1);
    for (const auto& s : sizes) {
        const int w = s[0], h = s[1];
        std::vector<uint8_t> y(w * h), u(w * h / 4), v(w * h / 4), out(w * h * 4);
        // Here the bytes span the full 0 to 255, unlike real video levels, so the converters also
        // meet values outside the limited range.
        for (auto& b : y) b = static_cast<uint8_t>(rng());
        for (auto& b : u) b = static_cast<uint8_t>(rng());
        for (auto& b : v) b = static_cast<uint8_t>(rng());
        double rate[2];
        for (int k = 0; k < 2; ++k) {
            // Both forms share one signature, so the same loop times them with the same buffers.
            // Slot 0 is the vector form and slot 1 the scalar one, and the printed ratio depends
            // on that order.
            auto fn = k == 0 ? ConvertYV12ToRGB32 : ConvertYV12ToRGB32Scalar;
            int frames = 0;
            double start = Seconds(), elapsed = 0;
            do {
                fn(w, h, y.data(), u.data(), v.data(), w, w / 2, out.data(), w * 4);
                ++frames;
                elapsed = Seconds() - start;
            } while (elapsed < 0.7);
            rate[k] = frames * static_cast<double>(w) * h / elapsed / 1e6;
        }
        char label[32];
        snprintf(label, sizeof(label), "%dx%d", w, h);
        printf("  %-10s %12.1f %12.1f %7.1fx\n", label, rate[0], rate[1], rate[0] / rate[1]);
    }
}

// The result keeps its trailing separator, so file names can be appended directly. With no
// separator in the path, find_last_of returns npos, adding 1 wraps it to 0, and the result is an
// empty string.
std::wstring ModuleDir() {
    wchar_t path[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    return dir.substr(0, dir.find_last_of(L"\\/") + 1);
}

std::string TxAddress(int i) { return "127.0.13." + std::to_string(10 + i); }

// Tries one blocking TCP connection to port 80 and closes it again without sending anything. Start
// uses it to tell whether a transmitter is listening yet.
bool CanConnect(const std::string& address) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(80);
    a.sin_addr.s_addr = ::inet_addr(address.c_str());
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ::closesocket(s);
    return ok;
}

// SimInstall.exe with maxPlayers transmitters; it ends when its standard input closes.
struct Simulator {
    PROCESS_INFORMATION process = {};
    // Write end of the child's standard input. Nothing is ever written to it; holding it open is
    // what keeps the child running.
    HANDLE input = nullptr;

    // Writes the scenario, launches the child and returns true once the transmitters answer. After
    // a failure the destructor still cleans up whatever was opened.
    bool Start(int count, int width, int height) {
        std::wstring dir = ModuleDir();
        std::wstring scenario = dir + L"preview-bench-scenario.json";
        std::string json = "{\"node\":{\"address\":\"127.0.13.1\"},\"devices\":[],\"logo\":{\"enabled\":false},"
                           "\"transmitters\":[";
        for (int i = 0; i < count; ++i) {
            // snprintf would cut an entry longer than this buffer and leave the JSON broken, so a
            // longer format needs more room here.
            char entry[256];
            snprintf(entry, sizeof(entry),
                     "%s{\"name\":\"BENCH-%d\",\"address\":\"%s\",\"width\":%d,\"height\":%d,\"subsampling\":\"%s\","
                     "\"fps\":25}",
                     i ? "," : "", i + 1, TxAddress(i).c_str(), width, height, i % 2 ? "4:2:2" : "4:2:0");
            json += entry;
        }
        json += "]}";
        HANDLE f = ::CreateFileW(scenario.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written;
        ::WriteFile(f, json.data(), static_cast<DWORD>(json.size()), &written, nullptr);
        ::CloseHandle(f);

        SECURITY_ATTRIBUTES sa = { sizeof(sa), nullptr, TRUE };
        // Both pipe ends are created inheritable, then the flag is taken off the write end. If the
        // child inherited a copy of that end, its own standard input would stay open and it would
        // never see the end of file.
        HANDLE readEnd = nullptr;
        ::CreatePipe(&readEnd, &input, &sa, 0);
        ::SetHandleInformation(input, HANDLE_FLAG_INHERIT, 0);
        // Opened with the inheritable attributes so that the child can use it. It discards the
        // child's output, which would otherwise mix with the table.
        HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOW si = { sizeof(si) };
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = readEnd;
        si.hStdOutput = nul;
        si.hStdError = nul;
        // CreateProcessW may write into its command line, so this has to be a modifiable string
        // and not a literal. The quotes keep paths with spaces in one argument.
        std::wstring cmd = L"\"" + dir + L"SimInstall.exe\" \"" + scenario +
                           L"\" --address 127.0.13.1 --port 0 --quiet --exit-on-eof";
        BOOL ok = ::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(), &si, &process);
        ::CloseHandle(readEnd);
        ::CloseHandle(nul);
        // The parent has closed its copies of the read end and of NUL by now; the child holds its
        // own.
        if (!ok) return false;
        // Encoding the frame cycles takes a moment; the servers listen once they are done.
        for (int tries = 0; tries < 600; ++tries) {
            // The last and the first address stand for the whole set. With 100 ms between
            // attempts, the 600 tries allow at least a minute before giving up.
            if (CanConnect(TxAddress(count - 1)) && CanConnect(TxAddress(0))) return true;
            ::Sleep(100);
        }
        return false;
    }
    // Closing the pipe comes first because that is the signal to exit; waiting before it would use
    // up the full five seconds. A child that still runs after the wait is terminated.
    ~Simulator() {
        if (input) ::CloseHandle(input);
        if (process.hProcess) {
            if (::WaitForSingleObject(process.hProcess, 5000) != WAIT_OBJECT_0) ::TerminateProcess(process.hProcess, 1);
            ::CloseHandle(process.hProcess);
            ::CloseHandle(process.hThread);
        }
    }
};

// Makes a visible child of parent, or a borderless top-level window when parent is null.
HWND CreateBenchWindow(HWND parent, int x, int y, int w, int h) {
    // The static initializer registers the window class on the first call only, since a second
    // registration of the same name would fail.
    static const wchar_t* cls = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HalvanePreviewBench";
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
        ::RegisterClassW(&wc);
        return L"HalvanePreviewBench";
    }();
    return ::CreateWindowExW(0, cls, L"bench", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, x, y, w, h, parent,
                             nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

void BenchPlayers(int width, int height, double seconds) {
    const int counts[] = { 1, 8, 16, 32 };
    Simulator sim;
    // The simulator is started once with 32 transmitters, the largest entry in counts. Raising
    // that entry means raising this number too, or the extra players would have no stream.
    if (!sim.Start(32, width, height)) {
        printf("SimInstall.exe did not start its transmitters\n");
        return;
    }
    ComputeLayoutMetrics(GetLayoutMetrics());
    printf("\nPlayers fed at 25 frames per second, %dx%d frames (4:2:0 and 4:2:2 in turn), each drawn into a "
           "192x133 tile; %.0f s per run\n",
           width, height, seconds);
    printf("  %7s %14s %12s %10s %10s %12s\n", "players", "decoded/s", "per player", "dropped", "rejected",
           "CPU s per s");
    HWND main = CreateBenchWindow(nullptr, 0, 0, 1920, 1080);
    for (int n : counts) {
        std::vector<std::unique_ptr<CStreamPlayer>> players;
        std::vector<HWND> tiles;
        for (int i = 0; i < n; ++i) {
            // Tiles fill rows of eight: index 9 lands at x 250, y 190. The last of 32 ends at 1822
            // by 663, inside the main window.
            tiles.push_back(CreateBenchWindow(main, 20 + (i % 8) * 230, 20 + (i / 8) * 170, 192, 133));
            players.push_back(std::make_unique<CStreamPlayer>());
            players.back()->Start(("http://" + TxAddress(i) + "/stream").c_str(), tiles.back());
        }
        PumpFor(2.0);   // connections made, first frames decoded
        // The players' counters run from their start, so values are taken before and after the
        // measured span and subtracted. That leaves out the frames of the two-second start-up.
        long decoded0 = 0, dropped0 = 0, rejected0 = 0;
        for (auto& p : players) {
            decoded0 += p->m_nFramesDecoded;
            dropped0 += p->m_nFramesDropped;
            rejected0 += p->m_nPartsRejected;
        }
        double cpu0 = ProcessCpuSeconds(), t0 = Seconds();
        PumpFor(seconds);
        double cpu1 = ProcessCpuSeconds(), t1 = Seconds();
        long decoded1 = 0, dropped1 = 0, rejected1 = 0;
        for (auto& p : players) {
            decoded1 += p->m_nFramesDecoded;
            dropped1 += p->m_nFramesDropped;
            rejected1 += p->m_nPartsRejected;
        }
        // Players stop before their windows are destroyed, so that none is left drawing into a
        // window that is gone.
        for (auto& p : players) p->Stop();
        for (HWND t : tiles) ::DestroyWindow(t);
        // The measured span is used and not the requested one, because PumpFor runs slightly over.
        const double wall = t1 - t0;
        // 2000 frames from 8 players in 10 s give 200.0 in total and 25.0 per player, which is the
        // full rate the transmitters send.
        const double rate = (decoded1 - decoded0) / wall;
        printf("  %7d %14.1f %12.1f %10ld %10ld %12.2f\n", n, rate, rate / n, dropped1 - dropped0,
               rejected1 - rejected0, (cpu1 - cpu0) / wall);
        // Shows each row as soon as it is done, even when the output goes to a pipe or a file.
        fflush(stdout);
    }
    ::DestroyWindow(main);
}

}  // namespace

int main(int argc, char** argv) {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    double seconds = argc > 1 ? atof(argv[1]) : 10.0;
    // The converter is measured first, while no simulator process competes for the processor.
    BenchConverter();
    fflush(stdout);
    // Each call has its own Simulator, which ends when the call returns. The second one can then
    // listen on the same addresses.
    BenchPlayers(352, 288, seconds);
    BenchPlayers(1280, 720, seconds);
    ::WSACleanup();
    return 0;
}
