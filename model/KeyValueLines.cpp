/*
 * Walks the text once with a single pointer, measuring each line in place and copying only the
 * keys and values.
 */
#include "KeyValueLines.h"

#include <cstring>

void ParseKeyValueLines(const char* text, std::map<std::string, std::string>& map)
{
    if (text == nullptr)
        return;

    const char* p = text;
    while (*p != '\0')
    {
        const size_t len = std::strcspn(p, "\r\n");
        if (len > 0)
        {
            // Bounded by len, so a blank in a later line is never found.
            const char* blank = static_cast<const char*>(std::memchr(p, ' ', len));
            if (blank != nullptr && blank != p)
            {
                const char* end = p + len;
                map.emplace(std::string(p, blank), std::string(blank + 1, end));
            }
        }
        p += len;
        p += std::strspn(p, "\r\n");
    }
}
