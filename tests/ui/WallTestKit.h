#pragma once
// What the display panel's tests share: the 1920x1080 design metrics, a stand-in for the
// main window with the panel placed where the main window puts it, the node as a loopback
// listener that the real text client is connected to, scenes built in the test, receivers
// filed in the store, and previews of a source tile dropped like drag floats.
#include <winsock2.h>
#include <windows.h>
#include "framework/Afx.h"
#include "model/PXSceneInfo.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/DisplayWndListJDDlg.h"
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CVideoDlg;
class CWndStatic;

namespace walltest {

// The design size: every scaled value equals its design value.
void UseDesignMetrics();

// A top-level popup standing in for the main window, painted with the main window's
// background picture; it is the application's main window while it exists, so location
// clicks post to it.
class HostWindow : public CWnd {
public:
    HostWindow(int x, int y, int w, int h, bool visible);
    ~HostWindow() override;
    DECLARE_MESSAGE_MAP()
protected:
    BOOL OnEraseBkgnd(HDC hdc);
};

// The display panel in a main-window stand-in of the design size, at the main window's
// panel rectangle, with two plain windows as the TvWallLeft and TvWallRight buttons.
struct PanelFixture {
    explicit PanelFixture(bool visible = false, int hostX = 0, int hostY = 0);
    ~PanelFixture();
    RECT PanelClient() const;
    // A tile's or panel's rectangle in the panel's client coordinates.
    RECT InPanel(const CWnd& w) const;
    bool RightShown() const { return (right.GetStyle() & WS_VISIBLE) != 0; }
    bool LeftShown() const { return (left.GetStyle() & WS_VISIBLE) != 0; }

    HostWindow host;
    CWnd left, right;
    CDisplayWndListJDDlg panel;
};

// The node: a listener the process's text client is connected to for the whole program.
// A test that watches the node starts with Begin and takes every line it expects; whatever
// else arrives is reported by the next ExpectNothingUnread (heartbeats left out).
class Node {
public:
    // How long the node must stay quiet before "nothing (more) was sent" holds: a line the
    // client sends late, a duplicate "matrix get" say, arrives well within it.
    static constexpr DWORD kQuietMs = 500;
    static Node& Get();
    // Forgets what tests that do not watch the node made it receive, once that traffic has
    // ended (the node was quiet for kQuietMs; bounded).
    void Begin();
    // Waits until at least `expected`'s length arrived and returns all new bytes; with
    // nothing expected, a quiet time first (as Take).
    std::string TakeAfter(const std::string& expected, DWORD timeoutMs = 3000);
    // Everything new after waiting quietMs (for "nothing was sent").
    std::string Take(DWORD quietMs = kQuietMs);
    // Fails the test when, kQuietMs after the last take, the node has received anything no
    // take returned; forgets it then, so one stray line is reported once.
    void ExpectNothingUnread();
    static void Shutdown();

private:
    Node();
    std::string AllBytes();
    std::string NewBytes();
    void MarkTaken();
    std::unique_ptr<uitest::LoopbackServer> m_server;
    size_t m_mark = 0;
    DWORD m_takenAt = 0;
};

struct CellName {
    const char* key;
    const char* name;
};
struct Merged {
    int row, col, rows, cols;
};
// A scene named name with the grid, receiver cells, transmitter cells and merged windows.
std::unique_ptr<CPXSceneInfo> MakeScene(const char* name, int rows, int cols, std::initializer_list<CellName> rx,
                                        std::initializer_list<CellName> tx = {}, std::initializer_list<Merged> merged = {});

struct Receiver {
    const char* name;
    const char* alias;
    bool online;
};
// Replaces the store's devices with these receivers.
void FileReceivers(std::initializer_list<Receiver> receivers);

// A source tile (its window is not needed) with the true and display names given.
std::unique_ptr<CWndStatic> MakeSource(const wchar_t* name, const wchar_t* displayName);
// A drag float of that source, a popup owned by owner, attached to the source's player as a
// real drag attaches it.
CVideoDlg* MakePreview(CWndStatic& source, CWnd& owner, bool attach = true);
// Whether the source's player still draws into hwnd.
bool Attached(CWndStatic& source, HWND hwnd);

// A rectangle of the given size centred on a point in the window's client area, in screen
// coordinates: where a float dropped there lies.
RECT ScreenRectAround(const CWnd& w, POINT clientCentre, int width = 40, int height = 30);

void Pump(DWORD ms);
// Two presses at one place within the double-click time make a double click (which the
// panel and its lists ignore); a test that presses where it pressed before waits first.
void PauseBetweenPresses();

}  // namespace walltest
