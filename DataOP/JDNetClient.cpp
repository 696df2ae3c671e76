#include "DataOP/JDNetClient.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <json/json.h>

#include "DataOP/Messages.h"
#include "DataOP/PostText.h"
#include "app/Helpers.h"
#include "app/LogFile.h"
#include "model/JsonDataManager.h"

namespace {

std::atomic<CJDNetClient*> g_instance{nullptr};

CCriticalSection& InstanceLock() {
    static CCriticalSection lock;
    return lock;
}

// The reader throws rather than reports for some documents (one nested deeper than its
// limit, for one); those do not parse either, as the store reads them too.
bool ParsesAsJson(const char* text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    const size_t length = strlen(text);
    try {
        return reader->parse(text, text + length, &root, &errors);
    } catch (const Json::Exception&) {
        return false;
    }
}

}  // namespace

CJDNetClient* CJDNetClient::GetInstance() {
    CJDNetClient* client = g_instance;
    if (client) return client;
    CScopedLock lock(InstanceLock());
    if (!g_instance) g_instance = new CJDNetClient;
    return g_instance;
}

CJDNetClient* CJDNetClient::PeekInstance() { return g_instance; }

void CJDNetClient::DeleteInstance() {
    CJDNetClient* client;
    {
        CScopedLock lock(InstanceLock());
        client = g_instance.exchange(nullptr);
    }
    if (!client) return;
    client->Disconnect();
    delete client;  // joins both threads
}

CJDNetClient::CJDNetClient() : m_pStore(CJsonDataManager::GetInstance()) {}

CJDNetClient::~CJDNetClient() {
    // The threads call this class's frame operations; they must end before its part goes.
    Shutdown();
}

void CJDNetClient::SetServer(const wchar_t* address, int port) {
    m_strNodeAddr = address ? address : L"";
    m_nNodePort = port;
}

int CJDNetClient::ConnectServer() {
    m_bAutoReconnect = 1;
    if (m_nThreadState == kNoThread) {
        const std::string address = WStringToUtf8(m_strNodeAddr);
        if (!Connect(address.c_str(), m_nNodePort)) return 0;
    }
    ::Sleep(GetTimings().connectServerSettleMs);
    return 1;
}

bool CJDNetClient::IsFieldSendable(const std::string& field, const char* separators) {
    for (unsigned char c : field) {
        if (c < 0x20 || c == 0x7F) return false;
        if (separators && c && strchr(separators, c)) return false;
    }
    return true;
}

void CJDNetClient::LogRefused(const char* why, const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c == '\r') shown += "\\r";
        else if (c == '\n') shown += "\\n";
        else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            snprintf(hex, sizeof(hex), "\\x%02X", c);
            shown += hex;
        } else {
            shown += static_cast<char>(c);
        }
    }
    CLogFile::GetInstance()->Write("Command not sent (%s): %s", why, shown.c_str());
}

int CJDNetClient::SendLine(const char* prefix, const char* text, const char* separators) {
    std::string line(prefix);
    if (text) line += text;
    // The prefix is this client's own; only the text can bring in what would cut the line.
    if (text && !IsFieldSendable(text, separators)) {
        LogRefused(separators && *separators ? "a control character or a separator in a name"
                                             : "a control character in the text",
                   line);
        return 0;
    }
    line += "\r\n";
    return SendData(static_cast<int>(line.size()), line.data());
}

int CJDNetClient::SendMatrixGet() {
    // Set before queuing, so that a reply arriving at once is let through.
    m_bMatrixAwaited = 1;
    return SendData(12, "matrix get\r\n");
}

// Every text of these commands is made of names and blanks, so any ';' (where the node cuts
// a line into commands) came with a name; "matrix set" also takes receivers in pairs
// separated by ',' (the quick preset's form), which a name must not fake.
void CJDNetClient::SendMatrixSet(const char* text) { SendLine("matrix set ", text, ";,"); }
void CJDNetClient::SendSceneActive(const char* text) { SendLine("scene active ", text, ";"); }
void CJDNetClient::SendSinkPower(const char* text) { SendLine("config set device sinkpower ", text, ";"); }
void CJDNetClient::SendParamSet(const char* text) { SendLine("param set ", text, ";"); }

void CJDNetClient::SendParamGet(const char* text) {
    // Set before queuing, as for the matrix: the receive thread may handle the reply
    // before this thread would come back from SendData. Set also when the queue refuses.
    m_bParamPending = 1;
    SendLine("param get ", text, ";");
}

// A whole command text (a quick preset, a "scene connect" line): its ';' are its own, and
// the code that builds it checks the names that go into it.
int CJDNetClient::SendCommand(const char* text) { return SendLine("", text, ""); }

void CJDNetClient::Heartbeat() { SendData(20, "config get version\r\n"); }

void CJDNetClient::OnReconnected() { ReportConnectStatus(1); }

char* CJDNetClient::FindFrame() {
    m_nFrameEnd = 0;
    if (m_nRecvLen < 4) return nullptr;
    static const char kMark[4] = {'\r', '\n', '\r', '\n'};
    // A description of several megabytes arrives in many chunks and is searched again after
    // each; memchr keeps those searches cheap.
    const char* const end = m_recvBuf + m_nRecvLen;
    for (const char* p = m_recvBuf; end - p >= 4;) {
        const char* cr = static_cast<const char*>(memchr(p, '\r', static_cast<size_t>(end - p - 3)));
        if (!cr) break;
        if (memcmp(cr, kMark, 4) == 0) {
            const DWORD at = static_cast<DWORD>(cr - m_recvBuf);
            memset(m_recvBuf + at, 0, 4);
            m_nFrameEnd = at + 4;
            return m_recvBuf;
        }
        p = cr + 1;
    }
    return nullptr;
}

void CJDNetClient::ConsumeFrame() {
    // Up to and including the mark that FindFrame found: a NUL inside a reply shortens
    // only the text handed on, never the bytes removed.
    if (m_nFrameEnd == 0 || m_nFrameEnd > m_nRecvLen) return;
    memmove(m_recvBuf, m_recvBuf + m_nFrameEnd, m_nRecvLen - m_nFrameEnd);
    m_nRecvLen -= m_nFrameEnd;
    m_nFrameEnd = 0;
}

void CJDNetClient::HandleDevices(const char* reply) {
    const char* json = strchr(reply, '[');
    if (!json) {
        CLogFile::GetInstance()->Write("Device json string without a JSON array: %s", reply);
        json = "";
    }
    m_pStore->ParseDevices(json);
    PostPlainMessage(GetOwnerHwnd(), WM_DEVICE_JSON_READY);
    CLogFile::GetInstance()->Write("Process a msg: %s", *json ? json : reply);
}

void CJDNetClient::HandleScenes(const char* reply) {
    const char* json = strchr(reply, '[');
    if (!json) {
        CLogFile::GetInstance()->Write("Scene json string without a JSON array: %s", reply);
        json = "";
    }
    std::vector<CPXSceneInfo*> scenes;
    if (m_pStore->GetSceneList(scenes, nullptr) == 0) {
        const bool parses = *json && ParsesAsJson(json);
        m_pStore->ParseScenes(json);
        PostPlainMessage(GetOwnerHwnd(), WM_SCENE_JSON_READY);
        if (parses) CLogFile::GetInstance()->Write("Parse scene json string success!");
    }
    CLogFile::GetInstance()->Write("Process a msg: %s", *json ? json : reply);
}

int CJDNetClient::HandleFrame(char* frame) {
    // The first phrase found anywhere in the reply decides, in this order.
    const char* reply = frame;
    if (strstr(reply, "device json string")) {
        HandleDevices(reply);
        return 1;
    }
    if (strstr(reply, "devices json info")) {
        PostPlainMessage(GetOwnerHwnd(), WM_DEVICES_INFO);
    } else if (strstr(reply, "matrix set")) {
        PostTextMessage(GetOwnerHwnd(), WM_MATRIX_SET_REPLY, reply);
    } else if (strstr(reply, "matrix information")) {
        // Only the reply to a "matrix get" counts; the node also reports unasked.
        int awaited = 1;
        if (m_bMatrixAwaited.compare_exchange_strong(awaited, 0))
            PostTextMessage(GetOwnerHwnd(), WM_MATRIX_INFO, reply);
    } else if (strstr(reply, "param info:\r\n")) {
        int pending = 1;
        if (m_bParamPending.compare_exchange_strong(pending, 0))
            PostTextMessage(GetOwnerHwnd(), WM_PARAM_INFO, reply + 13);
    } else if (strstr(reply, "scene json string:")) {
        HandleScenes(reply);
        return 1;
    } else if (strstr(reply, "param set")) {
        PostTextMessage(GetOwnerHwnd(), WM_PARAM_SET_REPLY, reply);
    } else if (strstr(reply, "notify endpoint")) {
        PostTextMessage(GetOwnerHwnd(), WM_NOTIFY_ENDPOINT, reply);
    } else {
        CLogFile::GetInstance()->Write("Get a unknow msg: %s", reply);
    }
    CLogFile::GetInstance()->Write("Process a msg: %s", reply);
    return 1;
}
