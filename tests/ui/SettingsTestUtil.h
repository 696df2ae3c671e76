#pragma once
// What the settings tests share: the settings texts of the language table, a fresh
// configuration in a data folder of their own, an installation in the store, message boxes
// answered and recorded, a stand-in for the browser control, staged scripts for modal
// dialogs and clicks on the dialog's tabs. OLE runs for the whole program. Real input,
// screen reading and screenshots come from the shared test support.
#include <windows.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CLocalConfig;
class CDialog;
class CDlgSetting;
class CPexoraDlg;

namespace settingstest {

// The texts the tests give the settings keys (each distinct, so a test can tell them apart).
extern const wchar_t kPswErrorText[];
extern const wchar_t kPswNoSameText[];
extern const wchar_t kPswSaveText[];
extern const wchar_t kIpErrorText[];
extern const wchar_t kVersionText[];
extern const wchar_t kPresetQuestionText[];

// A fresh "Pexora.xml" (the defaults) in this program's own data folder, loaded into the
// process's configuration; theApp's password and switches follow it.
CLocalConfig* FreshConfig();

struct Group {
    std::string name;
    int sequence;
};
struct Tx {
    std::string name;
    std::string alias;
    std::vector<std::string> groups;
};
// Replaces the store's devices with these transmitters (each in its groups) and one
// receiver in every listed group, so that each group exists.
void FillStore(const std::vector<Group>& groups, const std::vector<Tx>& tx);
// n groups "G01".. with ascending numbers and m transmitters "TX001".. spread over them.
void FillStore(int groups, int transmitters);
void ClearStore();

// Message boxes are answered with `answer` (or by answerFor, when set) and recorded.
struct Box {
    std::wstring text, caption;
    UINT type;
};
class CBoxRecorder {
public:
    explicit CBoxRecorder(int answer = IDOK);
    ~CBoxRecorder();
    std::vector<Box> boxes;
    int answer;
    std::function<int(const Box&)> answerFor;
};

// The browser control's stand-in: records what the dialog asks of it; tests fire the
// control's reports through it. Made fresh by the factory at each dialog initialisation.
struct FakeBrowser {
    HWND parent = nullptr;
    HWND window = nullptr;   // a child standing for the control's window; records keys
    RECT rect = { 0, 0, 0, 0 };
    std::vector<std::wstring> navigations;
    std::vector<std::wstring> bound;    // "id/event"
    std::vector<WPARAM> keysSeen;       // WM_KEYDOWN reaching the control's window
    std::vector<std::wstring> cancelled;
    bool destroyed = false;
    void* events = nullptr;             // the dialog's IHtmlBrowser::IEvents
    // A page link or script navigating: returns whether the dialog cancelled it.
    bool FireNavigate(const wchar_t* url);
    void FireDocumentComplete(const wchar_t* url);
    HRESULT FireClick(const wchar_t* elementId);
};
// Installs the stand-in for the scope of the object; `last` is the latest one made.
class CFakeBrowserScope {
public:
    CFakeBrowserScope();
    ~CFakeBrowserScope();
    std::shared_ptr<FakeBrowser> last;
    int made = 0;
};

// Runs dlg.DoModal() while step() is called every 20 ms on this thread once the dialog
// runs; step returns true when done and the dialog then ends with uitest::kScriptDone.
// Scripts nest: a step may run another dialog with RunScript, whose script alone runs until
// that dialog ends. After timeoutMs the dialog ends with uitest::kScriptTimedOut.
INT_PTR RunScript(CDialog& dlg, std::function<bool()> step, DWORD timeoutMs = 30000);

// A modal script in stages: each stage runs at a timer tick of RunScript
// until it returns true; Wait pauses the given time (the dialog's own loop runs meanwhile).
class CStages {
public:
    CStages& Then(std::function<bool()> stage);
    CStages& Do(std::function<void()> action);
    CStages& Wait(DWORD ms);
    // For RunScript: true once every stage is done.
    bool operator()();

private:
    std::vector<std::function<bool()>> m_stages;
    size_t m_next = 0;
    DWORD m_waitUntil = 0;
};

// Clicks tab `index` of the settings dialog with the real mouse; true once the click has
// arrived (what it leads to may still be under way: wait for that with ShowsPage).
bool ClickTab(CDlgSetting& dlg, int index);
// Pumps this thread's messages until `page` is the dialog's current page and visible;
// false after timeoutMs.
bool ShowsPage(CDlgSetting& dlg, CDialog& page, DWORD timeoutMs = 5000);

// Answers the password question without showing it: the operator "typed" `typed` and
// confirmed, or cancelled when typed is null. The connection warning is answered with
// warningAnswer (0 by default: neither reconnect nor settings, so a test never waits on
// it) and counted. Other dialogs run as usual.
class CPasswordAnswer {
public:
    explicit CPasswordAnswer(const wchar_t* typed);
    ~CPasswordAnswer();
    int asked = 0;
    int warnings = 0;
    INT_PTR warningAnswer = 0;

private:
    std::wstring m_typed;
    bool m_cancel;
};

}  // namespace settingstest
