/*
 * Converts text between wide, UTF-8 and ANSI form, finds and creates folders, reads the local
 * address and takes FTP addresses apart. The conversions share ToWide and ToNarrow, which return
 * an empty string for null or empty input and when the conversion fails. ParseFtpUrl tries fixed
 * field lists in turn through TryPattern, whose Read functions advance one shared pointer through
 * the text.
 */
#include <winsock2.h>
#include <windows.h>
#include "app/Helpers.h"
#include <cstring>
#include <vector>

namespace {

std::wstring ToWide(const char* text, UINT codePage) {
    if (!text || !*text) return std::wstring();
    // The length -1 makes the count include the terminator: "abc" gives 4. Building the result
    // from buf.data() drops it again.
    int n = ::MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::vector<wchar_t> buf(n, 0);
    if (::MultiByteToWideChar(codePage, 0, text, -1, buf.data(), n) <= 0) return std::wstring();
    return std::wstring(buf.data());
}

std::string ToNarrow(const wchar_t* text, UINT codePage) {
    if (!text || !*text) return std::string();
    // The last two arguments must be null for CP_UTF8. With an ANSI code page, a character it
    // lacks is replaced, not reported.
    int n = ::WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::vector<char> buf(n, 0);
    if (::WideCharToMultiByte(codePage, 0, text, -1, buf.data(), n, nullptr, nullptr) <= 0) return std::string();
    return std::string(buf.data());
}

}  // namespace

std::wstring Utf8ToWString(const char* text) { return ToWide(text, CP_UTF8); }
std::wstring Utf8ToWide(const char* text) { return ToWide(text, CP_UTF8); }
std::string WStringToUtf8(const wchar_t* text) { return ToNarrow(text, CP_UTF8); }
std::wstring AnsiToWString(const char* text) { return ToWide(text, CP_ACP); }
std::string WStringToAnsi(const wchar_t* text) { return ToNarrow(text, CP_ACP); }

std::wstring GetModuleDirW() {
    wchar_t buf[1024] = {0};
    ::GetModuleFileNameW(nullptr, buf, 1023);
    std::wstring path(buf);
    size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::string GetModuleDir() {
    wchar_t buf[1024] = {0};
    ::GetModuleFileNameW(nullptr, buf, 1023);
    std::string path = WStringToAnsi(buf);
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void MakeDirPath(const char* path) {
    if (!path) return;
    const char* first = strchr(path, '\\');
    if (!first) return;
    for (const char* p = strchr(first + 1, '\\'); p; p = strchr(p + 1, '\\')) {
        std::string level(path, p - path + 1);
        ::CreateDirectoryA(level.c_str(), nullptr);
    }
}

void MakeDirPathW(const wchar_t* path) {
    if (!path) return;
    const wchar_t* first = wcschr(path, L'\\');
    if (!first) return;
    for (const wchar_t* p = wcschr(first + 1, L'\\'); p; p = wcschr(p + 1, L'\\')) {
        std::wstring level(path, p - path + 1);
        ::CreateDirectoryW(level.c_str(), nullptr);
    }
}

// A folder counts as well, and so does a wildcard pattern with at least one match.
int FileExists(const wchar_t* path) {
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW(path, &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    ::FindClose(h);
    return 1;
}

// Gives the first IPv4 address listed for the host name. Winsock must have been started, or
// gethostname fails and the result is empty.
std::string GetLocalIpAddress() {
    char name[155] = {0};
    if (::gethostname(name, sizeof(name) - 1) != 0) return std::string();
    hostent* host = ::gethostbyname(name);
    if (!host || host->h_addrtype != AF_INET || !host->h_addr_list || !host->h_addr_list[0]) return std::string();
    in_addr a;
    memcpy(&a, host->h_addr_list[0], sizeof(a));
    // inet_ntoa returns a buffer that its next call on this thread overwrites, so the text is
    // copied at once.
    const char* dotted = ::inet_ntoa(a);
    return dotted ? std::string(dotted) : std::string();
}

// True only when at least one sequence of three or four bytes is found and none of these is
// broken. ASCII, two-byte sequences and stray continuation bytes are skipped without counting, so
// C3 A9 alone gives false.
bool IsUtf8Text(const char* text) {
    if (!text) return false;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    size_t len = strlen(text);
    if (len < 3) return false;
    bool found = false;
    for (size_t i = 0; i < len;) {
        // Counts the leading one bits, which give the sequence length: E4 is 1110 0100, so 3, and
        // two continuation bytes must follow.
        int ones = 0;
        while (ones < 5 && (s[i] & (0x80 >> ones))) ++ones;
        if (ones < 3) { ++i; continue; }
        if (ones > 4) return false;
        size_t follow = ones - 1;
        if (i + follow >= len) return false;
        for (size_t k = 1; k <= follow; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return false;
        found = true;
        i += ones;
    }
    return found;
}

namespace {

// The address patterns, each as a list of fields. A field reads up to (not including) one
// of its stop characters; the port reads digits; the path reads up to white space. Every
// text field holds at most 259 characters, so a longer one fails its pattern.
enum FieldKind { kUser, kPassword, kHost, kPort, kPath };
struct Field { FieldKind kind; const char* stops; char after; };

bool ReadText(const char*& p, const char* stops, char* out) {
    size_t n = 0;
    // The end of the text is tested first because strchr would also match the terminator.
    while (*p && !strchr(stops, *p)) {
        if (n >= 259) return false;
        out[n++] = *p++;
    }
    out[n] = 0;
    return n > 0;
}

bool ReadPort(const char*& p, int* port) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    long long v = 0;
    bool any = false;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        // Checked after each digit, so v cannot overflow long long; 2147483647 passes and
        // 2147483648 fails.
        if (v > 0x7FFFFFFF) return false;
        ++p;
        any = true;
    }
    if (!any) return false;
    *port = static_cast<int>(*start == '-' ? -v : v);
    return true;
}

bool ReadPath(const char*& p, char* out) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') ++p;
    size_t n = 0;
    while (*p && !strchr(" \t\r\n\v\f", *p)) {
        if (n >= 259) return false;
        out[n++] = *p++;
    }
    out[n] = 0;
    return n > 0;
}

bool TryPattern(const char* rest, const Field* fields, size_t count, FtpUrlParts* out) {
    // Filled as a local copy, so a pattern that fails halfway leaves out untouched. Port 21 stays
    // when the pattern has no port field.
    FtpUrlParts t;
    memset(&t, 0, sizeof(t));
    t.port = 21;
    const char* p = rest;
    for (size_t i = 0; i < count; ++i) {
        const Field& f = fields[i];
        bool ok = false;
        switch (f.kind) {
        case kUser: ok = ReadText(p, f.stops, t.user); break;
        case kPassword: ok = ReadText(p, f.stops, t.password); break;
        case kHost: ok = ReadText(p, f.stops, t.host); break;
        case kPort: ok = ReadPort(p, &t.port); break;
        case kPath: ok = ReadPath(p, t.path); break;
        }
        if (!ok) return false;
        // A separator is consumed here. Where after is 0 the pointer stays on the stop character,
        // which is how the path keeps its leading slash.
        if (f.after) {
            if (*p != f.after) return false;
            ++p;
        }
    }
    *out = t;
    return true;
}

}  // namespace

int ParseFtpUrl(const char* url, FtpUrlParts* parts) {
    if (!url || !parts || _strnicmp(url, "ftp://", 6) != 0) return 0;
    const char* rest = url + 6;
    static const Field userPassHostPortPath[] = {
        { kUser, ":", ':' }, { kPassword, "@", '@' }, { kHost, ":", ':' }, { kPort, "", 0 }, { kPath, "", 0 } };
    static const Field hostPortPath[] = { { kHost, ":", ':' }, { kPort, "", 0 }, { kPath, "", 0 } };
    static const Field userPassHostPath[] = {
        { kUser, ":", ':' }, { kPassword, "@", '@' }, { kHost, "/", 0 }, { kPath, "", 0 } };
    static const Field hostPath[] = { { kHost, "/", 0 }, { kPath, "", 0 } };
    struct Pattern { const Field* fields; size_t count; };
    // The order matters: "h:2121/f" must meet hostPortPath before hostPath, which would take
    // "h:2121" as the host and leave port 21. The first pattern reads h as the user and fails for
    // want of an @.
    static const Pattern patterns[] = {
        { userPassHostPortPath, 5 }, { hostPortPath, 3 }, { userPassHostPath, 4 }, { hostPath, 2 } };
    for (const Pattern& pat : patterns)
        if (TryPattern(rest, pat.fields, pat.count, parts)) return 1;
    return 0;
}
