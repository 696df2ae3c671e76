#pragma once
// What the source list and source tile tests share: a stand-in of the main window's part
// that the list and its drops use (a full-screen host with the source list, its paging
// buttons, the display panel and the ALL button where the main window puts them, at the
// 1920 by 1080 design size), a node double the real text client is connected to, and
// simulated transmitters serving real streams. The windows belong to the test's thread.
#include <winsock2.h>
#include <windows.h>
#include "framework/Afx.h"
#include "tests/support/Wait.h"
#include "tests/ui/UiTestUtil.h"
#include "tools/siminstall/TransmitterServer.h"
#include "ui/DisplayWndListJDDlg.h"
#include "ui/PngButton.h"
#include "ui/SourceRecord.h"
#include "ui/VideoListJDDlg.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWndStatic;

namespace srctest {

// The main window's background behind the panels, so screenshots look as the program does.
class CHostWnd : public CWnd {
public:
    int m_nAllClicks = 0;   // clicks the ALL button reported
    DECLARE_MESSAGE_MAP()
    void OnPaint();
    void OnAllClicked() { ++m_nAllClicks; }
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
};

struct Stage {
    CHostWnd host;
    CVideoListJDDlg list;
    CWnd btnLeft, btnRight;   // VideoListLeft and VideoListRight
    CWnd wallLeft, wallRight; // TvWallLeft and TvWallRight
    CDisplayWndListJDDlg panel;
    CPngButton all;

    // The list where the main window puts it (full-screen: the full-screen source view's
    // list); the panel and ALL button only with drops, registered as the drop targets.
    // A part that cannot be made fails the test, naming it.
    bool Create(bool withDropTargets, bool fullScreen = false);
    ~Stage();

    RECT ListRect() const;   // the list's window rectangle, screen coordinates
    CWndStatic* Tile(size_t index) const;
    RECT TileRect(size_t index) const;   // in the list's client coordinates
};

SourceRecord Record(const std::string& name, const std::string& alias = "", const std::string& ip = "127.0.0.1",
                    int online = 1);
std::string StreamUrl(const std::string& address);

using testsupport::PumpUntil;

// The node double: a loopback listener that records every byte, with the process's text
// client connected to it (timings that never send a keep-alive while a test runs). A test
// confirms each line it expects with WaitReceived; anything else the node receives is
// reported by the next ExpectNothingUnread (each view switch and the stage's end call it).
class NodeLink {
public:
    // How long the node must stay quiet before "nothing (more) was sent" holds: a line the
    // client sends late arrives well within it.
    static constexpr DWORD kQuietMs = 500;
    explicit NodeLink(const char* address, int port = 2323);
    ~NodeLink();
    bool Connected() const { return m_connected; }
    // Everything the node received since the last ExpectNothingUnread.
    std::string Received();
    // Waits until the node has received expected's length (bounded by ms); true when that
    // is exactly expected. Nothing expected: true when nothing arrives for kQuietMs.
    bool WaitReceived(const std::string& expected, DWORD ms = 3000);
    // Waits kQuietMs from now; true when nothing came beyond what WaitReceived confirmed.
    // For "the step sent nothing more", once the step's input has arrived.
    bool NothingMore();
    // Fails the test when, kQuietMs after the last confirmation, the node has received
    // anything WaitReceived did not confirm; then starts afresh (Received is empty).
    void ExpectNothingUnread();

private:
    std::string All();
    uitest::LoopbackServer m_server;
    bool m_connected = false;
    size_t m_mark = 0;
    size_t m_confirmed = 0;   // bytes after the mark that a WaitReceived found as expected
    DWORD m_confirmedAt = 0;
};

// Simulated transmitters of the given configurations, started together.
class Transmitters {
public:
    bool Start(const TransmitterConfig& config, std::string* error);
    ~Transmitters();

private:
    std::vector<std::unique_ptr<CSimTransmitter>> m_list;
};

TransmitterConfig SmallTx(const std::string& address, const std::string& label,
                          SimMisbehaviour misbehave = SimMisbehaviour::None);

}  // namespace srctest
