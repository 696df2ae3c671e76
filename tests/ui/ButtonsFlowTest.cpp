// The main window's navigation buttons and its full-screen source view, clicked with the
// real mouse against the simulated installation: which buttons each state leaves visible,
// Back from a group view and from the full-screen view, the paging buttons of both lists
// and of the display panel, Setting and EnviroCall, and the full-screen view entered and
// left twice with the players of each list stopped when it goes.
#include "tests/ui/ButtonsFlow.h"
#include "app/Helpers.h"
#include "ui/EnvironmentDlg.h"
#include "ui/WndStatic.h"
#include <map>
#include <memory>
#include <mutex>
#include <set>

using namespace buttontest;

namespace {

const char kNode[] = "127.0.0.180";
const char kNoNode[] = "127.0.0.199";
const wchar_t kEnviroUrl[] = L"http://127.0.0.180/env/hall";
const size_t kTransmitters = 17;   // more than one full-screen page of 15

// Hall Group: two walls (two pages); Desk Group: one display and an environment page;
// Plain Group: one display. Seventeen transmitters, the first six streaming.
viewtest::CInstallation Installation() {
    viewtest::CInstallation in;
    in.GroupSequence("Hall Group", 1);
    in.GroupSequence("Desk Group", 2);
    in.GroupSequence("Plain Group", 3);
    const char* colours[] = { "#2BB3A6", "#3B7DD8", "#D8A03B", "#C0504D", "#8064A2", "#4BACC6" };
    for (size_t i = 0; i < kTransmitters; ++i) {
        const std::string name = "TX-" + std::to_string(i + 1);
        const bool online = i < 6;
        in.Tx(name, "Source " + std::to_string(i + 1), "127.0.0." + std::to_string(181 + i), online, "Hall Group",
              static_cast<int>(i + 1), online ? colours[i] : "#808080");
    }
    for (const char* rx : { "H1", "H2", "H3", "H4", "L1", "L2" }) in.Rx(rx, "", true, "Hall Group", 1);
    in.Scene("Hall-Quad", 2, 2, 1, 1, "Hall Group", { "H1", "H2", "H3", "H4" });
    in.Scene("Lobby-Pair", 1, 2, 2, 1, "Hall Group", { "L1", "L2" });
    in.Param("Hall", "Quad");
    in.Param("Lobby", "Pair");
    in.Show("H1", "TX-1");
    in.Show("H2", "TX-2");
    in.Show("L1", "TX-3");
    in.Rx("D1", "Desk Screen", true, "Desk Group", 1);
    in.Rx("P1", "Plain Screen", true, "Plain Group", 1);
    in.Show("D1", "TX-4");
    return in;
}

// The players whose play threads made a pass since the last Reset, each with the id of
// that thread: a player that keeps running shows up here.
struct PlayPasses {
    static std::mutex& Lock() { static std::mutex m; return m; }
    static std::map<CStreamPlayer*, DWORD>& Seen() { static std::map<CStreamPlayer*, DWORD> s; return s; }
    static void Hook(CStreamPlayer* p) {
        std::lock_guard<std::mutex> g(Lock());
        Seen()[p] = ::GetCurrentThreadId();
    }
    PlayPasses() { CStreamPlayer::SetPlayPassHook(&Hook); }
    ~PlayPasses() { CStreamPlayer::SetPlayPassHook(nullptr); }
    void Reset() {
        std::lock_guard<std::mutex> g(Lock());
        Seen().clear();
    }
    std::set<CStreamPlayer*> Now() {
        std::lock_guard<std::mutex> g(Lock());
        std::set<CStreamPlayer*> players;
        for (const auto& p : Seen()) players.insert(p.first);
        return players;
    }
    DWORD ThreadOf(CStreamPlayer* p) {
        std::lock_guard<std::mutex> g(Lock());
        auto it = Seen().find(p);
        return it == Seen().end() ? 0 : it->second;
    }
    // Pumps this thread's messages until every one of the players made a pass since the
    // last Reset; false after timeoutMs.
    bool WaitForPasses(const std::set<CStreamPlayer*>& players, DWORD timeoutMs) {
        return testsupport::PumpUntil([&] {
            const std::set<CStreamPlayer*> seen = Now();
            for (CStreamPlayer* p : players)
                if (!seen.count(p)) return false;
            return true;
        }, timeoutMs);
    }
};

// The play threads of a list's players, held open while they run, so that their end can
// be waited for once the players themselves are gone.
class PlayThreads {
public:
    PlayThreads(PlayPasses& passes, const std::set<CStreamPlayer*>& players) {
        for (CStreamPlayer* p : players)
            if (DWORD id = passes.ThreadOf(p))
                if (HANDLE h = ::OpenThread(SYNCHRONIZE, FALSE, id)) m_threads.push_back(h);
    }
    ~PlayThreads() {
        for (HANDLE h : m_threads) ::CloseHandle(h);
    }
    PlayThreads(const PlayThreads&) = delete;
    PlayThreads& operator=(const PlayThreads&) = delete;
    size_t Count() const { return m_threads.size(); }
    // Pumps this thread's messages until every thread has ended; false after timeoutMs.
    bool EndWithin(DWORD timeoutMs) {
        return testsupport::PumpUntil([&] {
            for (HANDLE h : m_threads)
                if (::WaitForSingleObject(h, 0) != WAIT_OBJECT_0) return false;
            return true;
        }, timeoutMs);
    }

private:
    std::vector<HANDLE> m_threads;
};

std::set<CStreamPlayer*> PlayersOf(const VideoListDlg& list) {
    std::set<CStreamPlayer*> out;
    for (CWndStatic* t : list.m_tiles)
        if (t->m_bOnline) out.insert(&t->m_player);
    return out;
}

// The play threads of the list's players, held once every player has made a pass since
// now; null, with what was missing, when one made none within 15 s or its thread was not
// found.
std::unique_ptr<PlayThreads> HoldPlayThreads(PlayPasses& passes, const VideoListDlg& list) {
    const std::set<CStreamPlayer*> players = PlayersOf(list);
    passes.Reset();
    if (!passes.WaitForPasses(players, 15000)) {
        ADD_FAILURE() << "required: a pass of every player of the list";
        return nullptr;
    }
    std::unique_ptr<PlayThreads> threads(new PlayThreads(passes, players));
    if (threads->Count() != players.size()) {
        ADD_FAILURE() << "required: the play thread of every player of the list";
        return nullptr;
    }
    return threads;
}

// Every online tile of the list shows pictures.
bool Playing(const VideoListDlg& list, size_t tiles) {
    if (list.m_tiles.size() != tiles) return false;
    for (CWndStatic* t : list.m_tiles)
        if (t->m_bOnline && !t->m_player.m_bFrameReceived.load()) return false;
    return true;
}

// The players that make passes from now on, once each of `expected` has made one (bounded).
std::set<CStreamPlayer*> RunningNow(PlayPasses& passes, const std::set<CStreamPlayer*>& expected) {
    passes.Reset();
    EXPECT_TRUE(passes.WaitForPasses(expected, 15000)) << "a player that should run made no pass";
    return passes.Now();
}

bool IsSubset(const std::set<CStreamPlayer*>& part, const std::set<CStreamPlayer*>& whole) {
    for (CStreamPlayer* p : part)
        if (!whole.count(p)) return false;
    return true;
}

// Counts the dialogs the buttons open and records the environment page's address.
struct Dialogs {
    int settings = 0, environments = 0;
    std::wstring url;
    Dialogs() {
        CDialog::SetModalHook([this](CDialog* d, INT_PTR* r) {
            if (dynamic_cast<CDlgSetting*>(d)) {
                ++settings;
                *r = IDCANCEL;
                return true;
            }
            if (CEnvironmentDlg* e = dynamic_cast<CEnvironmentDlg*>(d)) {
                ++environments;
                url = e->m_strUrl;
                *r = IDCANCEL;
                return true;
            }
            if (dynamic_cast<CWarningDlg*>(d)) {
                *r = 0;   // neither way out: the window stays as the failure left it
                return true;
            }
            return false;
        });
    }
    ~Dialogs() { CDialog::SetModalHook(nullptr); }
};

// Which buttons a state leaves visible; the rest of the table's buttons are hidden.
struct Row {
    const char* state;
    std::vector<CPngButton*> visible, hidden;
};
void ExpectRow(const Row& row);

bool RowHolds(const Row& row) {
    for (CPngButton* b : row.visible)
        if (!b->IsWindowVisible()) return false;
    for (CPngButton* b : row.hidden)
        if (b->IsWindowVisible()) return false;
    return true;
}

// Waits (bounded) for the state's buttons, then checks them one by one.
void WaitRow(const Row& row) {
    testsupport::PumpUntil([&] { return RowHolds(row); }, 5000);
    ExpectRow(row);
}

void ExpectRow(const Row& row) {
    SCOPED_TRACE(row.state);
    for (CPngButton* b : row.visible) EXPECT_TRUE(b->IsWindowVisible()) << "button " << b->GetDlgCtrlID() << " visible";
    for (CPngButton* b : row.hidden) EXPECT_FALSE(b->IsWindowVisible()) << "button " << b->GetDlgCtrlID() << " hidden";
}

Row Connecting(CPexoraDlg& d, const char* state) {
    return { state, { &d.m_btnSetting, &d.m_btnClose },
             { &d.m_btnBack, &d.m_btnAll, &d.m_btnPreset, &d.m_btnPreset1, &d.m_btnPreset2, &d.m_btnPreset3, &d.m_btnPowerOn,
               &d.m_btnPowerOff, &d.m_btnEnviroCall, &d.m_btnTxFullScreen, &d.m_btnTvWallLeft, &d.m_btnTvWallRight,
               &d.m_btnVideoListLeft, &d.m_btnVideoListRight } };
}
Row LocationList(CPexoraDlg& d) {
    return { "location list", { &d.m_btnSetting, &d.m_btnAll, &d.m_btnPowerOn, &d.m_btnPowerOff, &d.m_btnTxFullScreen, &d.m_btnClose },
             { &d.m_btnBack, &d.m_btnPreset, &d.m_btnPreset1, &d.m_btnPreset2, &d.m_btnPreset3, &d.m_btnEnviroCall } };
}
Row GroupView(CPexoraDlg& d, bool enviro) {
    Row r = { "group view",
              { &d.m_btnSetting, &d.m_btnBack, &d.m_btnAll, &d.m_btnPreset, &d.m_btnPreset1, &d.m_btnPreset2, &d.m_btnPreset3,
                &d.m_btnPowerOn, &d.m_btnPowerOff, &d.m_btnClose },
              { &d.m_btnTxFullScreen } };
    (enviro ? r.visible : r.hidden).push_back(&d.m_btnEnviroCall);
    return r;
}
Row FullScreen(CPexoraDlg& d) {
    return { "full-screen source view", { &d.m_btnBack, &d.m_btnClose },
             { &d.m_btnSetting, &d.m_btnAll, &d.m_btnPreset, &d.m_btnPreset1, &d.m_btnPreset2, &d.m_btnPreset3, &d.m_btnPowerOn,
               &d.m_btnPowerOff, &d.m_btnEnviroCall, &d.m_btnTxFullScreen, &d.m_btnTvWallLeft, &d.m_btnTvWallRight } };
}

RECT ClientRectOf(const CWnd& parent, const CWnd& child) {
    RECT r = testsupport::ScreenRect(child);
    parent.ScreenToClient(&r);
    return r;
}

// Waits (bounded) until the view's switching report is laid onto the shown tiles with this
// many previews and no report is on its way (ReportsHandled). The application's cell-click
// gate, closed by the caller (ExpectReport) before the view changes, opens with the first
// report laid on the new view.
void ExpectReport() { theApp.m_bCellClickReady = 0; }
bool ReportLaid(CPexoraDlg& dlg, Node& node, size_t previews) {
    return uitest::PumpUntil([&] {
        if (!ReportsHandled(node)) return false;
        std::vector<CTVWallDlg*> shown;
        dlg.m_displayPanel.GetVisibleTiles(shown);
        size_t n = 0;
        for (CTVWallDlg* t : shown) n += t->m_windows.size();
        return theApp.m_bCellClickReady == 1 && n == previews;
    }, 10000);
}

CWnd* LocationTile(CPexoraDlg& dlg, size_t i) {
    return i < dlg.m_displayPanel.m_tiles.size() ? dlg.m_displayPanel.m_tiles[i] : nullptr;
}

// Opens a group view with `open` (a click, or the message a click posts) and waits for the
// group's status text and for its switching report laid with this many previews; false,
// with what did not come, when the view could not be opened or its report was not laid.
bool OpenView(CPexoraDlg& dlg, Node& node, const std::function<bool()>& open, const wchar_t* group, size_t previews) {
    ExpectReport();
    if (!open()) {
        ADD_FAILURE() << "required: the view of " << WStringToUtf8(group) << " opened";
        return false;
    }
    EXPECT_TRUE(uitest::PumpUntil([&] { return dlg.GetStatusText() == group; }, 8000));
    if (!ReportLaid(dlg, node, previews)) {
        ADD_FAILURE() << "required: the report of " << WStringToUtf8(group) << " laid with " << previews << " previews";
        return false;
    }
    return true;
}

class ButtonsFlow : public ButtonsFixture {
protected:
    ButtonsFlow() : ButtonsFixture(kNode) {}
    void SetUp() override {
        ButtonsFixture::SetUp();
        SetEnviroUrl(L"Desk Group", kEnviroUrl);
        CLocalConfig::GetInstance()->m_nEnviro = 1;
    }
    // Runs the main window from its location list once the source list shows pictures on
    // every online tile, with the dialogs the buttons open answered and the players' passes
    // watched.
    void RunPlaying(DWORD timeoutMs, const std::function<bool(CMainDlg&, Node&, PlayPasses&)>& step) {
        Dialogs dialogs;
        PlayPasses passes;
        CMainDlg dlg;
        Run(dlg, Installation(), 3, timeoutMs, [&](Node& node) {
            REQUIRE(uitest::PumpUntil([&] { return Playing(dlg.m_sourceList, kTransmitters); }, 15000));
            return step(dlg, node, passes);
        });
    }
};

}  // namespace

// The table of visible buttons, state by state, reached as an operator reaches it: while
// connecting (Setting does nothing yet), in the location list (Setting opens the
// settings), in group views with and without an environment page (EnviroCall opens the
// group's page), in the full-screen view, and back in the location list, where the
// source list's paging buttons are beside it again, 96 pixels left and 10 right of it.
TEST_F(ButtonsFlow, VisibilityTable_HoldsInEveryState) {
    Dialogs dialogs;
    CMainDlg dlg;
    // The connect thread pauses after connecting before it reports (half a second in the
    // product); made long, it leaves the first steps in the connecting state however slowly
    // the window first paints.
    dlg.m_linkTimings.connectServerSettleMs = 5000;
    bool first = true;
    Run(dlg, Installation(), kAtOnce, 90000, [&](Node& node) {
        if (first) {
            first = false;
            EXPECT_EQ(dlg.GetConnectStatus(), 0);
            ExpectRow(Connecting(dlg, "connecting"));
            EXPECT_TRUE(testsupport::ClickCentre(dlg.m_btnSetting));
            EXPECT_EQ(dlg.GetConnectStatus(), 0) << "the click came while connecting";
            EXPECT_EQ(dialogs.settings, 0) << "Setting opens nothing while connecting";
            return false;
        }
        REQUIRE(WaitForLocations(dlg, 3));
        WaitRow(LocationList(dlg));
        REQUIRE(testsupport::ClickCentre(dlg.m_btnSetting));
        EXPECT_TRUE(uitest::PumpUntil([&] { return dialogs.settings == 1; }, 5000)) << "Setting opened nothing";
        EXPECT_EQ(dialogs.settings, 1);

        // Desk Group, with its environment page: Desk Screen shows TX-4.
        REQUIRE(OpenView(dlg, node, [&] { return testsupport::ClickCentre(*LocationTile(dlg, 1)); }, L"Desk Group", 1));
        WaitRow(GroupView(dlg, true));
        REQUIRE(testsupport::ClickCentre(dlg.m_btnEnviroCall));
        EXPECT_TRUE(uitest::PumpUntil([&] { return dialogs.environments == 1; }, 5000)) << "EnviroCall opened nothing";
        EXPECT_EQ(dialogs.environments, 1);
        EXPECT_EQ(dialogs.url, kEnviroUrl);

        REQUIRE(testsupport::ClickCentre(dlg.m_btnBack));
        REQUIRE(WaitForLocations(dlg, 3));
        WaitRow(LocationList(dlg));
        // Plain Group, without one: Plain Screen shows nothing.
        REQUIRE(OpenView(dlg, node, [&] { return testsupport::ClickCentre(*LocationTile(dlg, 2)); }, L"Plain Group", 0));
        WaitRow(GroupView(dlg, false));
        // The environment switch off: no EnviroCall even for a group with a page.
        CLocalConfig::GetInstance()->m_nEnviro = 0;
        REQUIRE(OpenView(dlg, node, [&] { OpenGroup(dlg, L"Desk Group"); return true; }, L"Desk Group", 1));
        WaitRow(GroupView(dlg, false));

        REQUIRE(testsupport::ClickCentre(dlg.m_btnBack));
        EXPECT_TRUE(WaitForLocations(dlg, 3));
        WaitRow(LocationList(dlg));
        REQUIRE(testsupport::ClickCentre(dlg.m_btnTxFullScreen));
        EXPECT_TRUE(uitest::PumpUntil([&] { return dlg.m_fullScreenList.m_tiles.size() == kTransmitters; }, 8000));
        WaitRow(FullScreen(dlg));
        EXPECT_TRUE(uitest::PumpUntil([&] { return dlg.m_btnVideoListRight.IsWindowVisible() != FALSE; }, 5000))
            << "the full-screen list has a second page";
        EXPECT_FALSE(dlg.m_btnVideoListLeft.IsWindowVisible());

        REQUIRE(testsupport::ClickCentre(dlg.m_btnBack));
        EXPECT_TRUE(WaitForLocations(dlg, 3));
        WaitRow(LocationList(dlg));
        EXPECT_TRUE(uitest::PumpUntil([&] { return dlg.m_btnVideoListRight.IsWindowVisible() != FALSE; }, 5000));
        const RECT list = ClientRectOf(dlg, dlg.m_sourceList), left = ClientRectOf(dlg, dlg.m_btnVideoListLeft),
                   right = ClientRectOf(dlg, dlg.m_btnVideoListRight);
        EXPECT_EQ(left.left, list.left - 96);
        EXPECT_EQ(right.left, list.right + 10);
        EXPECT_FALSE(dlg.m_btnVideoListLeft.IsWindowVisible()) << "hidden until the list shows it";
        EXPECT_TRUE(dlg.m_btnVideoListRight.IsWindowVisible()) << "the list shows it: 17 tiles are more than a page";
        return true;
    }, Streams::Off);
}

// No node: after the failure the same buttons as while connecting, and Setting still opens
// nothing (a connection never succeeded).
TEST_F(ButtonsFlow, VisibilityTable_AfterFailedConnection) {
    Configure(kNoNode);
    Dialogs dialogs;
    CMainDlg dlg;
    INT_PTR r = uitest::RunModalScript(dlg, [&] {
        REQUIRE(uitest::PumpUntil([&] { return dlg.GetConnectStatus() == -1 && dlg.m_bConnecting == 0; }, 15000));
        WaitRow(Connecting(dlg, "failed"));
        // The click has arrived once the call returns: nothing it could open has opened.
        REQUIRE(testsupport::ClickCentre(dlg.m_btnSetting));
        EXPECT_EQ(dialogs.settings, 0);
        return true;
    }, 30000);
    EXPECT_EQ(r, uitest::kScriptDone);
}

// The full-screen view, entered and left twice. Each entry stops every player of the
// normal list (their tiles go, and no play thread of theirs runs on behind the new view),
// creates the full-screen list's window anew at its place and fills it with every
// transmitter; VideoListRight then pages that list, not the hidden normal one. Each Back
// stops the full-screen players the same way and brings the normal list back playing.
TEST_F(ButtonsFlow, FullScreenTwice_RecreatesListAndStopsThePreviousPlayers) {
    RunPlaying(120000, [&](CMainDlg& dlg, Node& node, PlayPasses& passes) {
        HWND previousList = nullptr;
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            std::vector<HWND> normalTiles;
            for (CWndStatic* t : dlg.m_sourceList.m_tiles) normalTiles.push_back(t->m_hWnd);
            // The normal list's play threads, each seen running, held to see them end.
            const std::unique_ptr<PlayThreads> normalThreads = HoldPlayThreads(passes, dlg.m_sourceList);
            REQUIRE(normalThreads);
            REQUIRE(testsupport::ClickCentre(dlg.m_btnTxFullScreen));
            REQUIRE(uitest::PumpUntil([&] { return Playing(dlg.m_fullScreenList, kTransmitters); }, 15000));
            EXPECT_EQ(dlg.m_bNormalLayout, 0);
            EXPECT_TRUE(dlg.m_sourceList.m_tiles.empty());
            for (HWND h : normalTiles) EXPECT_FALSE(::IsWindow(h)) << "a tile of the normal list is left";
            EXPECT_EQ(dlg.m_sourceRecords.size(), kTransmitters);
            EXPECT_TRUE(normalThreads->EndWithin(20000)) << "a play thread of the normal list runs on";
            const std::set<CStreamPlayer*> running = RunningNow(passes, PlayersOf(dlg.m_fullScreenList));
            EXPECT_FALSE(running.empty());
            EXPECT_TRUE(IsSubset(running, PlayersOf(dlg.m_fullScreenList))) << "a player of the normal list still runs";
            // A window of its own each time: the mark left on the last one is not on it.
            HWND list = dlg.m_fullScreenList.m_hWnd;
            EXPECT_TRUE(list && ::IsWindowVisible(list));
            if (previousList) {
                EXPECT_FALSE(::GetPropW(list, L"HalvaneTestMark")) << "the window was not made anew";
            }
            ::SetPropW(list, L"HalvaneTestMark", reinterpret_cast<HANDLE>(1));
            previousList = list;
            const RECT at = ClientRectOf(dlg, dlg.m_fullScreenList);
            EXPECT_EQ(at.left, 165);
            EXPECT_EQ(at.top, 75);
            EXPECT_EQ(at.right, 1755);
            EXPECT_EQ(at.bottom, 949);

            if (round == 1) {
                // The first page holds 15 tiles; VideoListRight turns to the second.
                CWndStatic* first = dlg.m_fullScreenList.m_tiles.front();
                const RECT before = ClientRectOf(dlg.m_fullScreenList, *first);
                REQUIRE(testsupport::ClickCentre(dlg.m_btnVideoListRight));
                uitest::PumpUntil([&] { return ClientRectOf(dlg.m_fullScreenList, *first).left != before.left; }, 5000);
                const RECT after = ClientRectOf(dlg.m_fullScreenList, *first);
                EXPECT_EQ(before.left - after.left, at.right - at.left) << "the full-screen list turned one page";
                EXPECT_TRUE(uitest::PumpUntil([&] { return dlg.m_btnVideoListLeft.IsWindowVisible() != FALSE; }, 5000));
                EXPECT_FALSE(dlg.m_btnVideoListRight.IsWindowVisible());
                REQUIRE(testsupport::ClickCentre(dlg.m_btnVideoListLeft));
                EXPECT_TRUE(uitest::PumpUntil([&] { return ClientRectOf(dlg.m_fullScreenList, *first).left == before.left; }, 5000))
                    << "the list did not turn back";
            }

            const std::unique_ptr<PlayThreads> largeThreads = HoldPlayThreads(passes, dlg.m_fullScreenList);
            REQUIRE(largeThreads);
            REQUIRE(testsupport::ClickCentre(dlg.m_btnBack));
            REQUIRE(uitest::PumpUntil([&] { return Playing(dlg.m_sourceList, kTransmitters); }, 15000));
            EXPECT_TRUE(largeThreads->EndWithin(20000)) << "a play thread of the full-screen list runs on";
            EXPECT_EQ(dlg.m_bNormalLayout, 1);
            EXPECT_TRUE(dlg.m_fullScreenList.m_tiles.empty());
            EXPECT_TRUE(::IsWindow(list)) << "Back only empties and hides the full-screen list";
            EXPECT_FALSE(::IsWindowVisible(list));
            EXPECT_TRUE(dlg.m_sourceList.IsWindowVisible());
            EXPECT_TRUE(dlg.m_displayPanel.IsWindowVisible());
            const std::set<CStreamPlayer*> after = RunningNow(passes, PlayersOf(dlg.m_sourceList));
            EXPECT_FALSE(after.empty());
            EXPECT_TRUE(IsSubset(after, PlayersOf(dlg.m_sourceList))) << "a full-screen player still runs";
        }
        return true;
    });
}

// Back from a group view returns to the location list with the connected status; the
// source list is kept as it is, its previews running on. The display panel's paging
// buttons turn its pages (each turn asks for the report of the new page). Back in the
// location list itself rebuilds the list and changes nothing else.
TEST_F(ButtonsFlow, BackFromGroupView_KeepsSourcesPlaying) {
    RunPlaying(90000, [&](CMainDlg& dlg, Node& node, PlayPasses& passes) {
        const std::vector<CWndStatic*> sources(dlg.m_sourceList.m_tiles.begin(), dlg.m_sourceList.m_tiles.end());
        const std::set<CStreamPlayer*> players = PlayersOf(dlg.m_sourceList);
        ExpectReport();
        REQUIRE(testsupport::ClickCentre(*LocationTile(dlg, 0)));
        REQUIRE(uitest::PumpUntil([&] {
            return dlg.m_displayPanel.m_tiles.size() == 2 && dlg.m_displayPanel.m_tiles[1]->m_pScene &&
                   theApp.m_bCellClickReady == 1;
        }, 10000));
        REQUIRE(ReportLaid(dlg, node, 2));   // Hall-Quad shows TX-1 and TX-2
        REQUIRE(uitest::PumpUntil([&] { return dlg.m_btnTvWallRight.IsWindowVisible() != FALSE; }, 5000));
        const size_t asked = node.Count("matrix get\\r\\n");
        ExpectReport();
        REQUIRE(testsupport::ClickCentre(dlg.m_btnTvWallRight));
        EXPECT_TRUE(uitest::PumpUntil([&] { return dlg.m_displayPanel.m_nPage == 1 && node.Count("matrix get\\r\\n") == asked + 1; },
                                      5000));
        EXPECT_TRUE(ReportLaid(dlg, node, 1)) << "Lobby-Pair shows TX-3";
        EXPECT_TRUE(uitest::PumpUntil([&] { return dlg.m_btnTvWallLeft.IsWindowVisible() != FALSE; }, 5000));
        EXPECT_FALSE(dlg.m_btnTvWallRight.IsWindowVisible());
        ExpectReport();
        REQUIRE(testsupport::ClickCentre(dlg.m_btnTvWallLeft));
        EXPECT_TRUE(uitest::PumpUntil([&] { return dlg.m_displayPanel.m_nPage == 0 && node.Count("matrix get\\r\\n") == asked + 2; },
                                      5000));
        EXPECT_TRUE(ReportLaid(dlg, node, 2));
        uitest::PumpUntil([&] { return dlg.m_btnTvWallRight.IsWindowVisible() != FALSE; }, 5000);

        dlg.SetStatusText(L"something else");
        REQUIRE(testsupport::ClickCentre(dlg.m_btnBack));
        EXPECT_TRUE(WaitForLocations(dlg, 3));
        EXPECT_TRUE(uitest::PumpUntil([&] { return dlg.GetStatusText() == uitest::kConnected; }, 5000));
        EXPECT_EQ(dlg.GetStatusText(), uitest::kConnected);
        EXPECT_TRUE(dlg.m_displayPanel.m_strGroupName.empty());
        WaitRow(LocationList(dlg));
        EXPECT_FALSE(dlg.m_btnTvWallLeft.IsWindowVisible());
        EXPECT_FALSE(dlg.m_btnTvWallRight.IsWindowVisible());
        EXPECT_EQ(std::vector<CWndStatic*>(dlg.m_sourceList.m_tiles.begin(), dlg.m_sourceList.m_tiles.end()), sources);
        EXPECT_EQ(RunningNow(passes, players), players) << "the source previews run on";

        // Back while the location list is shown (the button is hidden there; its command
        // still arrives): the list is built again, the connected text stays.
        CWnd* firstLocation = LocationTile(dlg, 0);
        REQUIRE(firstLocation);
        ::SetPropW(firstLocation->m_hWnd, L"HalvaneTestMark", reinterpret_cast<HANDLE>(1));
        dlg.SetStatusText(L"something else");
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_BACK, BN_CLICKED), reinterpret_cast<LPARAM>(dlg.m_btnBack.m_hWnd));
        REQUIRE(WaitForLocations(dlg, 3));
        EXPECT_FALSE(::GetPropW(LocationTile(dlg, 0)->m_hWnd, L"HalvaneTestMark")) << "the location list was built anew";
        EXPECT_EQ(dlg.GetStatusText(), uitest::kConnected);
        EXPECT_EQ(RunningNow(passes, players), players);
        return true;
    });
}
