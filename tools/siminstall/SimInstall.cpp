// SimInstall: the simulated installation (control node and transmitters) that the client
// and the tests talk to. See README.md beside this file for the command line, the
// scenario file, the record format and the control commands read from standard input.
#include <winsock2.h>
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/siminstall/Scenario.h"
#include "tools/siminstall/SimNode.h"
#include "tools/siminstall/Transmitters.h"

namespace {

// Manual-reset event that wmain waits on. The console handler and the control thread both set it,
// and once set it stays set, so a quit that comes before the wait is not lost.
HANDLE g_quit = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
    ::SetEvent(g_quit);
    // TRUE marks the event as handled, so Ctrl+C does not end the process through the default
    // handler and wmain gets to its orderly stop.
    return TRUE;
}

std::string Narrow(const std::wstring& w) {
    int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
    return s;
}

int Usage() {
    fprintf(stderr,
            "usage: SimInstall.exe <scenario.json> [--address A] [--port N] [--record FILE] [--quiet] "
            "[--exit-on-eof]\n");
    return 2;
}

// Points at locals of wmain. They outlive the control thread because wmain, once that thread runs,
// leaves through ExitProcess and not by returning.
struct StdinReader {
    CSimNode* node;
    CSimRecorder* rec;
    bool exitOnEof;
};

// Control lines from standard input; "quit" (or the end of input with --exit-on-eof)
// ends the program.
DWORD WINAPI ReadControl(void* param) {
    StdinReader* r = static_cast<StdinReader*>(param);
    char line[70000];
    while (fgets(line, sizeof(line), stdin)) {
        std::string command(line);
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
        if (command.empty()) continue;
        if (command == "quit") {
            // The answer is written before the event is set; the other way round, the process
            // could end before "ok quit" is out.
            r->rec->Reply("ok quit");
            ::SetEvent(g_quit);
            return 0;
        }
        for (const std::string& reply : r->node->Control(command)) r->rec->Reply(reply);
    }
    // Without --exit-on-eof only this thread ends, and the simulator keeps running until a console
    // event.
    if (r->exitOnEof) ::SetEvent(g_quit);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring scenarioPath, recordPath, address;
    // -1 means no --port was given. 0 cannot serve for that, since it asks the system to choose a
    // port.
    int port = -1;
    bool quiet = false, exitOnEof = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        // An option that lacks its value fails the i + 1 test, and its leading "--" keeps it from
        // being taken as the scenario path, so it ends in Usage.
        if (arg == L"--address" && i + 1 < argc) address = argv[++i];
        else if (arg == L"--port" && i + 1 < argc) port = _wtoi(argv[++i]);
        else if (arg == L"--record" && i + 1 < argc) recordPath = argv[++i];
        else if (arg == L"--quiet") quiet = true;
        else if (arg == L"--exit-on-eof") exitOnEof = true;
        else if (scenarioPath.empty() && arg.compare(0, 2, L"--") != 0) scenarioPath = arg;
        else return Usage();
    }
    if (scenarioPath.empty()) return Usage();

    Scenario scenario;
    std::string error;
    bool loaded = false;
    try {
        loaded = LoadScenario(scenarioPath, scenario, &error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!loaded) {
        fprintf(stderr, "SimInstall: %s: %s\n", Narrow(scenarioPath).c_str(), error.c_str());
        return 1;
    }
    if (!address.empty()) scenario.address = Narrow(address);
    if (port >= 0) scenario.port = port;

    WSADATA wsa;
    if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        fprintf(stderr, "SimInstall: WSAStartup failed\n");
        return 1;
    }
    // Must exist before the console handler is installed, because the handler sets it.
    g_quit = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);

    CSimRecorder recorder(!quiet, recordPath);
    CSimNode node(scenario, recorder);
    if (!node.Start(&error)) {
        fprintf(stderr, "SimInstall: %s\n", error.c_str());
        return 1;
    }
    if (!StartTransmitters(scenario.root, &error)) {
        fprintf(stderr, "SimInstall: transmitters: %s\n", error.c_str());
        node.Stop();
        return 1;
    }
    // Printed once both the node and the transmitters have started, so a program waiting for this
    // line can connect. It gives the bound port, which differs from the scenario's when that was
    // 0.
    recorder.Reply("listening " + scenario.address + " " + std::to_string(node.Port()));

    StdinReader reader = {&node, &recorder, exitOnEof};
    // Left running at exit: it may sit in a read of a console that never ends.
    HANDLE control = ::CreateThread(nullptr, 0, ReadControl, &reader, 0, nullptr);
    if (control) ::CloseHandle(control);
    ::WaitForSingleObject(g_quit, INFINITE);

    StopTransmitters();
    node.Stop();
    fflush(stdout);
    ::WSACleanup();
    // Ends the control thread even inside a blocking read. Local destructors do not run, but the
    // recorder flushes after each line, so its file is complete.
    ExitProcess(0);
}
