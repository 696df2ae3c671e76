#pragma once
// CJDNetClient: the client of the control node's text protocol. Commands are single UTF-8
// lines ending in CR LF; every reply ends in an empty line (CR LF CR LF). Replies are
// recognised by a phrase and handed to the owner window as the messages of
// DataOP/Messages.h; the two JSON descriptions are parsed into the installation store on
// the receive thread.
//
// One instance at a time, through GetInstance. The senders run on the user-interface
// thread, ConnectServer on a connect thread, the frame operations on the receive thread.
#include <atomic>
#include <string>
#include "DataOP/NetTcpC.h"

class CJsonDataManager;

class CJDNetClient : public CNetTcpC {
public:
    // Creates the instance on first use (empty address, port 0). Any thread.
    static CJDNetClient* GetInstance();
    // The instance if there is one, without creating it.
    static CJDNetClient* PeekInstance();
    // Stops the instance (auto-reconnect off, Disconnect, both threads joined), deletes it
    // and clears the accessor, so that the next GetInstance makes a new one. The main
    // window calls it before each new connection and at shutdown, never while a connect
    // thread may still use the instance.
    static void DeleteInstance();

    CJDNetClient();
    ~CJDNetClient() override;

    // Stores the configured node address and the port (23 for the product).
    void SetServer(const wchar_t* address, int port);
    // Auto-reconnect on; connects when no receive thread runs (0 when that fails); then
    // waits the settle time and returns 1.
    int ConnectServer();

    // SendMatrixGet and SendCommand return 1 when the line was queued, 0 when the link
    // refused it (no link, or no room left in its send queue) or the text was refused. The
    // senders check the text where the line is made (IsFieldSendable): a text with a
    // control character, or with a separator of its command that a name has brought in, is
    // not sent but logged.
    int SendMatrixGet();
    void SendMatrixSet(const char* text);
    void SendSceneActive(const char* text);
    void SendSinkPower(const char* text);
    void SendParamSet(const char* text);
    void SendParamGet(const char* text);
    int SendCommand(const char* text);

    // Whether outside text (a name from the node) may stand as one field of a command line
    // whose fields or records are cut at any of the separators: one command is one line, so
    // no control character (CR and LF above all), and a field never carries its command's
    // separator. Blanks are not judged here: they stand as the commands have always sent them.
    static bool IsFieldSendable(const std::string& field, const char* separators);
    // Logs that a command was not sent because of what its text holds, control characters
    // written as escapes so the log keeps one line per entry.
    static void LogRefused(const char* why, const std::string& text);

    char* FindFrame() override;
    void ConsumeFrame() override;
    int HandleFrame(char* frame) override;
    void Heartbeat() override;
    // Tells the link owner that the link is up again, as after the first connection; the
    // client asks the node for nothing anew.
    void OnReconnected() override;

    // The store the JSON replies go to; the process-wide one unless a test gives its own.
    void SetStore(CJsonDataManager* store) { m_pStore = store; }

    int IsMatrixReplyAwaited() const { return m_bMatrixAwaited; }
    int IsParamReplyPending() const { return m_bParamPending; }
    const std::wstring& GetNodeAddress() const { return m_strNodeAddr; }
    int GetNodePort() const { return m_nNodePort; }

private:
    // Queues prefix + text + CR LF unless text fails IsFieldSendable with the separators;
    // 1 when queued, 0 when refused or the link did not take it.
    int SendLine(const char* prefix, const char* text, const char* separators);
    void HandleDevices(const char* reply);
    void HandleScenes(const char* reply);

    std::wstring m_strNodeAddr;
    int m_nNodePort = 0;
    std::atomic<int> m_bMatrixAwaited{0};
    std::atomic<int> m_bParamPending{0};

    CJsonDataManager* m_pStore;
    DWORD m_nFrameEnd = 0;  // bytes FindFrame's frame takes, end mark included; receive thread only
};
