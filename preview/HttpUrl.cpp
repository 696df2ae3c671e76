#include "preview/HttpUrl.h"
#include <cstring>

bool ParseHttpUrl(const char* url, std::string* server, std::string* path) {
    if (server) server->clear();
    if (path) path->clear();
    if (!url) return false;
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
