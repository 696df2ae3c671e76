#include "preview/HttpUrl.h"
#include <cstring>

bool ParseHttpUrl(const char* url, std::string* server, std::string* path) {
    if (server) server->clear();
    if (path) path->clear();
    if (!url) return false;
    // The address comes from the node's description of its devices and ends up in the
    // request line: a CR or LF would let it add header lines of its own.
    for (const char* c = url; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) return false;
    const char* p = url;
    if (strncasecmp(p, "http://", 7) == 0) p += 7;
    const char* end = p;
    while (*end && *end != '/' && *end != ':' && *end != '?') ++end;
    if (end == p) return false;
    if (server) server->assign(p, end);
    const char* slash = strchr(end, '/');
    if (path) *path = slash ? std::string(slash) : std::string("/");
    return true;
}
