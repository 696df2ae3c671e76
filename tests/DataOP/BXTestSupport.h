#pragma once
// Test parts for the binary protocol: a node on loopback that records what the client
// sends and sends what a test gives it, a hidden window that records what is posted to
// it (and frees every payload the way a real receiver must), a message pump with a time
// limit, and a builder of frames.
#include <winsock2.h>
#include <windows.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DataOP/BXFrame.h"
#include "DataOP/BXMessages.h"
#include "framework/Wnd.h"
#include "tests/support/Wait.h"
#include "tests/support/RecordingNode.h"

namespace bxtest {

using testsupport::StartWinsock;

using testsupport::PumpUntil;

// A frame as the node would send it; the length word is computed unless forced.
class FrameBuilder {
public:
    explicit FrameBuilder(uint32_t msgId, uint32_t word4 = 0) : m_msgId(msgId), m_word4(word4) {}
    FrameBuilder& U32(uint32_t v) { BXPutU32(&m_body, v); return *this; }
    FrameBuilder& U8(uint8_t v) { m_body.push_back(char(v)); return *this; }
    FrameBuilder& Text(const std::string& s) { BXPutU32(&m_body, uint32_t(s.size() + 4)); m_body += s; return *this; }
    FrameBuilder& Raw(const std::string& s) { m_body += s; return *this; }
    std::string Build() const { return BuildWithLength(uint32_t(kBXHeaderSize + m_body.size())); }
    std::string BuildWithLength(uint32_t length) const {
        std::string out;
        BXPutU32(&out, length);
        BXPutU32(&out, m_msgId);
        BXPutU32(&out, 0);
        BXPutU32(&out, 0);
        BXPutU32(&out, m_word4);
        BXPutU32(&out, 0);
        return out + m_body;
    }

private:
    uint32_t m_msgId;
    uint32_t m_word4;
    std::string m_body;
};

// The same frame cut after its first n bytes, with a length word that says so.
inline std::string CutFrame(const std::string& frame, size_t n) {
    std::string out = frame.substr(0, n);
    std::string len;
    BXPutU32(&len, uint32_t(n));
    out.replace(0, 4, len);
    return out;
}

inline uint32_t ReadU32(const std::string& s, size_t at) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s.data()) + at;
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// One node link on 127.0.0.1: listens on a free port, takes the client's connections one
// at a time and hands the test every byte it receives, in the test's own pace.
class TestNode {
public:
    TestNode() : m_node("127.0.0.1", 0) {}
    ~TestNode() { CloseClient(); }
    TestNode(const TestNode&) = delete;
    TestNode& operator=(const TestNode&) = delete;

    int Port() const { return m_node.Port(); }

    // The next connection, waiting up to ms for it; the one before is closed.
    bool Accept(DWORD ms = 5000) {
        CloseClient();
        if (!m_node.WaitAccepted(m_next + 1, ms)) return false;
        m_client = m_next++;
        m_received.clear();
        return true;
    }

    bool Send(const std::string& bytes) { return m_node.Send(m_client, bytes); }

    // One byte per send, with a pause now and then so the client sees many chunks.
    bool SendBytewise(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (!Send(bytes.substr(i, 1))) return false;
            if (i % 16 == 15) ::Sleep(1);
        }
        return true;
    }

    // Takes what has arrived within ms; returns false when the client closed the link.
    bool Poll(DWORD ms) {
        bool closed = false;
        const std::string more = m_node.WaitMore(m_client, m_taken, ms, &closed);
        m_taken += more.size();
        m_received += more;
        return !more.empty() || !closed;
    }

    // Waits until at least n bytes have arrived in all.
    bool WaitReceived(size_t n, DWORD ms = 5000) {
        const DWORD start = ::GetTickCount();
        while (m_received.size() < n) {
            if (!Poll(50)) return false;
            if (::GetTickCount() - start > ms) return false;
        }
        return true;
    }

    // Collects for ms and reports whether nothing (more than already held) came.
    bool QuietFor(DWORD ms) {
        const size_t before = m_received.size();
        const DWORD start = ::GetTickCount();
        while (::GetTickCount() - start < ms) Poll(20);
        return m_received.size() == before;
    }

    // True once the client has closed its end.
    bool WaitClosed(DWORD ms = 5000) {
        const DWORD start = ::GetTickCount();
        while (::GetTickCount() - start < ms)
            if (!Poll(50)) return true;
        return false;
    }

    // What arrived since Accept, less what the test took away.
    std::string& Received() { return m_received; }

    void CloseClient() {
        if (m_client >= 0) m_node.Drop(m_client);
        m_client = -1;
        m_taken = 0;
    }

private:
    testsupport::CRecordingNode m_node;
    int m_client = -1;   // the connection's index at the node
    int m_next = 0;
    size_t m_taken = 0;  // bytes of the connection moved into m_received
    std::string m_received;
};

// What one posted message carried, with its payload copied out before it was freed.
struct Posted {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool hasText = false;
    std::string text;                  // 3026, 3027
    std::vector<unsigned char> block;  // 3032, blockSize bytes
    std::string recText1, recText2;    // 3039, 3040
    uint32_t recNumbers[3] = {};
};

// A hidden top-level window that records the binary client's messages and frees their
// payloads as their receivers must.
class RecorderWnd : public CWnd {
public:
    RecorderWnd() {
        RECT r = { 0, 0, 10, 10 };
        CreateEx(0, nullptr, L"recorder", WS_POPUP, r, nullptr, 0);
    }
    ~RecorderWnd() override {
        if (m_hWnd) DestroyWindow();
    }

    size_t blockSize = 0;
    std::vector<Posted> posted;

    // Messages other than the sentinel 3028 with the given word.
    bool WaitFor(size_t count, DWORD ms = 5000) {
        return PumpUntil([&] { return posted.size() >= count; }, ms);
    }
    bool WaitForSentinel(WPARAM mark, DWORD ms = 5000) {
        return PumpUntil([&] {
            for (const Posted& p : posted)
                if (p.message == WM_BX_RSP_2008 && p.wParam == mark) return true;
            return false;
        }, ms);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message < 3025 || message > 0x7FFF) return CWnd::WindowProc(message, wParam, lParam);
        Posted p;
        p.message = message;
        p.wParam = wParam;
        p.lParam = lParam;
        if (message == WM_BX_TEXT_RSP || message == WM_BX_DB_URL_RSP) {
            p.hasText = lParam != 0;
            if (lParam) p.text = reinterpret_cast<const char*>(lParam);
        } else if (message == WM_BX_STATUS_CHANGE_NOTICE) {
            const unsigned char* b = reinterpret_cast<const unsigned char*>(lParam);
            if (b) p.block.assign(b, b + blockSize);
        } else if (message == WM_BX_RSP_2801 || message == WM_BX_RSP_2803) {
            if (const BXNoticeRecord* rec = reinterpret_cast<const BXNoticeRecord*>(lParam)) {
                p.recText1 = rec->text1;
                p.recText2 = rec->text2;
                p.recNumbers[0] = rec->number1;
                p.recNumbers[1] = rec->number2;
                p.recNumbers[2] = rec->number3;
            }
        }
        BXFreePayload(message, lParam);
        posted.push_back(p);
        return 0;
    }
};

// The sentinel that tells a test the client has handled everything sent before it.
inline std::string Sentinel(uint32_t mark) { return FrameBuilder(0x2008, mark).U32(1).Build(); }

}  // namespace bxtest
