#pragma once
// CKT0707Multicast: the casting group of the main window: a broadcast and a unicast
// sender and a map of peers. The main window holds one as a member for its whole life;
// nothing opens a socket, sends or receives through it in this release, so the map stays
// empty. User-interface thread.
#include "DataOP/KTBroadCast.h"
#include "DataOP/KTUnicast.h"
#include <cstdint>
#include <map>
#include <string>

class CWnd;

class CKT0707Multicast {
public:
    // The window would receive the group's results; since nothing is cast it is not kept.
    explicit CKT0707Multicast(CWnd* mainWindow);
    virtual ~CKT0707Multicast();
    CKT0707Multicast(const CKT0707Multicast&) = delete;
    CKT0707Multicast& operator=(const CKT0707Multicast&) = delete;

    const CKTBroadCast& GetBroadcast() const { return m_broadcast; }
    const CKTUnicast& GetUnicast() const { return m_unicast; }
    size_t GetPeerCount() const { return m_peers.size(); }

private:
    CKTBroadCast m_broadcast;
    CKTUnicast m_unicast;
    int32_t m_value;
    std::map<std::string, uint32_t> m_peers;   // peer name -> IPv4 address
};
