/*
 * Clears the peer map first; the member senders then release their own sockets.
 */
#include "DataOP/KT0707Multicast.h"

CKT0707Multicast::CKT0707Multicast(CWnd* mainWindow) : m_value(0) { (void)mainWindow; }

CKT0707Multicast::~CKT0707Multicast() { m_peers.clear(); }
