/*
 * Starts with a zeroed block and INVALID_SOCKET, not 0, which could be a real handle.
 */
#include "DataOP/KTBroadCast.h"
#include <cstring>

CKTBroadCast::CKTBroadCast() : m_value(0), m_socket(INVALID_SOCKET) { memset(m_block, 0, sizeof(m_block)); }

CKTBroadCast::~CKTBroadCast() {
    if (m_socket != INVALID_SOCKET) ::closesocket(m_socket);
}
