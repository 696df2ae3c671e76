#pragma once
// CSimNode: the simulated control node. It listens on one loopback address, greets each
// connection, answers the text protocol from its scenario, keeps the switching state and
// parameters it is told, records every line it receives, and misbehaves on request.
// One thread accepts, one thread serves each connection; the state is under one lock.
#include <winsock2.h>
#include <windows.h>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/siminstall/Scenario.h"

// Time-stamped lines of what the node saw and did, to stdout and/or a file.
class CSimRecorder {
public:
    CSimRecorder(bool echo, const std::wstring& filePath);
    ~CSimRecorder();
    void Line(const std::string& kind, const std::string& text);
    // Control replies go to stdout only.
    void Reply(const std::string& text);

private:
    std::mutex m_lock;
    bool m_echo;
    FILE* m_file = nullptr;
    DWORD m_start;
};

// \r \n \t \\ and other control bytes as escapes, everything else as it is.
std::string EscapeBytes(const std::string& bytes);
// The reverse; false on a malformed escape.
bool UnescapeBytes(const std::string& text, std::string& bytes);

class CSimNode {
public:
    CSimNode(const Scenario& scenario, CSimRecorder& recorder);
    ~CSimNode();

    // Binds and listens; port 0 picks a free one. Then accepts on its own thread.
    bool Start(std::string* error);
    void Stop();
    int Port() const { return m_port; }

    // One control line ("set silent 1", "close", "send <bytes>", "state", ...); the reply
    // lines, the last one "ok ..." or "error ...".
    std::vector<std::string> Control(const std::string& line);

    // The reply to one command line (without its line end); empty for no reply.
    std::string Answer(const std::string& line);

private:
    struct Connection {
        int id = 0;
        SOCKET sock = INVALID_SOCKET;
        std::mutex sendLock;
        std::string held;        // merged replies waiting
        int heldCount = 0;
        DWORD heldSince = 0;
        std::atomic<bool> closing{false};
        std::thread thread;
    };

    void AcceptLoop();
    void Serve(Connection* conn);
    void Deliver(Connection* conn, const std::string& bytes);
    void SendNow(Connection* conn, const std::string& bytes, bool split);
    void FlushHeld(Connection* conn, bool force);
    SimFlags Flags();

    std::string AnswerOne(const std::string& command);
    void SetMatrix(const std::string& text);
    void ActivateScene(const std::string& name);
    void ConnectScene(const std::string& text);
    const Json::Value* FindScene(const std::string& name) const;
    std::string DeviceReply();
    std::string SceneReply();

    Scenario m_scenario;  // guarded by m_stateLock, as are the two maps below
    std::map<std::string, std::string> m_power;
    std::mutex m_stateLock;
    CSimRecorder& m_rec;

    SOCKET m_listen = INVALID_SOCKET;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_deviceRequestDropped{false};
    std::thread m_acceptThread;
    std::mutex m_connLock;
    std::vector<std::unique_ptr<Connection>> m_connections;
    int m_nextId = 1;
};
