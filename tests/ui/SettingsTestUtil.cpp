/*
 * Puts the program's process-wide state into a known condition and drives modal dialogs from
 * inside their own message loops, so that a test can act and check while DoModal blocks. FillStore
 * builds device JSON and hands it to the program's parser, and FreshConfig resets the settings and
 * the values theApp holds of them. RunScript calls a step function on a timer until it returns
 * true; CStages is such a function, put together from stages. The box recorder, the browser scope
 * and the password answerer set a process-wide hook when constructed and clear it to null when
 * destroyed, so two of one kind must not overlap.
 */
#include "tests/ui/SettingsTestUtil.h"
#include "app/LanguageTable.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "framework/Dialog.h"
#include "framework/HtmlDialog.h"
#include "model/JsonDataManager.h"
#include "tests/support/MouseInput.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/DlgSetting.h"
#include "ui/PswInputDlg.h"
#include "ui/WarningDlg.h"
#include <gtest/gtest.h>
#include <json/json.h>
#include <cstdio>
#include <set>

namespace settingstest {

const wchar_t kPswErrorText[] = L"Wrong settings password";
const wchar_t kPswNoSameText[] = L"The two new passwords differ";
const wchar_t kPswSaveText[] = L"Keep the new password?";
const wchar_t kIpErrorText[] = L"Not a node address";
const wchar_t kVersionText[] = L"Version 9.8.7";
const wchar_t kPresetQuestionText[] = L"Into which slot does the current layout go? Pick one of the three below.";

namespace {

// Adds to the table or overwrites single entries and clears nothing, so it runs after
// uitest::FillLanguage and its texts win where both set a key.
void FillSettingsLanguage() {
    LanguageTable& t = GetLanguageTable();
    const struct {
        const wchar_t* key;
        const wchar_t* text;
    } texts[] = {
        { L"UI_SETTING", L"Settings" }, { L"UI_CONN_SET", L"Connection" }, { L"UI_CFG_ADV_SET", L"Advanced" },
        { L"UI_CFG_ENVIRO_SET", L"Environment" }, { L"UI_VERSION", L"Version" }, { L"UI_CFG_PSW", L"Password:" },
        { L"UI_CFG_PSW_APLY", L"Apply" }, { L"UI_CFG_PSW_CANCEL", L"Cancel" }, { L"NOTIFY_PSW_ERROR", kPswErrorText },
        { L"NOTIFY_PSW_NO_SAME", kPswNoSameText }, { L"NOTIFY_PSW_SAVE", kPswSaveText }, { L"NOTIFY", L"Notice" },
        { L"ERROR", L"Error" }, { L"ERROR_IP_ERROR", kIpErrorText }, { L"UI_CTRL_DEV_IP", L"Control node IP:" },
        { L"UI_CONNECT", L"Connect" }, { L"UI_CFG_OLD_PSW", L"Old password" }, { L"UI_CFG_NEW_PSW", L"New password" },
        { L"UI_CFG_CONFIRM_PSW", L"Confirm password" }, { L"UI_CFG_SELECT_SMART_SRC", L"Smart source switching" },
        { L"UI_BTN_ENVIRO_CTRL", L"Environment Control" }, { L"UI_CFG_PSW_EDT", L"Change Password" },
        { L"UI_CFG_SET_SMART_SRC", L"Smart Source" }, { L"UI_CFG_SET_ENVIRO", L"Environment Control" },
        { L"UI_CFG_GROUP_SET", L"Groups Shown" }, { L"UI_CFG_TX_SET", L"Sources Shown" },
        { L"DISC_VERSION", kVersionText }, { L"UI_CANCEL", L"Cancel" },
        { L"NOTIFY_SAVE_BEFORE_SAVE_PRESET", kPresetQuestionText },
    };
    for (const auto& e : texts) t[e.key] = e.text;
}

// OLE for the browser control and the settings texts, for every test of the program.
class SettingsEnvironment : public ::testing::Environment {
public:
    // Runs once before the first test, not before each one: a test that replaces the language
    // table has to put it back, or later tests see the wrong texts.
    void SetUp() override {
        ::OleInitialize(nullptr);
        uitest::FillLanguage();
        FillSettingsLanguage();
    }
    void TearDown() override { ::OleUninitialize(); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new SettingsEnvironment);

}  // namespace

// The settings file is deleted before the load, so that nothing an earlier test saved comes back.
// The returned object is the program's single instance and is not the caller's to delete.
CLocalConfig* FreshConfig() {
    std::wstring dir = uitest::TempPath(L"halvane-settings-data\\");
    ::CreateDirectoryW(dir.c_str(), nullptr);
    ::DeleteFileW((dir + L"Pexora.xml").c_str());
    CLocalConfig* config = CLocalConfig::GetInstance();
    config->Load(dir);
    theApp.m_strServerIp = config->GetIp();
    theApp.m_strPassword = config->GetPsw();
    theApp.m_bSmartSource = config->m_nAutoSwitch;
    theApp.m_vecDisabledGroups.clear();
    theApp.m_vecDisabledTx.clear();
    return config;
}

// Groups exist in the JSON only as entries of a device's "group" array. Nothing is cleared here;
// ClearStore is the call for an empty start.
void FillStore(const std::vector<Group>& groups, const std::vector<Tx>& tx) {
    Json::Value root(Json::arrayValue);
    std::map<std::string, int> sequence;
    for (const Group& g : groups) sequence[g.name] = g.sequence;
    for (const Tx& t : tx) {
        Json::Value d;
        d["deviceType"] = "Transmitter";
        d["trueName"] = t.name;
        d["aliasName"] = t.alias.empty() ? t.name : t.alias;
        d["group"] = Json::Value(Json::arrayValue);
        for (const std::string& g : t.groups) {
            Json::Value e;
            e["name"] = g;
            // A group named by a transmitter but absent from `groups` gets sequence 0, because
            // operator[] inserts a missing key.
            e["sequence"] = sequence[g];
            d["group"].append(e);
        }
        root.append(d);
    }
    // One receiver per group, so that a group without transmitters is named too: with groups Lobby
    // and Studio and transmitters only in Lobby, RX-2 is the one device that mentions Studio.
    int n = 0;
    for (const Group& g : groups) {
        Json::Value d;
        d["deviceType"] = "Receiver";
        d["trueName"] = "RX-" + std::to_string(++n);
        Json::Value e;
        e["name"] = g.name;
        e["sequence"] = g.sequence;
        d["group"] = Json::Value(Json::arrayValue);
        d["group"].append(e);
        root.append(d);
    }
    std::string json = Json::FastWriter().write(root);
    CJsonDataManager::GetInstance()->ParseDevices(json.c_str());
}

void FillStore(int groups, int transmitters) {
    std::vector<Group> g;
    char name[32];
    for (int i = 1; i <= groups; ++i) {
        std::snprintf(name, sizeof(name), "G%02d", i);
        g.push_back({ name, i });
    }
    std::vector<Tx> t;
    for (int i = 1; i <= transmitters; ++i) {
        std::snprintf(name, sizeof(name), "TX%03d", i);
        Tx one{ name, std::string("Cam ") + name, {} };
        // Deals the transmitters out in turn: with 3 groups TX003 goes to G03 and TX004 to (4 - 1)
        // % 3 = 0, G01 again. With no groups the test also keeps the modulo from dividing by zero.
        if (groups) one.groups.push_back(g[(i - 1) % groups].name);
        t.push_back(one);
    }
    FillStore(g, t);
}

void ClearStore() {
    CJsonDataManager* store = CJsonDataManager::GetInstance();
    store->ClearScenes();
    store->ClearDevices();
    store->ClearGroups();
}

namespace {
// The message box hook is a plain function and can capture nothing, so it finds its recorder here.
// The pointer is set before the hook goes in and cleared after it comes out.
CBoxRecorder* g_recorder = nullptr;
int RecordBox(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    Box b{ text ? text : L"", caption ? caption : L"", type };
    g_recorder->boxes.push_back(b);
    // The box is already recorded at this point, so answerFor can count the current one among
    // `boxes`. When set, it takes precedence over the fixed answer.
    return g_recorder->answerFor ? g_recorder->answerFor(b) : g_recorder->answer;
}
}  // namespace

CBoxRecorder::CBoxRecorder(int a) : answer(a) {
    g_recorder = this;
    AfxSetMessageBoxHook(&RecordBox);
}

CBoxRecorder::~CBoxRecorder() {
    AfxSetMessageBoxHook(nullptr);
    g_recorder = nullptr;
}

namespace {

// A plain child window that records the keys it is sent, standing for the control's window.
LRESULT CALLBACK FakeControlProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_KEYDOWN) {
        // The user data is null until Create has stored the pointer; a key arriving earlier is
        // swallowed unrecorded.
        if (auto* fb = reinterpret_cast<FakeBrowser*>(::GetWindowLongPtrW(h, GWLP_USERDATA))) fb->keysSeen.push_back(w);
        return 0;
    }
    return ::DefWindowProcW(h, m, w, l);
}

const wchar_t* FakeControlClass() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = FakeControlProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HalvaneFakeBrowser";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        ::RegisterClassW(&wc);
        registered = true;
    }
    return L"HalvaneFakeBrowser";
}

// The dialog side owns the adapter, while the record behind it is shared with the test, which can
// still read it after the adapter is gone.
class CFakeBrowserAdapter : public IHtmlBrowser {
public:
    explicit CFakeBrowserAdapter(std::shared_ptr<FakeBrowser> fb) : m_fb(std::move(fb)) {}
    bool Create(HWND parent, const RECT& rect, IEvents* events) override {
        m_fb->parent = parent;
        m_fb->rect = rect;
        m_fb->events = events;
        m_fb->window = ::CreateWindowExW(0, FakeControlClass(), L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect.left, rect.top,
                                         rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                                         ::GetModuleHandleW(nullptr), nullptr);
        ::SetWindowLongPtrW(m_fb->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_fb.get()));
        ::SetFocus(m_fb->window);
        return true;
    }
    void Navigate(const wchar_t* url) override {
        // Recorded before the dialog is asked, so a refused address appears both here and in
        // `cancelled`.
        m_fb->navigations.push_back(url);
        // The control reports every navigation before it starts, from inside the call.
        m_fb->FireNavigate(url);
    }
    void SetRect(const RECT& rect) override {
        m_fb->rect = rect;
        if (m_fb->window) ::MoveWindow(m_fb->window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    }
    bool BindElementEvent(const wchar_t* id, const wchar_t* eventName) override {
        m_fb->bound.push_back(std::wstring(id) + L"/" + eventName);
        return true;
    }
    bool TranslateAccelerator(MSG*) override { return false; }
    // Dropping the event sink turns later Fire calls into no-ops, and FireClick then returns
    // E_FAIL.
    void Destroy() override {
        m_fb->destroyed = true;
        m_fb->events = nullptr;
    }

private:
    std::shared_ptr<FakeBrowser> m_fb;
};

}  // namespace

bool FakeBrowser::FireNavigate(const wchar_t* url) {
    bool cancel = false;
    if (events) static_cast<IHtmlBrowser::IEvents*>(events)->BrowserBeforeNavigate(nullptr, url, &cancel);
    if (cancel) cancelled.push_back(url);
    return cancel;
}

void FakeBrowser::FireDocumentComplete(const wchar_t* url) {
    if (events) static_cast<IHtmlBrowser::IEvents*>(events)->BrowserDocumentComplete(nullptr, url);
}

HRESULT FakeBrowser::FireClick(const wchar_t* elementId) {
    return events ? static_cast<IHtmlBrowser::IEvents*>(events)->BrowserElementEvent(elementId, L"onclick", nullptr) : E_FAIL;
}

// The factory captures this scope, which must outlive its use. `last` is replaced with each
// browser made; a test that wants an earlier one keeps its own shared_ptr.
CFakeBrowserScope::CFakeBrowserScope() {
    CDHtmlDialog::SetBrowserFactory([this]() -> std::unique_ptr<IHtmlBrowser> {
        last = std::make_shared<FakeBrowser>();
        ++made;
        return std::unique_ptr<IHtmlBrowser>(new CFakeBrowserAdapter(last));
    });
}

CFakeBrowserScope::~CFakeBrowserScope() { CDHtmlDialog::SetBrowserFactory(nullptr); }

CStages& CStages::Then(std::function<bool()> stage) {
    m_stages.push_back(std::move(stage));
    return *this;
}

// The stage counts as done after one run whatever happens inside. A failing ASSERT leaves only the
// action, and the script goes on to the next stage.
CStages& CStages::Do(std::function<void()> action) {
    return Then([action] {
        action();
        return true;
    });
}

// Time counts from the stage's first call, not from when the script was built. The shared pointers
// let copies of the std::function see the same start. Unsigned subtraction survives the tick
// counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
CStages& CStages::Wait(DWORD ms) {
    auto started = std::make_shared<DWORD>(0);
    auto running = std::make_shared<bool>(false);
    return Then([started, running, ms] {
        if (!*running) {
            *running = true;
            *started = ::GetTickCount();
        }
        return ::GetTickCount() - *started >= ms;
    });
}

// Runs stages in a row until one returns false, and resumes at that same stage on the next call,
// so a waiting stage is called repeatedly. Progress lives in the object; once through, it just
// returns true.
bool CStages::operator()() {
    while (m_next < m_stages.size()) {
        if (!m_stages[m_next]()) return false;
        ++m_next;
    }
    return true;
}

namespace {

struct Script {
    CDialog* dlg;
    std::function<bool()> step;
    DWORD deadline;
    bool inStep = false;
    bool finished = false;
};
// Innermost script last. The entries point at locals of running RunScript calls, which remove them
// before returning.
std::vector<Script*> g_scripts;
UINT_PTR g_timer = 0;

void CALLBACK ScriptTick(HWND, UINT, UINT_PTR, DWORD) {
    if (g_scripts.empty()) return;
    Script* s = g_scripts.back();
    // A step may pump messages or run another dialog, which lets the timer fire again inside it;
    // inStep keeps the step from being re-entered. Ticks before the modal loop runs or the window
    // exists are skipped.
    if (s->inStep || s->finished || !s->dlg->IsModalRunning() || !s->dlg->m_hWnd) return;
    // The signed difference stays right when the tick counter wraps: now 0xFFFFFFF0 and deadline
    // 0x10 give -32, not yet due. The check falls between steps, so it does not interrupt one that
    // blocks.
    if (static_cast<LONG>(::GetTickCount() - s->deadline) > 0) {
        ADD_FAILURE() << "the test script did not finish in time";
        s->finished = true;
        s->dlg->EndDialog(uitest::kScriptTimedOut);
        return;
    }
    s->inStep = true;
    bool done = s->step();
    s->inStep = false;
    if (done && !s->finished) {
        s->finished = true;
        // A step may have closed the dialog itself; its own result then stands and RunScript
        // returns that instead of kScriptDone.
        if (s->dlg->IsModalRunning()) s->dlg->EndDialog(uitest::kScriptDone);
    }
}

}  // namespace

INT_PTR RunScript(CDialog& dlg, std::function<bool()> step, DWORD timeoutMs) {
    Script s{ &dlg, std::move(step), ::GetTickCount() + timeoutMs };
    g_scripts.push_back(&s);
    // Nested scripts share one timer, which ends with the outermost. Without a window the system
    // chooses the timer's id, so it is kept for KillTimer.
    if (!g_timer) g_timer = ::SetTimer(nullptr, 0, 20, ScriptTick);
    INT_PTR r = dlg.DoModal();
    g_scripts.pop_back();
    if (g_scripts.empty() && g_timer) {
        ::KillTimer(nullptr, g_timer);
        g_timer = 0;
    }
    return r;
}

// True reports only the click, not that the page changed; ShowsPage checks that.
bool ClickTab(CDlgSetting& dlg, int index) {
    RECT r;
    if (!dlg.m_tab.GetItemRect(index, &r)) {
        ADD_FAILURE() << "no tab " << index;
        return false;
    }
    dlg.m_tab.ClientToScreen(&r);
    return testsupport::MouseClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool ShowsPage(CDlgSetting& dlg, CDialog& page, DWORD timeoutMs) {
    return testsupport::PumpUntil([&] { return dlg.m_pCurPage == &page && page.IsWindowVisible(); }, timeoutMs);
}

// A null `typed` means the question is cancelled, while an empty string is an answer with an empty
// password. Both leave m_typed empty, hence the separate flag.
CPasswordAnswer::CPasswordAnswer(const wchar_t* typed) : m_typed(typed ? typed : L""), m_cancel(typed == nullptr) {
    CDialog::SetModalHook([this](CDialog* d, INT_PTR* r) {
        if (dynamic_cast<CWarningDlg*>(d)) {
            ++warnings;
            *r = warningAnswer;
            return true;
        }
        CPswInputDlg* ask = dynamic_cast<CPswInputDlg*>(d);
        // Dialogs of other kinds are declined here, with the result left untouched and nothing
        // counted.
        if (!ask) return false;
        ++asked;
        ask->m_strPassword = m_typed;
        *r = m_cancel ? IDCANCEL : IDOK;
        return true;
    });
}

CPasswordAnswer::~CPasswordAnswer() { CDialog::SetModalHook(nullptr); }

}  // namespace settingstest
