#pragma once
// What the main-window button tests share beside the flow fixture: their own fixture, the
// real mouse on the real buttons, and answers to the questions the buttons ask (message
// boxes and the slot dialog).
#include "app/LanguageTable.h"
#include "app/resource.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/ui/FlowFixture.h"
#include "ui/SavePresetDlg.h"
#include "ui/TVWallDlg.h"
#include <string>
#include <vector>

namespace buttontest {

using namespace flowtest;

// The texts of the questions, with the argument easy to see.
inline void FillQuestionTexts() {
    LanguageTable& t = GetLanguageTable();
    t[L"Notify"] = L"Question";
    t[L"NOTIFY_CONVERT_PRESET"] = L"%s is taken. Replace it?";
    t[L"NOTIFY_APPLY_PRESET"] = L"Apply %s now?";
    t[L"NOTIFY_TURN_ON_GROUP_DSP"] = L"Turn on the displays of %s?";
    t[L"NOTIFY_TURN_OFF_GROUP_DSP"] = L"Turn off the displays of %s?";
    t[L"NOTIFY_TURN_ON_ALL_DSP"] = L"Turn on all displays?";
    t[L"NOTIFY_TURN_OFF_ALL_DSP"] = L"Turn off all displays?";
    t[L"UI_CANCEL"] = L"Cancel";
    t[L"NOTIFY_SAVE_BEFORE_SAVE_PRESET"] = L"Choose a slot:";
}

// Message boxes: each is answered at once with the next answer (the last one repeats) and
// recorded.
struct Boxes {
    static std::vector<int>& Answers() { static std::vector<int> a; return a; }
    static std::vector<std::wstring>& Texts() { static std::vector<std::wstring> t; return t; }
    static std::vector<std::wstring>& Captions() { static std::vector<std::wstring> c; return c; }
    static int Hook(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
        Texts().push_back(text ? text : L"");
        Captions().push_back(caption ? caption : L"");
        std::vector<int>& a = Answers();
        if (a.empty()) return IDCANCEL;
        int r = a.front();
        if (a.size() > 1) a.erase(a.begin());
        return r;
    }
    explicit Boxes(std::vector<int> answers) {
        Answers() = std::move(answers);
        Texts().clear();
        Captions().clear();
        AfxSetMessageBoxHook(&Hook);
    }
    void Answer(std::vector<int> answers) { Answers() = std::move(answers); }
    size_t Asked() const { return Texts().size(); }
    std::wstring Last() const { return Texts().empty() ? L"" : Texts().back(); }
    std::wstring LastCaption() const { return Captions().empty() ? L"" : Captions().back(); }
    ~Boxes() { AfxSetMessageBoxHook(nullptr); }
};

// Answers the save-preset dialog with the real mouse: once it is shown, a click on the
// button of the slot (1..3, or 0 for its cancel button). Each showing counts. Armed from
// inside the script, since running the main window takes the same hook until it shows.
class SlotClicker {
public:
    explicit SlotClicker(int slot) {
        Slot() = slot;
        Shown() = 0;
    }
    void Arm() {
        CDialog::SetModalShownHook([](CDialog* d) {
            if (!dynamic_cast<CSavePresetDlg*>(d)) return;
            ++Shown();
            Dialog() = d->m_hWnd;
            ::SetTimer(nullptr, 0, 300, &Click);
        });
    }
    ~SlotClicker() { CDialog::SetModalShownHook(nullptr); }
    void Choose(int slot) { Slot() = slot; }
    static int& Shown() { static int n = 0; return n; }
    // Whether the dialog of the last showing is still there.
    static bool Open() { return ::IsWindow(Dialog()) != FALSE; }

private:
    static int& Slot() { static int s = 0; return s; }
    static HWND& Dialog() { static HWND h = nullptr; return h; }
    static void CALLBACK Click(HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        const int ids[] = { IDC_SAVE_PRESET_CANCEL, IDC_SAVE_PRESET_SLOT1, IDC_SAVE_PRESET_SLOT2, IDC_SAVE_PRESET_SLOT3 };
        if (HWND button = ::GetDlgItem(Dialog(), ids[Slot()])) testsupport::ClickCentre(button);
        // A dialog the click did not end would hold the script inside its modal loop.
        Rescued() = Shown();
        ::SetTimer(nullptr, 0, 5000, &Rescue);
    }
    static int& Rescued() { static int n = 0; return n; }
    static void CALLBACK Rescue(HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        if (Rescued() != Shown() || !::IsWindow(Dialog())) return;
        ADD_FAILURE() << "the save-preset dialog did not take the click";
        ::PostMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(IDC_SAVE_PRESET_CANCEL, BN_CLICKED), 0);
    }
};

// The fixture of the button programs: the question texts and a configuration of the
// test's own for the node address; a modal hook a test left set is taken away after it.
class ButtonsFixture : public ::testing::Test {
protected:
    explicit ButtonsFixture(std::string node) : m_node(std::move(node)) {}
    void SetUp() override {
        FillQuestionTexts();
        Configure(m_node);
    }
    void TearDown() override { CDialog::SetModalHook(nullptr); }
    // Starts the node of `in` on the fixture's address and runs dlg from its location list
    // of `locations` tiles (kAtOnce: from the start) with the script, as RunFlow does.
    void Run(CMainDlg& dlg, const viewtest::CInstallation& in, size_t locations, DWORD timeoutMs,
             const std::function<bool(Node&)>& step, Streams streams = Streams::On) {
        RunFlow(dlg, { in, m_node, locations, streams }, timeoutMs, step);
    }

    const std::string m_node;
};

}  // namespace buttontest
