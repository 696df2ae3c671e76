// The idle casting group lives as long as the main window and must never touch a socket:
// a group that closed a handle it never opened could take down an unrelated link.
#include <gtest/gtest.h>

#include "DataOP/KT0707Multicast.h"
#include "tests/DataOP/BXTestSupport.h"

TEST(CastGroup, ConstructAndDestroy_TouchesNoSocket) {
    bxtest::TestNode node;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ::inet_addr("127.0.0.1");
    a.sin_port = htons(static_cast<u_short>(node.Port()));
    ASSERT_EQ(0, ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    ASSERT_TRUE(node.Accept());

    bxtest::RecorderWnd mainWindow;
    {
        CKT0707Multicast group(&mainWindow);
        EXPECT_EQ(INVALID_SOCKET, group.GetBroadcast().GetSocket());
        EXPECT_EQ(INVALID_SOCKET, group.GetUnicast().GetSocket());
        EXPECT_EQ(0u, group.GetPeerCount());
    }

    // The socket made before is still open and working.
    ASSERT_EQ(4, ::send(s, "ping", 4, 0));
    ASSERT_TRUE(node.WaitReceived(4));
    EXPECT_EQ("ping", node.Received());
    ::closesocket(s);
}
