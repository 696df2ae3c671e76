#pragma once
// Runs the simulated installation (SimInstall.exe, beside the test) as a child process:
// its standard input takes control lines, its standard output (records and control
// replies) is collected line by line. The child ends when the test closes its input.
#include <windows.h>
#include "tests/support/StartProcess.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace simtest {

inline std::wstring ExeDir() {
    wchar_t path[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    return dir.substr(0, dir.find_last_of(L'\\') + 1);
}

// The arguments of SimInstall.exe for a node on port 23 of the address.
inline std::wstring NodeArguments(const std::string& address) {
    return L"--address " + std::wstring(address.begin(), address.end()) + L" --port 23";
}

// A scenario written to a new file in the temporary folder (its name starts with the
// prefix); its path.
inline std::wstring TempScenario(const std::string& text, const wchar_t* prefix) {
    wchar_t dir[MAX_PATH], file[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    ::GetTempFileNameW(dir, prefix, 0, file);
    if (FILE* f = _wfopen(file, L"wb")) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    return file;
}

// The large site the installation generates itself: 200 groups, 400 transmitters streaming
// from txAddress onwards (their pictures as `picture`, a JSON object, says; the
// installation's own when empty), 60 walls, and a node on port 23 of the address that drops
// the link at the first device request.
inline std::string LargeSiteScenario(const std::string& node, const std::string& txAddress,
                                     const std::string& picture = std::string()) {
    return "{ \"node\": { \"address\": \"" + node + "\", \"port\": 23 },\n"
           "  \"generate\": { \"groups\": 200, \"transmitters\": 400, \"walls\": 60, \"txAddress\": \"" + txAddress +
           "\"" + (picture.empty() ? std::string() : ",\n                \"picture\": " + picture) + " },\n"
           "  \"misbehave\": { \"dropFirstDeviceRequest\": true },\n"
           "  \"logo\": { \"enabled\": false } }";
}

// The node stamps each line of its record ("rx HH:MM:SS.mmm ..." received, "tx ..." sent)
// with the local time of day; these read that clock.

// Milliseconds since midnight, local time.
inline long DayMs() {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    return ((t.wHour * 60L + t.wMinute) * 60L + t.wSecond) * 1000L + t.wMilliseconds;
}

// From a to b in milliseconds of the day (negative when b came first), across midnight too.
inline long DayElapsed(long a, long b) {
    const long day = 24L * 3600 * 1000;
    long d = b - a;
    if (d > day / 2) d -= day;
    if (d < -day / 2) d += day;
    return d;
}

// When the node recorded the first line of this kind ("rx" or "tx") whose text contains
// `what`, at or after `since` (any time when since is negative): milliseconds of the day,
// or -1 when it has none.
inline long RecordedAt(const std::vector<std::string>& record, const char* kind, const std::string& what, long since = -1) {
    const std::string prefix = std::string(kind) + " ";
    for (const std::string& l : record) {
        if (l.compare(0, prefix.size(), prefix) != 0 || l.find(what) == std::string::npos) continue;
        unsigned h, m, sec, ms;
        if (sscanf(l.c_str() + prefix.size(), "%u:%u:%u.%u", &h, &m, &sec, &ms) != 4) continue;
        const long at = ((h * 60L + m) * 60L + sec) * 1000L + ms;
        if (since < 0 || DayElapsed(since, at) >= 0) return at;
    }
    return -1;
}

class CSimProcess {
public:
    ~CSimProcess() { Stop(); }

    // Starts the node on a free port of 127.0.0.1 with the given scenario file (the extra
    // arguments may name another address and port). False when the installation does not
    // listen: the node could not bind (the program then ends), or a transmitter or the logo
    // server was left out; ListenFailure() then gives the program's own line saying why.
    bool Start(const std::wstring& scenario, const std::wstring& extraArgs = L"") {
        SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
        HANDLE outWrite, inRead;
        if (!::CreatePipe(&m_out, &outWrite, &sa, 0)) return false;
        if (!::CreatePipe(&inRead, &m_in, &sa, 0)) return false;
        ::SetHandleInformation(m_out, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(m_in, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = inRead;
        si.hStdOutput = outWrite;
        si.hStdError = outWrite;
        const std::wstring exe = ExeDir() + L"SimInstall.exe";
        std::wstring cmd = L"\"" + exe + L"\" \"" + scenario + L"\" --port 0 --exit-on-eof " + extraArgs;
        PROCESS_INFORMATION pi = {};
        DWORD error = 0;
        const bool ok = testsupport::StartProcess(exe, cmd, TRUE, CREATE_NO_WINDOW, &si, &pi, &error);
        ::CloseHandle(outWrite);
        ::CloseHandle(inRead);
        if (!ok) {
            char text[128];
            snprintf(text, sizeof(text), "SimInstall.exe could not be started (error %lu)", error);
            m_failure = text;
            fprintf(stderr, "cannot start %ls: error %lu\n", exe.c_str(), error);
            return false;
        }
        ::CloseHandle(pi.hThread);
        m_process = pi.hProcess;
        m_reader = std::thread([this] { Read(); });
        // The program reports a listener it had to leave out on its error output, which
        // shares the pipe, before its "listening" line; one that ends (its node could not
        // bind) closes the pipe, so neither case waits for the bound.
        std::string listening;
        if (!WaitLine("listening ", 10000, &listening, true)) {
            m_failure = FirstLine("cannot listen");
            if (m_failure.empty()) m_failure = FirstLine("SimInstall: ");
            for (const std::string& l : Lines()) fprintf(stderr, "SimInstall: %s\n", l.c_str());
            if (m_failure.empty()) m_failure = "no \"listening\" line from SimInstall.exe";
            return false;
        }
        m_failure = FirstLine(" left out: ");
        if (!m_failure.empty()) return false;
        m_port = atoi(listening.substr(listening.find_last_of(' ') + 1).c_str());
        return m_port > 0;
    }

    // Why Start returned false, as the simulated installation said it; empty after a start.
    const std::string& ListenFailure() const { return m_failure; }

    int Port() const { return m_port; }

    // Sends one control line and waits for its "ok" (false on "error" or time-out).
    bool Control(const std::string& line, DWORD timeoutMs = 5000) {
        const std::string text = line + "\n";
        DWORD written = 0;
        if (!::WriteFile(m_in, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return false;
        return WaitLine("ok " + line, timeoutMs);
    }

    // Waits for an output line that starts with the prefix (or, prefix "*x", contains x);
    // with untilEnd, no longer than the program's output lasts.
    bool WaitLine(const std::string& prefix, DWORD timeoutMs, std::string* found = nullptr, bool untilEnd = false) {
        std::unique_lock<std::mutex> lock(m_lock);
        bool seen = false;
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const std::string& l : m_lines)
                if (Matches(l, prefix)) {
                    if (found) *found = l;
                    seen = true;
                    return true;
                }
            return untilEnd && m_ended;
        });
        return seen;
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }
    size_t CountLines(const std::string& prefix) {
        size_t n = 0;
        for (const std::string& l : Lines()) n += Matches(l, prefix);
        return n;
    }

    // The order matters: closing the input lets the child end, its end closes the output pipe, and
    // that ends the reader, so the join returns. m_out is closed last because the reader uses it
    // until then. Cleared handles let a second call do nothing.
    void Stop() {
        if (m_in) {
            ::CloseHandle(m_in);  // --exit-on-eof ends the node
            m_in = nullptr;
        }
        if (m_process) {
            if (::WaitForSingleObject(m_process, 10000) != WAIT_OBJECT_0) ::TerminateProcess(m_process, 1);
            ::CloseHandle(m_process);
            m_process = nullptr;
        }
        if (m_reader.joinable()) m_reader.join();
        if (m_out) {
            ::CloseHandle(m_out);
            m_out = nullptr;
        }
    }

private:
    std::string FirstLine(const std::string& part) {
        for (const std::string& l : Lines())
            if (l.find(part) != std::string::npos) return l;
        return std::string();
    }

    static bool Matches(const std::string& line, const std::string& prefix) {
        // A lone "*" matches every line, as does an empty prefix.
        if (!prefix.empty() && prefix[0] == '*') return line.find(prefix.substr(1)) != std::string::npos;
        return line.compare(0, prefix.size(), prefix) == 0;
    }

    void Read() {
        std::string pending;
        char buf[4096];
        DWORD n = 0;
        while (::ReadFile(m_out, buf, sizeof(buf), &n, nullptr) && n > 0) {
            pending.append(buf, n);
            size_t end;
            std::lock_guard<std::mutex> lock(m_lock);
            while ((end = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, end);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                m_lines.push_back(line);
                pending.erase(0, end + 1);
            }
            m_changed.notify_all();
        }
        std::lock_guard<std::mutex> lock(m_lock);
        m_ended = true;
        m_changed.notify_all();
    }

    HANDLE m_process = nullptr;
    HANDLE m_in = nullptr;
    HANDLE m_out = nullptr;
    int m_port = 0;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    bool m_ended = false;   // the program's output has ended
    std::string m_failure;
};

}  // namespace simtest
