/*
 * Closes its socket on destruction; copying is deleted, so no handle closes twice.
 */
#include "DataOP/KTUnicast.h"

CKTUnicast::CKTUnicast() : m_value(0), m_socket(INVALID_SOCKET) {}

CKTUnicast::~CKTUnicast() {
    if (m_socket != INVALID_SOCKET) ::closesocket(m_socket);
}
