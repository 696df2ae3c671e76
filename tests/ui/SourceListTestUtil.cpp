/*
 * Builds the surroundings in which the source list and tile tests run. Stage::Create makes the
 * windows from the layout metrics and publishes some of them through process-wide pointers
 * (theApp.m_pMainWnd and the drop targets), which its destructor clears again. NodeLink starts a
 * listener, connects the process's single text client to it and judges the recorded bytes by two
 * counters: a mark where the current step begins, and how many bytes after it were confirmed.
 * Transmitters owns the simulated senders, and SmallTx fills in their configuration.
 */
#include "tests/ui/SourceListTestUtil.h"
#include "DataOP/JDNetClient.h"
#include "app/Helpers.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "framework/Gdi.h"
#include "framework/Image.h"
#include "tests/support/Screen.h"
#include "ui/LayoutMetrics.h"
#include "ui/PexoraDlg.h"
#include "ui/WndStatic.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>

namespace srctest {

// The id 1031 must stay the one Stage::Create gives the ALL button, or its clicks no longer reach
// m_nAllClicks.
BEGIN_MESSAGE_MAP(CHostWnd, CWnd)
    ON_WM_PAINT()
    ON_BN_CLICKED(1031, OnAllClicked)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CHostWnd::OnPaint() {
    // Shared by all host windows and loaded at the first paint; while loading fails, each later
    // paint tries again. OnEraseBkgnd erases nothing, so both branches below have to cover the
    // whole client area.
    static CImage background;
    if (background.IsNull()) background.Load(AnsiToWString(theApp.m_strSkinDir + "BG.png").c_str());
    CPaintDC dc(m_hWnd);
    RECT client;
    GetClientRect(&client);
    if (background.IsNull()) {
        dc.FillSolidRect(client, RGB(0x20, 0x24, 0x2A));
        return;
    }
    // Windows asks for the brush origin to be set again after switching to HALFTONE, otherwise
    // brushes can be misaligned.
    dc.SetStretchBltMode(HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    background.StretchBlt(dc, client);
}

namespace {
// Takes a position and size and turns them into edges. Without WS_VISIBLE the button starts hidden
// until something shows it.
bool MakeButton(CWnd& button, CWnd& parent, int x, int y, int w, int h, UINT id) {
    RECT r = { x, y, x + w, y + h };
    return button.CreateEx(0, L"BUTTON", L"", WS_CHILD | BS_PUSHBUTTON, r, &parent, id) != FALSE;
}
}  // namespace

bool Stage::Create(bool withDropTargets, bool fullScreen) {
    // Has to come first: the rectangles below are worked out from these shared metrics, whatever
    // size an earlier test left in them.
    ComputeLayoutMetricsForSize(GetLayoutMetrics(), 1920, 1080);
    const LayoutMetrics& m = *GetLayoutMetrics();
    RECT screen = { 0, 0, 1920, 1080 };
    // A step that fails says which, with the system's error.
    auto fail = [](const char* what) {
        ADD_FAILURE() << "the stage's " << what << " could not be made (error " << ::GetLastError() << ")";
        return false;
    };
    if (!host.CreateEx(0, nullptr, L"stage", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, screen, nullptr, 0))
        return fail("host window");
    theApp.m_pMainWnd = &host;
    RECT client;
    host.GetClientRect(&client);
    RECT S = CPexoraDlg::SourceListRect(client, m);
    if (fullScreen) {
        // Where the full-screen source view puts its list.
        S = client;
        S.left += m.m_nSideMargin;
        S.right -= m.m_nSideMargin;
        S.top += m.m_nTopBarHeight + static_cast<int>(10 * m.m_fScaleY);
        S.bottom -= m.m_nBottomBarHeight + 1;
    }
    if (!list.Create(IDD_VIDEOLIST, &host)) return fail("source list");
    list.MoveWindow(S, TRUE);
    list.ShowWindow(SW_SHOW);
    // 82 is half the button height of 164, which centres it on the list. For a list from 100 to
    // 400, yS is 100 + 150 - 82 = 168 and the button spans 168 to 332. The left button starts 96
    // before the list and is 86 wide, leaving a gap of 10 as on the right.
    const int yS = S.top + (S.bottom - S.top) / 2 - 82;
    if (!MakeButton(btnLeft, host, S.left - 96, yS, 86, 164, 1013) ||
        !MakeButton(btnRight, host, S.right + 10, yS, 86, 164, 1016))
        return fail("list paging buttons");
    list.SetPagingButtons(&btnLeft, &btnRight);
    if (withDropTargets) {
        RECT P = CPexoraDlg::PanelRect(client, S.top, m);
        if (!panel.Create(IDD_DISPLAYLIST, &host)) return fail("display panel");
        panel.MoveWindow(P, TRUE);
        panel.ShowWindow(SW_SHOW);
        const int yP = P.top + (P.bottom - P.top) / 2 - 82;
        if (!MakeButton(wallLeft, host, P.left - 96, yP, 86, 164, 1012) ||
            !MakeButton(wallRight, host, P.right + 20, yP, 86, 164, 1011))
            return fail("panel paging buttons");
        panel.SetPagingButtons(&wallLeft, &wallRight);
        // The ALL button where the main window's skin loading puts it.
        const int yB = S.bottom + 18;
        // The 5 pixels added at the top come off the height too, so the bottom edge stays at yB +
        // m_nBottomBarHeight.
        if (!MakeButton(all, host, client.left + m.m_nSideMargin, yB + 5, 300, m.m_nBottomBarHeight - 5, 1031))
            return fail("ALL button");
        all.LoadImages((theApp.m_strSkinDir + "All.png").c_str(), (theApp.m_strSkinDir + "All_pre.png").c_str());
        all.SetText(L"All Screens", 0x969696, 18, 35);
        all.ShowWindow(SW_SHOW);
        CWndStatic::SetDropTargets(&panel, &all);
    }
    host.UpdateWindow();
    return true;
}

Stage::~Stage() {
    // The targets are members of this stage, so the static pointers to them are dropped before
    // their windows go.
    CWndStatic::SetDropTargets(nullptr, nullptr);
    // The panel's previews show the list's sources: they go first, as the main window does.
    if (panel.m_hWnd) {
        panel.ClearTiles();
        panel.DestroyWindow();
    }
    if (list.m_hWnd) list.DestroyWindow();
    list.StopAllPreviews();
    all.DestroyWindow();
    host.DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    testsupport::PumpMessages();
}

RECT Stage::ListRect() const { return testsupport::ScreenRect(list.m_hWnd); }

CWndStatic* Stage::Tile(size_t index) const {
    if (index >= list.m_tiles.size()) return nullptr;
    return *std::next(list.m_tiles.begin(), static_cast<long>(index));
}

// A missing tile gives an empty rectangle at 0, 0.
RECT Stage::TileRect(size_t index) const {
    RECT r = { 0, 0, 0, 0 };
    if (CWndStatic* tile = Tile(index)) {
        tile->GetWindowRect(&r);
        list.ScreenToClient(&r);
    }
    return r;
}

SourceRecord Record(const std::string& name, const std::string& alias, const std::string& ip, int online) {
    SourceRecord r;
    r.strName = name;
    r.strAlias = alias;
    r.strIp = ip;
    r.bOnline = online;
    return r;
}

std::string StreamUrl(const std::string& address) { return "http://" + address + "/stream"; }

NodeLink::NodeLink(const char* address, int port) : m_server(address, port) {
    if (!m_server.IsListening()) {
        ADD_FAILURE() << "the node double cannot listen on " << address << ":" << port;
        return;
    }
    // Discards a client left from earlier use, so the timings below are set on a new instance
    // before it connects.
    CJDNetClient::DeleteInstance();
    CJDNetClient* client = CJDNetClient::GetInstance();
    NetTcpTimings t;
    t.connectSettleMs = 0;
    t.connectServerSettleMs = 0;
    // A node double that says nothing must neither get keep-alives nor count as lost.
    t.heartbeatIdleMs = 600000;
    t.silenceLimitMs = 600000;
    client->SetTimings(t);
    client->SetServer(Utf8ToWString(address).c_str(), port);
    if (client->ConnectServer() != 1) {
        ADD_FAILURE() << "the text client could not connect to " << address << ":" << port;
        return;
    }
    // The client's connect can succeed before the listener has counted it, hence the wait.
    m_connected = PumpUntil([&] { return m_server.AcceptCount() == 1; }, 3000);
    if (!m_connected) ADD_FAILURE() << "the node double accepted " << m_server.AcceptCount() << " connections, not 1";
    m_confirmedAt = ::GetTickCount();
}

NodeLink::~NodeLink() { CJDNetClient::DeleteInstance(); }

std::string NodeLink::All() { return m_server.AcceptCount() ? m_server.Received(0) : std::string(); }

std::string NodeLink::Received() {
    std::string all = All();
    return m_mark <= all.size() ? all.substr(m_mark) : std::string();
}

// The comparison covers everything since the mark, not just the newest line. After "matrix set
// CAM-1 RX-20\r\n" m_confirmed is 24; a second line then needs both lines in expected, or an
// ExpectNothingUnread in between.
bool NodeLink::WaitReceived(const std::string& expected, DWORD ms) {
    if (expected.empty()) return NothingMore();
    PumpUntil([&] { return Received().size() >= expected.size(); }, ms);
    if (Received() != expected) return false;
    m_confirmed = expected.size();
    m_confirmedAt = ::GetTickCount();
    return true;
}

bool NodeLink::NothingMore() {
    const DWORD start = ::GetTickCount();
    // Stops early when something comes: that is already the answer.
    PumpUntil([&] { return ::GetTickCount() - start >= kQuietMs || Received().size() > m_confirmed; }, kQuietMs + 100);
    return Received().size() == m_confirmed;
}

void NodeLink::ExpectNothingUnread() {
    // Time already passed counts: 200 ms after the last confirmation, only about 300 ms are left
    // to wait.
    PumpUntil([&] { return ::GetTickCount() - m_confirmedAt >= kQuietMs || Received().size() > m_confirmed; },
              kQuietMs + 100);
    const std::string unread = Received().substr(std::min(m_confirmed, Received().size()));
    if (!unread.empty()) {
        std::string shown;
        for (char c : unread) shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        ADD_FAILURE() << "the node received what no check confirmed: " << shown;
    }
    // m_confirmed counts from the mark, so the two must change together.
    m_mark = All().size();
    m_confirmed = 0;
    m_confirmedAt = ::GetTickCount();
}

// Only a transmitter that started joins the list; one that failed is destroyed on return.
bool Transmitters::Start(const TransmitterConfig& config, std::string* error) {
    std::unique_ptr<CSimTransmitter> tx(new CSimTransmitter);
    if (!tx->Start(config, error)) return false;
    m_list.push_back(std::move(tx));
    return true;
}

Transmitters::~Transmitters() {
    for (auto& tx : m_list) tx->Stop();
}

// The 352 by 198 picture is 16:9. The stall of ten minutes far outlasts the tests' waits of
// seconds.
TransmitterConfig SmallTx(const std::string& address, const std::string& label, SimMisbehaviour misbehave) {
    TransmitterConfig c;
    c.name = label;
    c.label = label;
    c.address = address;
    c.width = 352;
    c.height = 198;
    c.cycleFrames = 8;
    c.misbehave = misbehave;
    c.afterFrames = 3;
    c.stallMs = 600000;
    return c;
}

}  // namespace srctest
