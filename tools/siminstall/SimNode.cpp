/*
 * Plays the node's side of the text protocol for the client under test. AcceptLoop gives each
 * connection a thread in Serve, which sends the greeting, cuts the incoming bytes into lines and
 * passes each command through Answer to Deliver, where delay, merging and splitting are applied.
 * Control acts on the same state and connections from outside, so tests can change flags, push
 * bytes or close links while clients are connected. The scenario and power states are guarded by
 * m_stateLock, the connection list by m_connLock, and a connection's socket writes and held
 * replies by its sendLock. The recorder writes what happens as single lines.
 */
#include "tools/siminstall/SimNode.h"

#include "DataOP/NetTcpC.h"

#include <ws2tcpip.h>
#include <cstring>
#include <sstream>

namespace {

// Longer than the longest reply the client takes.
const size_t kOversizeBytes = CNetTcpC::kMaxReceiveBytes + 0x1000;

std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// Runs of blanks count as one separator, and blank text gives an empty list, so callers test the
// size before taking the first word.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// A text shorter than the prefix compares unequal, so no length check is needed.
bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }

// The type is tested first because jsoncpp does not allow a lookup by key on a value such as an
// array or a string. Anything that is not text reads as empty.
std::string TextOf(const Json::Value& element, const char* key) {
    if (!element.isObject()) return std::string();
    const Json::Value& v = element[key];
    return v.isString() ? v.asString() : std::string();
}

// The device a cell names: "devName", else "trueName".
std::string CellDevice(const Json::Value& cell) {
    std::string name = TextOf(cell, "devName");
    return name.empty() ? TextOf(cell, "trueName") : name;
}

// Returns a shared null for a missing element, so calls can be nested: a missing row gives null,
// its cell gives null again, and CellDevice turns that into an empty name. The null is static
// because the result is a reference.
const Json::Value& At(const Json::Value& array, Json::ArrayIndex i) {
    static const Json::Value null;
    return array.isArray() && i < array.size() ? array[i] : null;
}

std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

}  // namespace

// Keeps a record on one line. The backslash is doubled so that UnescapeBytes can restore the exact
// bytes, and bytes from 0x80 up pass through, which keeps UTF-8 readable.
std::string EscapeBytes(const std::string& bytes) {
    std::string out;
    char hex[8];
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and fall
    // under the c < 0x20 test.
    for (unsigned char c : bytes) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                snprintf(hex, sizeof(hex), "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

// On false, bytes holds what was decoded before the bad escape, so callers should drop it.
bool UnescapeBytes(const std::string& text, std::string& bytes) {
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
        case 'r': bytes += '\r'; break;
        case 'n': bytes += '\n'; break;
        case 't': bytes += '\t'; break;
        case '\\': bytes += '\\'; break;
        case 'x': {
            // Two digits must follow the "x". For the four characters \x41, i is 1 here and i + 2
            // = 3 is the last index, which passes.
            if (i + 2 >= text.size()) return false;
            char hex[3] = {text[i + 1], text[i + 2], 0};
            char* end = nullptr;
            long v = strtol(hex, &end, 16);
            // strtol stops at the first character that is not a hex digit, so "4g" leaves end on
            // the "g" and is refused.
            if (*end) return false;
            bytes += static_cast<char>(v);
            // Skips the two digits; the loop's own step then leaves the second one behind.
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

CSimRecorder::CSimRecorder(bool echo, const std::wstring& filePath) : m_echo(echo), m_start(::GetTickCount()) {
    // Opened for appending, so earlier records stay, and in binary mode, so the "\n" ending is
    // written as one byte.
    if (!filePath.empty()) m_file = _wfopen(filePath.c_str(), L"ab");
}

CSimRecorder::~CSimRecorder() {
    if (m_file) fclose(m_file);
}

// Writes the kind, the local time, the milliseconds since the recorder was made, and the text, for
// example "rx 12:00:01.005 +250 #1 matrix get\r\n" with the line ending escaped. The line is put
// together before the lock is taken, and the lock keeps lines from several connection threads from
// mixing.
void CSimRecorder::Line(const std::string& kind, const std::string& text) {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    char stamp[64];
    snprintf(stamp, sizeof(stamp), " %02u:%02u:%02u.%03u +%lu ", unsigned(t.wHour), unsigned(t.wMinute),
             unsigned(t.wSecond), unsigned(t.wMilliseconds), static_cast<unsigned long>(::GetTickCount() - m_start));
    const std::string line = kind + stamp + text + "\n";
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_echo) {
        fwrite(line.data(), 1, line.size(), stdout);
        fflush(stdout);
    }
    if (m_file) {
        fwrite(line.data(), 1, line.size(), m_file);
        // Flushed after each line, so the record has left the process's buffer even if the
        // simulator is ended abruptly.
        fflush(m_file);
    }
}

// Goes to standard output regardless of the echo setting and stays out of the file. It shares the
// lock with Line so that an answer does not land in the middle of a record.
void CSimRecorder::Reply(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_lock);
    fwrite(text.data(), 1, text.size(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

CSimNode::CSimNode(const Scenario& scenario, CSimRecorder& recorder) : m_scenario(scenario), m_rec(recorder) {}

// A std::thread that is destroyed while joinable ends the process, so the threads have to be
// stopped first.
CSimNode::~CSimNode() { Stop(); }

// Returns a copy, so callers hold one consistent set without keeping the lock. The mutex is not
// recursive: code that already holds m_stateLock, such as DeviceReply under AnswerOne, reads
// m_scenario.flags directly.
SimFlags CSimNode::Flags() {
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_scenario.flags;
}

// Tries the address once and reports the socket error. On failure the listening socket is closed
// and no thread has been started.
bool CSimNode::Start(std::string* error) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_listen == INVALID_SOCKET) {
        if (error) *error = "socket failed";
        return false;
    }
    BOOL reuse = TRUE;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof(reuse));
    sockaddr_in addr;
    memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = ::inet_addr(m_scenario.address.c_str());
    addr.sin_port = ::htons(static_cast<u_short>(m_scenario.port));
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(m_listen, 8) != 0) {
        if (error) *error = "cannot listen on " + m_scenario.address + ":" + std::to_string(m_scenario.port) +
                            " (error " + std::to_string(::WSAGetLastError()) + ")";
        ::closesocket(m_listen);
        m_listen = INVALID_SOCKET;
        return false;
    }
    // Reads the port back because port 0 lets the system choose one. This is done before the
    // accept thread starts.
    int len = sizeof(addr);
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ::ntohs(addr.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void CSimNode::Stop() {
    // The exchange lets one call do the work, so the destructor may follow an explicit Stop. It
    // also raises the flag that AcceptLoop and Serve test in their loops.
    if (m_stopping.exchange(true)) return;
    // Joined before the listener is closed and the list is walked, so no connection is added after
    // this point.
    if (m_acceptThread.joinable()) m_acceptThread.join();
    if (m_listen != INVALID_SOCKET) ::closesocket(m_listen);
    m_listen = INVALID_SOCKET;
    std::lock_guard<std::mutex> lock(m_connLock);
    for (auto& c : m_connections) {
        c->closing = true;
        ::shutdown(c->sock, SD_BOTH);
    }
    for (auto& c : m_connections)
        if (c->thread.joinable()) c->thread.join();
    m_connections.clear();
}

void CSimNode::AcceptLoop() {
    while (!m_stopping) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_listen, &set);
        // Waits at most 50 ms at a time, so that m_stopping is noticed even when nobody connects.
        timeval tv = {0, 50 * 1000};
        if (::select(0, &set, nullptr, nullptr, &tv) <= 0) continue;
        sockaddr_in peer;
        int len = sizeof(peer);
        SOCKET s = ::accept(m_listen, reinterpret_cast<sockaddr*>(&peer), &len);
        if (s == INVALID_SOCKET) continue;
        // Without this, TCP may gather small writes, and the one-byte sends of the split flag
        // would reach the client joined together.
        BOOL noDelay = TRUE;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
        std::lock_guard<std::mutex> lock(m_connLock);
        // Connections that have ended give their threads back here.
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            // Serve stores INVALID_SOCKET as one of its last steps, so the join here is short.
            // Nothing else removes ended connections while the node runs, so they remain listed
            // until the next client arrives.
            if ((*it)->sock == INVALID_SOCKET) {
                if ((*it)->thread.joinable()) (*it)->thread.join();
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
        std::unique_ptr<Connection> conn(new Connection);
        conn->id = m_nextId++;
        conn->sock = s;
        // The object stays at its address when the unique_ptr moves into the list, so the thread
        // can keep this pointer.
        Connection* raw = conn.get();
        m_rec.Line("open", "#" + std::to_string(raw->id) + " " + ::inet_ntoa(peer.sin_addr) + ":" +
                               std::to_string(::ntohs(peer.sin_port)));
        m_connections.push_back(std::move(conn));
        // Started while m_connLock is held, so whoever walks the list under that lock finds the
        // entry together with its thread.
        raw->thread = std::thread([this, raw] { Serve(raw); });
    }
}

// Runs on the connection's own thread from greeting to close. Each round reads the flags again, so
// a "set" command takes effect on open connections.
void CSimNode::Serve(Connection* c) {
    const std::string tag = "#" + std::to_string(c->id) + " ";
    SimFlags flags = Flags();
    std::string greeting;
    {
        // The greeting is copied under the lock and sent after its release, because a send can
        // block and would hold up the other users of the state.
        std::lock_guard<std::mutex> lock(m_stateLock);
        greeting = m_scenario.greeting + "\r\n\r\n";
    }
    if (!flags.silent) SendNow(c, greeting, flags.split);
    // Skips the loop below altogether, so the connection goes straight to its closing steps.
    bool closeNow = flags.closeAfterGreeting;
    std::string inbox;
    // Handles the complete lines in inbox and leaves the rest for later: "ab\ncd" yields the line
    // "ab\n" and keeps "cd" until its own line end arrives.
    auto handleLines = [&] {
        size_t end;
        while ((end = inbox.find('\n')) != std::string::npos) {
            const std::string line = inbox.substr(0, end + 1);
            inbox.erase(0, end + 1);
            m_rec.Line("rx", tag + EscapeBytes(line));
            // A silent node still records the line, which is why this test comes after the
            // recording.
            if (Flags().silent) continue;
            std::string command = line;
            while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
            // The exchange stands last, so it runs only for a device request made while the flag
            // is on. It is kept for the node, not the connection: a client that connects again
            // gets its answer.
            if (command == "config get devicejsonstring" && Flags().dropFirstDeviceRequest &&
                !m_deviceRequestDropped.exchange(true)) {
                // As a node that goes down while it builds the description: no answer, and
                // the link goes.
                closeNow = true;
                return;
            }
            const std::string reply = Answer(command);
            if (!reply.empty()) Deliver(c, reply);
        }
    };
    std::unique_ptr<char[]> buf(new char[65536]);
    while (!closeNow && !m_stopping && !c->closing) {
        flags = Flags();
        // Called every round so that a single held reply leaves once its time is up, even if the
        // client sends nothing more.
        FlushHeld(c, false);
        // The socket is left unread, so the client's data piles up in the TCP buffers until its
        // own sends stall.
        if (flags.stopReading) {
            ::Sleep(20);
            continue;
        }
        // Takes up lines that were received but not handled when reading was stopped; otherwise
        // they would wait for new bytes to arrive.
        handleLines();
        if (closeNow) break;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(c->sock, &set);
        // The short wait keeps the loop turning, so flags, held replies and the closing marks are
        // looked at about every 20 ms.
        timeval tv = {0, 20 * 1000};
        if (::select(0, &set, nullptr, nullptr, &tv) <= 0) continue;
        int n = ::recv(c->sock, buf.get(), 65536, 0);
        // Zero means that the client has closed its side, a negative value that the connection
        // failed or was shut down.
        if (n <= 0) break;
        inbox.append(buf.get(), static_cast<size_t>(n));
        // Bytes taken just as reading was being stopped wait, unread, until it resumes.
        if (Flags().stopReading) continue;
        handleLines();
        if (closeNow) break;
    }
    FlushHeld(c, true);
    {
        // Waits for a SendNow in progress to finish before the socket is closed. One that comes
        // later finds INVALID_SOCKET and returns, so it cannot write to a handle the system has
        // given to something else.
        std::lock_guard<std::mutex> lock(c->sendLock);
        ::closesocket(c->sock);
        m_rec.Line("closed", tag);
        std::lock_guard<std::mutex> connLock(m_connLock);
        c->sock = INVALID_SOCKET;
    }
}

// Holds sendLock for the whole text, so replies and bytes pushed by Control do not mix on the
// wire. The record gives the number of bytes actually sent, which is below the full size when the
// connection broke.
void CSimNode::SendNow(Connection* c, const std::string& bytes, bool split) {
    std::lock_guard<std::mutex> lock(c->sendLock);
    if (c->sock == INVALID_SOCKET) return;
    size_t sent = 0;
    while (sent < bytes.size()) {
        int chunk = split ? 1 : static_cast<int>(bytes.size() - sent);
        int n = ::send(c->sock, bytes.data() + sent, chunk, 0);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    // The record shows at most the first 96 bytes, followed by "...", since a device reply can be
    // very long.
    const size_t shown = bytes.size() < 96 ? bytes.size() : 96;
    m_rec.Line("tx", "#" + std::to_string(c->id) + " " + std::to_string(sent) + " " +
                         EscapeBytes(bytes.substr(0, shown)) + (shown < bytes.size() ? "..." : ""));
}

// Runs on the connection's thread, so the delay also holds back the commands behind this one: with
// 200 ms, three queued commands take at least 600 ms.
void CSimNode::Deliver(Connection* c, const std::string& bytes) {
    const SimFlags flags = Flags();
    if (flags.replyDelayMs > 0) ::Sleep(static_cast<DWORD>(flags.replyDelayMs));
    if (!flags.merge) {
        SendNow(c, bytes, flags.split);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(c->sendLock);
        // The time is taken for the first held reply only, so a later one does not extend the
        // wait.
        if (c->heldCount++ == 0) c->heldSince = ::GetTickCount();
        c->held += bytes;
    }
    // A second reply makes the pair due here at once; a first one normally stays held for Serve's
    // later rounds.
    FlushHeld(c, false);
}

void CSimNode::FlushHeld(Connection* c, bool force) {
    const SimFlags flags = Flags();
    std::string bytes;
    {
        std::lock_guard<std::mutex> lock(c->sendLock);
        if (c->heldCount == 0) return;
        // Due when forced, when merging has been switched off, when two replies are held, or when
        // the first has waited long enough. With mergeMs = 300, a lone reply held at tick 1000
        // goes out in the first round from tick 1300 on. The unsigned subtraction stays right when
        // the tick count wraps.
        const bool due = force || !flags.merge || c->heldCount >= 2 ||
                         ::GetTickCount() - c->heldSince >= static_cast<DWORD>(flags.mergeMs);
        if (!due) return;
        // Taken out under the lock and sent after its release, because SendNow locks the same
        // mutex, which is not recursive.
        bytes.swap(c->held);
        c->heldCount = 0;
    }
    SendNow(c, bytes, flags.split);
}

// The replies are joined and delivered as one text, so a preset counts as a single reply for delay
// and merging.
std::string CSimNode::Answer(const std::string& line) {
    // A preset is one line of several commands, each ended by ";".
    std::string replies;
    size_t start = 0;
    while (start <= line.size()) {
        size_t semi = line.find(';', start);
        const std::string part = Trim(line.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        // Empty parts are skipped, so the ";" that ends a preset adds no reply: "a;b;" gives the
        // parts "a", "b" and an empty one. A completely empty line is passed on and gets "unknown
        // command".
        if (!part.empty() || line.empty()) replies += AnswerOne(part);
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return replies;
}

// Holds m_stateLock for the whole command; the helpers called from here rely on it and must not
// lock it again. Each reply ends with an empty line, which marks its end for the client.
std::string CSimNode::AnswerOne(const std::string& command) {
    std::lock_guard<std::mutex> lock(m_stateLock);
    if (command == "config get devicejsonstring") return DeviceReply();
    if (command == "config get scenejsonstring") return SceneReply();
    if (command == "config get version") return "config get version:\r\n" + m_scenario.version + "\r\n\r\n";
    if (command == "matrix get") {
        std::string reply = "matrix information:";
        // The transmitter comes first, although the map is keyed by receiver: "TX-1 RX-W1-1". A
        // receiver without a source has no entry and is not listed.
        for (const auto& entry : m_scenario.matrix) reply += "\r\n" + entry.second + " " + entry.first;
        return reply + "\r\n\r\n";
    }
    // Answer has trimmed the text, so the blank at the end of the prefix means that at least one
    // argument follows. The number in substr is the prefix length and has to change with it.
    if (StartsWith(command, "matrix set ")) {
        SetMatrix(command.substr(11));
        return "matrix set ok\r\n\r\n";
    }
    if (StartsWith(command, "param get ")) {
        std::string reply = "param info:\r\n";
        bool first = true;
        for (const std::string& key : Words(command.substr(10))) {
            auto it = m_scenario.params.find(key);
            // Unknown names are answered too, so the reply has one line per name asked: "param get
            // W1 W9" may give "W1 Quad" and "W9 null".
            reply += (first ? "" : "\r\n") + key + " " + (it == m_scenario.params.end() ? "null" : it->second);
            first = false;
        }
        return reply + "\r\n\r\n";
    }
    if (StartsWith(command, "param set ")) {
        const std::string rest = Trim(command.substr(10));
        const size_t blank = rest.find(' ');
        // Only the first blank separates, so a value may contain blanks itself. A name without a
        // value stores nothing.
        if (blank != std::string::npos) m_scenario.params[rest.substr(0, blank)] = Trim(rest.substr(blank + 1));
        return "param set ok\r\n\r\n";
    }
    if (StartsWith(command, "scene active ")) {
        ActivateScene(Trim(command.substr(13)));
        return "scene active ok\r\n\r\n";
    }
    if (StartsWith(command, "scene connect ")) {
        ConnectScene(command.substr(14));
        return "scene connect ok\r\n\r\n";
    }
    if (StartsWith(command, "config set device sinkpower ")) {
        const std::vector<std::string> words = Words(command.substr(28));
        // The first word is the state and the others are the devices it applies to.
        for (size_t i = 1; i < words.size(); ++i) m_power[words[i]] = words[0];
        return "config set device sinkpower ok\r\n\r\n";
    }
    // Not echoed: a command text could hold a phrase that the client acts on.
    return "unknown command\r\n\r\n";
}

std::string CSimNode::DeviceReply() {
    std::string json = Compact(m_scenario.devices);
    // Whitespace after the array keeps the document valid and the reply too large.
    if (m_scenario.flags.oversizeDeviceJson && json.size() < kOversizeBytes) json.append(kOversizeBytes - json.size(), ' ');
    return "config get device json string:\r\n" + json + "\r\n\r\n";
}

std::string CSimNode::SceneReply() { return "config get scene json string:\r\n" + Compact(m_scenario.scenes) + "\r\n\r\n"; }

// Takes two forms, told apart by a comma. The one without commas puts a single transmitter on
// several receivers: "TX-1 RX-1 RX-2". The caller holds m_stateLock.
void CSimNode::SetMatrix(const std::string& text) {
    if (text.find(',') != std::string::npos) {
        // Preset form: "tx rx," pairs; an empty transmitter leaves the receiver dark.
        size_t start = 0;
        for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
            const std::string pair = text.substr(start, comma - start);
            // The pair is not trimmed before this search, because a leading blank stands for an
            // empty transmitter: " RX-5" has its blank at 0, so tx is empty and RX-5 goes dark. A
            // pair without a blank is taken as a receiver alone, with the same result.
            const size_t blank = pair.find(' ');
            const std::string tx = Trim(blank == std::string::npos ? std::string() : pair.substr(0, blank));
            const std::string rx = Trim(blank == std::string::npos ? pair : pair.substr(blank + 1));
            if (rx.empty()) continue;
            if (tx.empty() || tx == "NULL")
                m_scenario.matrix.erase(rx);
            else
                m_scenario.matrix[rx] = tx;
        }
        return;
    }
    const std::vector<std::string> words = Words(text);
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[0] == "NULL")
            m_scenario.matrix.erase(words[i]);
        else
            m_scenario.matrix[words[i]] = words[0];
    }
}

// Returns the first scene with that name, as a pointer into m_scenario, to be used while the
// caller holds m_stateLock.
const Json::Value* CSimNode::FindScene(const std::string& name) const {
    if (!m_scenario.scenes.isArray()) return nullptr;
    for (const Json::Value& scene : m_scenario.scenes)
        if (TextOf(scene, "name") == name) return &scene;
    return nullptr;
}

void CSimNode::ActivateScene(const std::string& name) {
    const size_t hyphen = name.find('-');
    // "W1-Quad" sets the parameter "W1" to "Quad". The first hyphen decides, so "W1-A-B" gives
    // "A-B". This happens before the lookup, so the parameter changes even for a name that has no
    // scene.
    if (hyphen != std::string::npos && hyphen > 0) m_scenario.params[name.substr(0, hyphen)] = name.substr(hyphen + 1);
    const Json::Value* scene = FindScene(name);
    if (!scene) return;
    // The layout's own sources go onto its receivers.
    const Json::Value& rx = (*scene)["rxArray"];
    const Json::Value& tx = (*scene)["txListArray"];
    for (Json::ArrayIndex r = 0; rx.isArray() && r < rx.size(); ++r) {
        for (Json::ArrayIndex c = 0; At(rx, r).isArray() && c < At(rx, r).size(); ++c) {
            const std::string receiver = CellDevice(At(At(rx, r), c));
            // The source grid may be smaller than the receiver grid: At gives null for what is
            // missing, the source is then empty, and the receiver keeps what it shows.
            const Json::Value& cell = At(At(tx, r), c);
            const std::string source = cell.isObject() ? CellDevice(At(cell["devices"], 0)) : std::string();
            if (!receiver.empty() && !source.empty()) m_scenario.matrix[receiver] = source;
        }
    }
}

// The scene name is followed by one source per cell, row by row. In a scene of 2 by 2, words[1]
// and words[2] fill the first row, and words[3] goes to r = 1, c = 0.
void CSimNode::ConnectScene(const std::string& text) {
    const std::vector<std::string> words = Words(text);
    if (words.empty()) return;
    const std::string& name = words[0];
    const size_t hyphen = name.find('-');
    if (hyphen != std::string::npos && hyphen > 0) m_scenario.params[name.substr(0, hyphen)] = name.substr(hyphen + 1);
    const Json::Value* scene = FindScene(words[0]);
    if (!scene) return;
    const int rows = (*scene)["n"].isNumeric() ? (*scene)["n"].asInt() : 0;
    const int cols = (*scene)["m"].isNumeric() ? (*scene)["m"].asInt() : 0;
    const Json::Value& rx = (*scene)["rxArray"];
    size_t k = 1;
    for (int r = 0; r < rows; ++r) {
        // k advances together with the column, also for a cell without a receiver, so the later
        // words keep their places. When the words run out, the remaining cells stay as they are.
        for (int c = 0; c < cols && k < words.size(); ++c, ++k) {
            const std::string receiver = CellDevice(At(At(rx, static_cast<Json::ArrayIndex>(r)), static_cast<Json::ArrayIndex>(c)));
            if (receiver.empty()) continue;
            // This command spells the empty source in lower case, whereas SetMatrix looks for
            // "NULL".
            if (words[k] == "null")
                m_scenario.matrix.erase(receiver);
            else
                m_scenario.matrix[receiver] = words[k];
        }
    }
}

// Carries out one control line and returns the text to print. Success ends with "ok" and the
// command, after any lines of data; a refused command returns a single "error" line instead.
std::vector<std::string> CSimNode::Control(const std::string& line) {
    std::vector<std::string> out;
    const std::string command = Trim(line);
    const size_t blank = command.find(' ');
    const std::string verb = command.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : command.substr(blank + 1);

    auto toAll = [this](const std::string& bytes) {
        std::vector<Connection*> live;
        {
            std::lock_guard<std::mutex> lock(m_connLock);
            for (auto& c : m_connections)
                if (c->sock != INVALID_SOCKET) live.push_back(c.get());
        }
        for (Connection* c : live) SendNow(c, bytes, Flags().split);
        return live.size();
    };

    if (verb == "set") {
        const std::vector<std::string> words = Words(rest);
        std::lock_guard<std::mutex> lock(m_stateLock);
        if (words.size() != 2 || !SetFlag(m_scenario.flags, words[0], words[1])) {
            out.push_back("error bad flag: " + rest);
            return out;
        }
    } else if (verb == "close") {
        std::lock_guard<std::mutex> lock(m_connLock);
        for (auto& c : m_connections) {
            if (c->sock == INVALID_SOCKET) continue;
            // The mark and the shutdown make Serve leave its loop; the connection's own thread
            // then closes the socket and records it.
            c->closing = true;
            ::shutdown(c->sock, SD_BOTH);
        }
    } else if (verb == "send") {
        std::string bytes;
        if (!UnescapeBytes(rest, bytes)) {
            out.push_back("error bad escape");
            return out;
        }
        toAll(bytes);
    } else if (verb == "notify") {
        toAll("notify endpoint " + rest + "\r\n\r\n");
    } else if (verb == "report") {
        // Sends the text of a "matrix get" reply without a request. AnswerOne has released
        // m_stateLock by the time it returns, which toAll needs because it calls Flags().
        toAll(AnswerOne("matrix get"));
    } else if (verb == "oversize") {
        // Without a number the size is the constant chosen to exceed the client's receive limit.
        // Text that is not a number reads as 0, which sends just the closing empty line.
        const size_t size = rest.empty() ? kOversizeBytes : strtoul(rest.c_str(), nullptr, 10);
        toAll(std::string(size, 'x') + "\r\n\r\n");
    } else if (verb == "state") {
        // One lock covers the three lists, so they show the same moment and not a command half
        // carried out.
        std::lock_guard<std::mutex> lock(m_stateLock);
        for (const auto& e : m_scenario.matrix) out.push_back("state matrix " + e.first + " " + e.second);
        for (const auto& e : m_scenario.params) out.push_back("state param " + e.first + " " + e.second);
        for (const auto& e : m_power) out.push_back("state power " + e.first + " " + e.second);
    } else if (verb == "connections") {
        std::lock_guard<std::mutex> lock(m_connLock);
        int live = 0;
        // Entries whose socket is gone may still be listed until AcceptLoop removes them, so the
        // live ones are counted instead of taking the list's size.
        for (auto& c : m_connections) live += c->sock != INVALID_SOCKET;
        out.push_back("connections " + std::to_string(live));
    } else {
        out.push_back("error unknown control command: " + command);
        return out;
    }
    out.push_back("ok " + command);
    return out;
}
