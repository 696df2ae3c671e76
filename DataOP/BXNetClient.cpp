#include "DataOP/BXNetClient.h"

#include "DataOP/BXFrame.h"
#include "DataOP/BXMessages.h"
#include "DataOP/SessionStore.h"
#include "app/Helpers.h"
#include "app/LogFile.h"
#include <cstring>

CBXNetClient* CBXNetClient::GetInstance() {
    // Made on first use, with initialisation that is thread-safe since C++11, and not deleted
    // here, so its destructor does not run at process exit.
    static CBXNetClient* s_instance = new CBXNetClient();
    return s_instance;
}

CBXNetClient::CBXNetClient() = default;

CBXNetClient::~CBXNetClient() {
    // The threads call this class's virtual operations, so they end before it goes.
    Shutdown();
}

void CBXNetClient::SetServer(const std::wstring& address, int port) {
    m_strServer = address;
    m_nServerPort = port;
}

int CBXNetClient::ConnectServer() {
    SetAutoReconnect(1);
    // With a receive thread already running the link is kept and only the login is repeated; a
    // second Connect is not tried.
    if (GetThreadState() == kThreadRunning) {
        SendLogin();
        ::Sleep(1000);
        return 1;
    }
    CSessionStore::GetInstance();
    const std::string address = WStringToUtf8(m_strServer);
    if (!Connect(address.c_str(), m_nServerPort)) {
        ReportConnectStatus(-1);
        return 0;
    }
    ReportConnectStatus(1);
    SendLogin();
    ::Sleep(1000);
    return 1;
}

// Without this, SendLogin after a reconnect would take the new link for logged in and send no
// request.
void CBXNetClient::OnDisconnect() { m_bLoggedIn = 0; }

void CBXNetClient::Heartbeat() { SendHeaderOnly(0x1003); }

int CBXNetClient::SendHeaderOnly(uint32_t msgId) {
    const std::string frame = BXBuildHeaderOnly(msgId);
    return SendData(static_cast<int>(frame.size()), frame.data());
}

int CBXNetClient::SendLogin() {
    if (m_bLoggedIn) {
        PostToOwner(WM_BX_LOGIN_RSP, 0, 0);
        return 1;
    }
    CSessionStore* session = CSessionStore::GetInstance();
    // Each text falls back to the built-in one by itself, so a session with one text set sends
    // that one and the default.
    const std::string text1 =
        session->LoginText1().empty() ? std::string(HALVANE_BX_LOGIN_TEXT) : WStringToUtf8(session->LoginText1());
    const std::string text2 =
        session->LoginText2().empty() ? std::string(HALVANE_BX_LOGIN_TEXT) : WStringToUtf8(session->LoginText2());
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    const std::string frame = BXBuildLogin(text1, text2, now, HALVANE_BX_IDENTITY);
    return SendData(static_cast<int>(frame.size()), frame.data());
}

int CBXNetClient::SendWallLayout(const char* text1, const char* text2, int32_t number, const char* localAddress,
                                 const char* layout) {
    const std::string frame = BXBuildWallLayout(text1, text2, number, localAddress, layout);
    return SendData(static_cast<int>(frame.size()), frame.data());
}

int CBXNetClient::PostToOwner(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND owner = GetOwnerHwnd();
    // No owner and a failed post both give 0, so a caller with a payload has one case in which to
    // free it.
    if (!owner) return 0;
    return ::PostMessageW(owner, message, wParam, lParam) ? 1 : 0;
}

HWND CBXNetClient::LiveOwner() {
    HWND owner = GetOwnerHwnd();
    // The window can still go away after this test, so callers must check the result of their post
    // as well.
    return owner && ::IsWindow(owner) ? owner : nullptr;
}

char* CBXNetClient::FindFrame() {
    uint32_t length = 0;
    // The capacity is one less than the buffer, so a frame that claims kRecvBufferSize bytes is
    // already malformed.
    switch (BXCheckFrame(m_recvBuf, m_nRecvLen, kRecvBufferSize - 1, &length)) {
    case BXFrameState::kIncomplete:
        return nullptr;
    case BXFrameState::kMalformed:
        DropLinkAsLost(BXReadHeader(m_recvBuf).length);
        return nullptr;
    case BXFrameState::kComplete:
        break;
    }
    m_nFrameLen = length;
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    CLogFile::GetInstance()->Write("\n %.4u-%.2u-%.2u %.2u:%.2u:%.2u.%.3u recv len=%d, msgid=%x\n", unsigned(t.wYear),
                                   unsigned(t.wMonth), unsigned(t.wDay), unsigned(t.wHour), unsigned(t.wMinute),
                                   unsigned(t.wSecond), unsigned(t.wMilliseconds), int(length),
                                   BXReadHeader(m_recvBuf).msgId);
    return m_recvBuf;
}

void CBXNetClient::ConsumeFrame() {
    uint32_t length = m_nFrameLen;
    // Cleared before the test, so a second call without a new FindFrame removes nothing.
    m_nFrameLen = 0;
    if (length == 0 || length > m_nRecvLen) return;
    // The ranges can overlap, which memmove allows: with 100 bytes held and a frame of 40, the
    // last 60 move to the front, where FindFrame looks next.
    memmove(m_recvBuf, m_recvBuf + length, m_nRecvLen - length);
    m_nRecvLen -= length;
}

void CBXNetClient::DropLinkAsLost(uint32_t length) {
    CLogFile::GetInstance()->Write("Binary frame length %u cannot be a frame; the link is dropped", unsigned(length));
    ++m_nDroppedFrames;
    // Nothing behind a broken length can be trusted to start a frame.
    m_nRecvLen = 0;
    // The receive thread leaves its loop after this pass as it does for any lost link:
    // it closes the socket, runs the loss handling and, when asked to, reconnects.
    // TODO: a base operation for "this link is lost" would keep the base's state its own;
    // this is safe because only the receive thread (this one) records why it leaves.
    m_nCloseReason = kCloseLost;
    int running = kThreadRunning;
    // Changes the state only from running, so a stop that another thread has already begun is not
    // overwritten.
    m_nThreadState.compare_exchange_strong(running, kThreadStopping);
}

int CBXNetClient::HandleFrame(char* frame) {
    const uint32_t length = m_nFrameLen;
    if (!frame || length < kBXHeaderSize) return 1;
    // A false result costs this one frame: it is counted and logged, and the 1 returned below
    // keeps the link.
    if (!Dispatch(frame, length)) {
        ++m_nDroppedFrames;
        CLogFile::GetInstance()->Write("Malformed binary frame msgid=%x len=%u dropped", BXReadHeader(frame).msgId,
                                       unsigned(length));
    }
    return 1;
}

bool CBXNetClient::Dispatch(const char* frame, uint32_t length) {
    const ReplyRoute* route = FindRoute(BXReadHeader(frame).msgId);
    return route ? (this->*route->handler)(frame, length, *route) : true;
}
