#pragma once
// Splits an "http://" address into its server name and object path, the way the preview
// and the logo downloads need them: a port in the address is dropped (both always connect
// to port 80), a missing path is "/". Any thread.
#include <string>

// false when the address names no server or holds a control character (CR, LF, ...).
bool ParseHttpUrl(const char* url, std::string* server, std::string* path);
