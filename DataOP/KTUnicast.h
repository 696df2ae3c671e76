#pragma once
// CKTUnicast: the unicast side of the casting group: a value and a socket that is never
// opened in this release. Owned by CKT0707Multicast; user-interface thread.
#include <winsock2.h>
#include <cstdint>

class CKTUnicast {
public:
    CKTUnicast();
    virtual ~CKTUnicast();
    CKTUnicast(const CKTUnicast&) = delete;
    CKTUnicast& operator=(const CKTUnicast&) = delete;

    SOCKET GetSocket() const { return m_socket; }

private:
    int32_t m_value;
    SOCKET m_socket;
};
