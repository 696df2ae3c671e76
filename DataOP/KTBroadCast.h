#pragma once
// CKTBroadCast: the broadcast side of the casting group. It holds an address block, a
// value and a socket that is never opened in this release; the destructor closes only a
// socket it would have opened. Owned by CKT0707Multicast; user-interface thread.
#include <winsock2.h>
#include <cstdint>

class CKTBroadCast {
public:
    CKTBroadCast();
    virtual ~CKTBroadCast();
    CKTBroadCast(const CKTBroadCast&) = delete;
    CKTBroadCast& operator=(const CKTBroadCast&) = delete;

    SOCKET GetSocket() const { return m_socket; }

private:
    unsigned char m_block[64];
    int32_t m_value;
    SOCKET m_socket;
};
