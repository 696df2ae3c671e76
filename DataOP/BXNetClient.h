#pragma once
// CBXNetClient: the client of the node's binary protocol on the TCP client base. It cuts
// the big-endian frames, logs in, keeps the link alive and turns replies and notices into
// store updates and posted messages (DataOP/BXMessages.h). The product creates the one
// instance through GetInstance and never gives it an address, so it never connects; tests
// make their own instances and connect them to a test node.
//
// Threads: the frame operations and every reply handler run on the receive thread;
// ConnectServer and SendLogin on the reconnect thread (or a test's thread); the request
// builders on any thread, through the base's locked send queue.
#include "DataOP/NetTcpC.h"
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#ifndef HALVANE_BX_LOGIN_TEXT
#define HALVANE_BX_LOGIN_TEXT "quiver"        // login text when the session store has none
#endif
#ifndef HALVANE_BX_IDENTITY
#define HALVANE_BX_IDENTITY "HV7Q2M4K9X1C5R8T"  // this deployment's 16-character client identity
#endif

class CBeReader;

class CBXNetClient : public CNetTcpC {
public:
    static CBXNetClient* GetInstance();

    CBXNetClient();
    ~CBXNetClient() override;

    // Stores the node's address (dotted IPv4, wide) and port for ConnectServer.
    void SetServer(const std::wstring& address, int port);
    const std::wstring& GetServer() const { return m_strServer; }
    int GetServerPort() const { return m_nServerPort; }

    // Connects when no receive thread runs, then logs in and waits a second: 1 or 0.
    // Switches auto-reconnect on.
    int ConnectServer();
    int Reconnect() override { return ConnectServer(); }
    void OnDisconnect() override;
    void Heartbeat() override;
    char* FindFrame() override;
    void ConsumeFrame() override;
    // Always 1: a reply never closes the link. A malformed frame is dropped whole.
    int HandleFrame(char* frame) override;

    int SendHeaderOnly(uint32_t msgId);
    // While logged in only repeats WM_BX_LOGIN_RSP (0) to the owner; otherwise queues the
    // login request. Returns what the queue said (1 when only the message was posted).
    int SendLogin();
    // All texts narrow (UTF-8); the layout text comes from BXWallLayoutText.
    int SendWallLayout(const char* text1, const char* text2, int32_t number, const char* localAddress,
                       const char* layout);
    // Posts to the owner window when there is one: 1 posted, 0 not (the caller then frees
    // any payload).
    int PostToOwner(UINT message, WPARAM wParam, LPARAM lParam);

    bool IsLoggedIn() const { return m_bLoggedIn != 0; }
    // Frames dropped because their body ran short or a length did not fit; tests read it.
    long GetDroppedFrameCount() const { return m_nDroppedFrames; }

private:
    // The common reply body: result, device name, device id, device type.
    struct RspCommon {
        int32_t result = 0;
        std::string devName;
        int32_t devId = 0;
        int32_t devType = 0;
    };
    struct NoticeCommon {
        std::string devName;
        int32_t devId = 0;
        int32_t devType = 0;
        uint8_t count = 0;
    };
    static bool ParseRsp(CBeReader& r, RspCommon* out);
    static bool ParseNotice(CBeReader& r, NoticeCommon* out);
    // Two 32-bit words of a pair list: alarm type and value, or parameter number and value.
    struct WordPair {
        uint32_t first = 0;
        uint32_t second = 0;
    };
    // The common body and, when its result is 0, the count and pairs that follow it (no
    // pairs otherwise); false for a frame that runs short.
    static bool ReadCommonPairs(CBeReader& r, RspCommon* c, std::vector<WordPair>* pairs);

    // Dispatches one whole frame; false when its body was malformed (nothing was done).
    bool Dispatch(const char* frame, uint32_t length);
    // The owner's window when it is a live window, else null.
    HWND LiveOwner();
    // The link cannot go on after this frame: forget the buffered bytes and let the
    // receive thread find the link lost.
    void DropLinkAsLost(uint32_t length);

    // Reply and notice handlers (BXNetClientOnRsp.cpp): each reads the whole layout it
    // needs before it changes anything, and returns false for a frame that runs short.
    // One row of kRoutes per message id names the handler and what it needs besides the
    // frame: the window message it posts, flags and the shape of fields it only checks.
    struct ReplyRoute;
    typedef bool (CBXNetClient::*ReplyHandler)(const char* frame, uint32_t length, const ReplyRoute& route);
    enum RouteFlags : uint32_t {
        kNullTextAllowed = 1,   // OnUrlOrText: a length word of 0 posts a null text
        kAlarmCondition = 2,    // OnSensorPairs: the pairs are alarm conditions, not actions
    };
    struct ReplyRoute {
        uint32_t msgId;
        ReplyHandler handler;
        UINT message;         // what the handler posts; 0 when it posts nothing
        uint32_t flags;
        const char* layout;   // fields read and not kept: 'T' text field, 'W' 32-bit word
    };
    static const ReplyRoute kRoutes[];
    // The row of a message id, or null for the ids the client ignores.
    static const ReplyRoute* FindRoute(uint32_t msgId);

    // Posts the route's message with the result word (lParam 0); true, so a handler can end
    // with it.
    bool PostResult(const ReplyRoute& route, int32_t result);

    bool OnStatusChangeNoticeReq(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnShapeOnly(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnCommonShapeOnly(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnLoginRsp(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnLogoutRsp(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnEnquireLinkRsp(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnStateRsp(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnUrlOrText(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnSceneQueryRsp(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnRsp2008(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnSensorHandleQueryRsp(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnKeyLearningRecordRsp(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnStatusData(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnSensorPairs(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnDeviceParameterSetRsp(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnKeyLearningRsp(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnDeviceParameterQueryRsq(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnVariableValueQueryRsp(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnRsp211E(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnVideoWallStatusQueryRsp(const char* frame, uint32_t length, const ReplyRoute& route);
    bool OnNoticeRecord(const char* frame, uint32_t length, const ReplyRoute& route);

    std::atomic<int> m_bLoggedIn{0};
    std::wstring m_strServer;
    int m_nServerPort = 0;
    uint32_t m_nFrameLen = 0;                // length of the frame FindFrame returned; receive thread
    std::atomic<long> m_nDroppedFrames{0};
};
