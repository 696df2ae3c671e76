#include "tests/ui/WallTestKit.h"
#include "DataOP/JDNetClient.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "app/Helpers.h"
#include "framework/Image.h"
#include "framework/WinApp.h"
#include "model/JsonDataManager.h"
#include "tests/support/MouseInput.h"
#include "ui/LayoutMetrics.h"
#include "ui/PexoraDlg.h"
#include "ui/VideoDlg.h"
#include "ui/WndStatic.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <json/json.h>

namespace walltest {

namespace {
// The node of these programs listens apart from every other suite's doubles.
const char* NodeAddress() {
    // A variable that is set but empty counts as unset.
    const char* a = ::getenv("HALVANE_WALL_NODE");
    return a && *a ? a : "127.0.0.111";
}
// NewBytes cuts out exactly these bytes, line end included, so they must match what the client
// sends as its heartbeat.
const char kHeartbeat[] = "config get version\r\n";

// Line ends shown as \r and \n, so a failure message shows where each line ends.
std::string Printable(const std::string& bytes) {
    std::string out;
    for (char c : bytes) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// GoogleTest owns the registered environment and runs TearDown after the last test, so the client
// and listener go before static destruction begins.
class KitEnvironment : public ::testing::Environment {
public:
    void TearDown() override { Node::Shutdown(); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

std::unique_ptr<Node>& NodeInstance() {
    static std::unique_ptr<Node> node;
    return node;
}
}  // namespace

void UseDesignMetrics() { ComputeLayoutMetricsForSize(GetLayoutMetrics(), 1920, 1080); }

void Pump(DWORD ms) { testsupport::PumpFor(ms); }

void PauseBetweenPresses() { Pump(::GetDoubleClickTime() + 100); }

BEGIN_MESSAGE_MAP(HostWindow, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL HostWindow::OnEraseBkgnd(HDC hdc) {
    // Loaded once and shared by all hosts; after a failed load the picture stays null and the next
    // erase tries again.
    static CImage s_background;
    if (s_background.IsNull()) s_background.Load(AnsiToWString(theApp.m_strSkinDir + "BG.png").c_str());
    RECT c;
    GetClientRect(&c);
    if (s_background.IsNull()) return FALSE;
    ::SetStretchBltMode(hdc, HALFTONE);
    ::SetBrushOrgEx(hdc, 0, 0, nullptr);
    s_background.StretchBlt(hdc, c);
    return TRUE;
}

// WS_CLIPCHILDREN keeps the background picture from being painted over the panel and buttons.
HostWindow::HostWindow(int x, int y, int w, int h, bool visible) {
    CreateEx(0, nullptr, L"wall test", WS_POPUP | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0), RECT{ x, y, x + w, y + h },
             nullptr, 0);
    theApp.m_pMainWnd = this;
}

HostWindow::~HostWindow() {
    // Cleared only if it still points here, so a host created later keeps its place as main
    // window.
    if (theApp.m_pMainWnd.load() == this) theApp.m_pMainWnd = nullptr;
    DestroyWindow();
}

// The host is declared first, so it exists before its children are created and is destroyed after
// them. The metrics must be set before the rectangles are computed from them.
PanelFixture::PanelFixture(bool visible, int hostX, int hostY) : host(hostX, hostY, 1920, 1080, visible) {
    UseDesignMetrics();
    const RECT client = { 0, 0, 1920, 1080 };
    const LayoutMetrics& m = *GetLayoutMetrics();
    const RECT list = CPexoraDlg::SourceListRect(client, m);
    const RECT r = CPexoraDlg::PanelRect(client, list.top, m);
    left.CreateEx(0, L"BUTTON", L"<", WS_CHILD, RECT{ 10, 300, 60, 400 }, &host, 1012);
    right.CreateEx(0, L"BUTTON", L">", WS_CHILD, RECT{ 1860, 300, 1910, 400 }, &host, 1011);
    panel.Create(IDD_DISPLAYLIST, &host);
    panel.MoveWindow(r, TRUE);
    panel.ShowWindow(SW_SHOW);
    panel.SetPagingButtons(&left, &right);
}

PanelFixture::~PanelFixture() {
    panel.ClearTiles();
    panel.DestroyWindow();
}

RECT PanelFixture::PanelClient() const {
    RECT c;
    panel.GetClientRect(&c);
    return c;
}

RECT PanelFixture::InPanel(const CWnd& w) const {
    RECT r;
    w.GetWindowRect(&r);
    panel.ScreenToClient(&r);
    return r;
}

// The listener and its greeting must be in place before the client connects. A failure here is
// reported once; the object stays, so later calls of Get do not try again.
Node::Node() {
    m_server.reset(new uitest::LoopbackServer(NodeAddress(), 23));
    // The node's greeting is the link's first data: from then on the client's heartbeats
    // keep it up however long a test program runs.
    m_server->greeting = "welcome to use vexa system\r\n\r\n";
    if (!m_server->IsListening()) {
        ADD_FAILURE() << "the node double cannot listen on " << NodeAddress() << ":23";
        return;
    }
    CJDNetClient* client = CJDNetClient::GetInstance();
    std::wstring address(NodeAddress(), NodeAddress() + strlen(NodeAddress()));
    client->SetServer(address.c_str(), 23);
    // A successful ConnectServer is not enough: the listener must also have accepted the
    // connection, within 5 seconds.
    if (!client->ConnectServer() || !uitest::PumpUntil([&] { return m_server->AcceptCount() > 0; }, 5000))
        ADD_FAILURE() << "the text client did not reach the node double";
}

Node& Node::Get() {
    if (!NodeInstance()) NodeInstance().reset(new Node);
    return *NodeInstance();
}

// The client goes before the listener it is connected to. If no test ever asked for the node, the
// client is left alone.
void Node::Shutdown() {
    if (!NodeInstance()) return;
    CJDNetClient::DeleteInstance();
    NodeInstance().reset();
}

std::string Node::AllBytes() {
    // Every connection in turn, should the client ever have reconnected.
    std::string all;
    for (int i = 0; i < m_server->AcceptCount(); ++i) all += m_server->Received(i);
    return all;
}

// Reads without moving the mark, so it can be polled. The mark counts raw bytes: with 150
// received, the mark at 100 and one 20-byte heartbeat among the rest, 30 bytes come back.
std::string Node::NewBytes() {
    std::string all = AllBytes();
    std::string fresh = all.size() > m_mark ? all.substr(m_mark) : std::string();
    size_t at;
    while ((at = fresh.find(kHeartbeat)) != std::string::npos) fresh.erase(at, sizeof(kHeartbeat) - 1);
    return fresh;
}

void Node::MarkTaken() {
    m_mark = AllBytes().size();
    m_takenAt = ::GetTickCount();
}

// Each new arrival restarts the quiet time: with bytes at 0 and 300 ms, it ends at about 800 ms.
// Heartbeats do not restart it, since NewBytes drops them.
void Node::Begin() {
    std::string seen = NewBytes();
    DWORD quietSince = ::GetTickCount();
    uitest::PumpUntil(
        [&] {
            const std::string now = NewBytes();
            if (now != seen) {
                seen = now;
                quietSince = ::GetTickCount();
            }
            // Unsigned subtraction stays right when the tick count wraps round.
            return ::GetTickCount() - quietSince >= kQuietMs;
        },
        5000);
    MarkTaken();
}

// Only the length ends the wait, not the text, so a wrong line comes back for the caller to
// compare. On a timeout the result is whatever arrived.
std::string Node::TakeAfter(const std::string& expected, DWORD timeoutMs) {
    if (expected.empty()) return Take();
    uitest::PumpUntil([&] { return NewBytes().size() >= expected.size(); }, timeoutMs);
    std::string fresh = NewBytes();
    MarkTaken();
    return fresh;
}

std::string Node::Take(DWORD quietMs) {
    Pump(quietMs);
    std::string fresh = NewBytes();
    MarkTaken();
    return fresh;
}

// The quiet time runs from the last take: 200 ms after it, about 300 ms remain; after more than
// 500 ms there is no further wait.
void Node::ExpectNothingUnread() {
    // Stops early when something comes: that is already the answer.
    uitest::PumpUntil([&] { return ::GetTickCount() - m_takenAt >= kQuietMs || !NewBytes().empty(); }, kQuietMs + 100);
    const std::string unread = NewBytes();
    if (!unread.empty()) ADD_FAILURE() << "the node received what no check took: " << Printable(unread);
    MarkTaken();
}

// Cell keys read row_column, from zero. A merged { 0, 0, 1, 2 } starts at row 0, column 0 and
// spans one row and two columns, so it covers 0_0 and 0_1.
std::unique_ptr<CPXSceneInfo> MakeScene(const char* name, int rows, int cols, std::initializer_list<CellName> rx,
                                        std::initializer_list<CellName> tx, std::initializer_list<Merged> merged) {
    std::unique_ptr<CPXSceneInfo> s(new CPXSceneInfo);
    s->m_strName = name;
    s->m_nRows = rows;
    s->m_nCols = cols;
    for (const CellName& c : rx) s->m_mapRxCells[c.key] = c.name;
    for (const CellName& c : tx) s->m_mapTxCells[c.key] = c.name;
    for (const Merged& m : merged) {
        VideoWallConfig w;
        w.name = "window";
        w.pos_row = m.row;
        w.pos_col = m.col;
        w.row_count = m.rows;
        w.col_count = m.cols;
        s->m_vecWallConfig.push_back(w);
    }
    return s;
}

void FileReceivers(std::initializer_list<Receiver> receivers) {
    // Typed as an array so that an empty list is written as [] and not as null.
    Json::Value doc(Json::arrayValue);
    for (const Receiver& r : receivers) {
        Json::Value d;
        d["deviceType"] = "Receiver";
        d["trueName"] = r.name;
        d["aliasName"] = r.alias ? r.alias : "";
        d["online"] = r.online;
        doc.append(d);
    }
    CJsonDataManager::GetInstance()->ParseDevices(Json::FastWriter().write(doc).c_str());
}

std::unique_ptr<CWndStatic> MakeSource(const wchar_t* name, const wchar_t* displayName) {
    std::unique_ptr<CWndStatic> s(new CWndStatic);
    s->m_szName = name;
    s->m_strDisplayName = displayName;
    s->m_bOnline = 1;
    return s;
}

// The preview keeps a plain pointer to the source, which must therefore outlive it. The window is
// created first because the player draws into its handle.
CVideoDlg* MakePreview(CWndStatic& source, CWnd& owner, bool attach) {
    CVideoDlg* p = new CVideoDlg;
    p->Create(IDD_VIDEO, &owner);
    p->m_pSourceTile = &source;
    if (attach) source.m_player.AddRenderWindow(p->m_hWnd);
    return p;
}

bool Attached(CWndStatic& source, HWND hwnd) {
    const std::vector<HWND> w = source.m_player.GetRenderWindows();
    return std::find(w.begin(), w.end(), hwnd) != w.end();
}

// Right and bottom are reckoned from left and top, so odd sizes survive the halving: width 41 runs
// from c.x - 20 to c.x + 21.
RECT ScreenRectAround(const CWnd& w, POINT c, int width, int height) {
    w.ClientToScreen(&c);
    return RECT{ c.x - width / 2, c.y - height / 2, c.x - width / 2 + width, c.y - height / 2 + height };
}

}  // namespace walltest
