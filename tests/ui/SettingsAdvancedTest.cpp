// The advanced settings page inside the real settings dialog: the check lists' layout,
// scrolling by wheel and thumb with the real mouse, the check boxes, the password change,
// the smart-source switch and the painted section titles.
#include <gtest/gtest.h>
#include "app/Helpers.h"
#include "app/LocalConfig.h"
#include "app/PexoraApp.h"
#include "app/resource.h"
#include "framework/Afx.h"
#include "framework/Gdi.h"
#include "tests/support/Keyboard.h"
#include "tests/support/MouseInput.h"
#include "tests/support/Screen.h"
#include "tests/ui/SettingsTestUtil.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/DlgSetting.h"
#include "ui/PswInputDlg.h"
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace settingstest;

namespace {

std::wstring TextOf(HWND h) {
    std::wstring t(256, L'\0');
    t.resize(::GetWindowTextW(h, &t[0], 256));
    return t;
}

SCROLLINFO Bar(CAdvancedSettingsDlg& page) {
    SCROLLINFO si = { sizeof(si), SIF_ALL };
    ::GetScrollInfo(page.m_hWnd, SB_VERT, &si);
    return si;
}

std::string ConfigFile() {
    return uitest::ReadBinaryFile(uitest::TempPath(L"halvane-settings-data\\Pexora.xml"));
}

class SettingsAdvancedTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = FreshConfig();
        ClearStore();
        theApp.m_strPassword = L"qelvo";
    }
    // Opens the settings, enters the advanced page and runs the stages that `fill` adds.
    void RunOnPage(const std::function<void(CStages&)>& fill) {
        CPasswordAnswer answer(L"qelvo");
        CStages script;
        script.Do([&] {
            ASSERT_TRUE(ClickTab(dlg, 1));
            ASSERT_TRUE(ShowsPage(dlg, dlg.m_pageAdvanced)) << "the advanced page did not open";
        });
        fill(script);
        EXPECT_EQ(RunScript(dlg, std::ref(script), 60000), uitest::kScriptDone);
    }
    CLocalConfig* config = nullptr;
    CDlgSetting dlg;
    CAdvancedSettingsDlg& page = dlg.m_pageAdvanced;
};

}  // namespace

// Five groups make two rows: four boxes 250 pixels apart from x 10, the fifth at x 10 one
// row (40 pixels) lower, the first row 120 pixels below the environment box. Groups come in
// the order of their numbers (equal numbers by name). The transmitter rows start 120 pixels
// below the last group box, showing the alias and keeping the true name.
TEST_F(SettingsAdvancedTest, Layout_RowsOfFour) {
    FillStore({ { "Zeta", 1 }, { "Alpha", 3 }, { "Mid", 2 }, { "Same2", 5 }, { "Same1", 5 } },
              { { "TX001", "Lobby cam", { "Zeta" } }, { "TX002", "", { "Mid" } }, { "TX003", "Desk 会议", { "Alpha" } } });
    RunOnPage([&](CStages& s) {
        s.Do([&] {
            ASSERT_EQ(page.m_groupBoxes.size(), 5u);
            ASSERT_EQ(page.m_txBoxes.size(), 3u);
            EXPECT_EQ(page.m_groupNames, (std::vector<std::wstring>{ L"Zeta", L"Mid", L"Alpha", L"Same1", L"Same2" }));
            EXPECT_EQ(page.m_txNames, (std::vector<std::wstring>{ L"TX001", L"TX002", L"TX003" }));
            const int anchor = testsupport::RectInParent(page.m_btnEnviro.m_hWnd).bottom;
            const int groupTop = anchor + 120;
            const POINT groups[] = { { 10, groupTop }, { 260, groupTop }, { 510, groupTop }, { 760, groupTop }, { 10, groupTop + 40 } };
            for (size_t i = 0; i < 5; ++i) {
                SCOPED_TRACE(i);
                RECT r = testsupport::RectInParent(page.m_groupBoxes[i]->m_hWnd);
                EXPECT_EQ(r.left, groups[i].x);
                EXPECT_EQ(r.top, groups[i].y);
                EXPECT_EQ(r.right - r.left, 250);
                EXPECT_EQ(r.bottom - r.top, 40);
                EXPECT_EQ(TextOf(page.m_groupBoxes[i]->m_hWnd), page.m_groupNames[i]);
                EXPECT_EQ(page.m_groupBoxes[i]->GetDlgCtrlID(), 1500 + static_cast<int>(i));
                EXPECT_EQ(page.m_groupBoxes[i]->GetCheck(), BST_CHECKED);
            }
            const int txTop = groupTop + 40 + 40 + 120;
            const wchar_t* labels[] = { L"Lobby cam", L"TX002", L"Desk 会议" };
            for (size_t i = 0; i < 3; ++i) {
                SCOPED_TRACE(i);
                RECT r = testsupport::RectInParent(page.m_txBoxes[i]->m_hWnd);
                EXPECT_EQ(r.left, 10 + 250 * static_cast<int>(i));
                EXPECT_EQ(r.top, txTop);
                EXPECT_EQ(TextOf(page.m_txBoxes[i]->m_hWnd), labels[i]);
                EXPECT_EQ(page.m_txBoxes[i]->GetDlgCtrlID(), 1550 + static_cast<int>(i));
            }
            // The bar reaches 100 pixels past the last box; its page is the page's height.
            RECT client;
            page.GetClientRect(&client);
            SCROLLINFO si = Bar(page);
            EXPECT_EQ(si.nMax, txTop + 40 + 100);
            EXPECT_EQ(static_cast<int>(si.nPage), client.bottom);
            EXPECT_EQ(si.nPos, 0);
        });
    });
}

// Switched-off names come back unticked: the transmitter by its true name (whatever its
// alias), the group by its name; unknown names change nothing.
TEST_F(SettingsAdvancedTest, RestoreCheckStates_ByStoredName) {
    FillStore({ { "G1", 1 }, { "G2", 2 } }, { { "TX1", "Cam one", { "G1" } }, { "TX2", "Cam two", { "G2" } } });
    theApp.m_vecDisabledTx = { L"TX2", L"Cam one", L"nobody" };
    theApp.m_vecDisabledGroups = { L"G1" };
    RunOnPage([&](CStages& s) {
        s.Do([&] {
            ASSERT_EQ(page.m_txBoxes.size(), 2u);
            EXPECT_EQ(page.m_txBoxes[0]->GetCheck(), BST_CHECKED);
            EXPECT_EQ(page.m_txBoxes[1]->GetCheck(), BST_UNCHECKED);
            EXPECT_EQ(page.m_groupBoxes[0]->GetCheck(), BST_UNCHECKED);
            EXPECT_EQ(page.m_groupBoxes[1]->GetCheck(), BST_CHECKED);
        });
    });
}

// Transmitters without any group: their rows stand below their own title (130 pixels under
// the environment box), not over the password fields at the top of the page.
TEST_F(SettingsAdvancedTest, Layout_TransmittersWithoutGroups) {
    FillStore({}, { { "TX1", "", {} }, { "TX2", "", {} } });
    RunOnPage([&](CStages& s) {
        s.Do([&] {
            ASSERT_TRUE(page.m_groupBoxes.empty());
            ASSERT_EQ(page.m_txBoxes.size(), 2u);
            RECT enviro = testsupport::RectInParent(page.m_btnEnviro.m_hWnd);
            RECT first = testsupport::RectInParent(page.m_txBoxes[0]->m_hWnd);
            EXPECT_EQ(first.top, enviro.bottom + 210);
            EXPECT_GT(first.top, enviro.bottom + 180 + 20) << "under the painted title";
        });
    });
}

// Every click on a box ticks or unticks it (automatic check boxes), with the real mouse.
TEST_F(SettingsAdvancedTest, CheckBoxes_ToggleWhenClicked) {
    FillStore(3, 3);
    RunOnPage([&](CStages& s) {
        s.Do([&] {
            POINT over = testsupport::CentreOf(page.m_hWnd);
            ASSERT_TRUE(testsupport::MouseMoveTo(over.x, over.y));
            ASSERT_TRUE(testsupport::MouseWheel(-360));   // the lists start below the page's first screen
            ASSERT_TRUE(testsupport::PumpUntil([&] { return page.m_nScrollPos == 360; }, 5000)) << page.m_nScrollPos;
            for (CButton* box : { page.m_groupBoxes[1], page.m_txBoxes[2] }) {
                RECT r;
                box->GetWindowRect(&r);
                const int x = r.left + 8, y = (r.top + r.bottom) / 2;   // on the box itself
                ASSERT_TRUE(testsupport::MouseClick(x, y));
                EXPECT_TRUE(testsupport::PumpUntil([&] { return box->GetCheck() == BST_UNCHECKED; }, 5000));
                // A second press within the double-click time is a double click, which a
                // notifying box reports instead of toggling (as the platform's boxes do).
                testsupport::PumpFor(::GetDoubleClickTime() + 100);
                ASSERT_TRUE(testsupport::MouseClick(x, y));
                EXPECT_TRUE(testsupport::PumpUntil([&] { return box->GetCheck() == BST_CHECKED; }, 5000));
            }
            EXPECT_EQ(page.m_groupBoxes[0]->GetCheck(), BST_CHECKED);
        });
    });
}

// Building the lists again, on a page with groups but no transmitters, replaces the group
// boxes instead of adding a second set.
TEST_F(SettingsAdvancedTest, BuildCheckLists_Again_GroupsOnlyOnce) {
    FillStore(3, 0);
    RunOnPage([&](CStages& s) {
        s.Do([&] {
            ASSERT_EQ(page.m_groupBoxes.size(), 3u);
            RECT before = testsupport::RectInParent(page.m_groupBoxes[0]->m_hWnd);
            EXPECT_EQ(page.BuildCheckLists(), 1);
            EXPECT_EQ(page.m_groupBoxes.size(), 3u);
            EXPECT_EQ(page.m_groupNames.size(), 3u);
            int windows = 0;
            for (HWND c = ::GetWindow(page.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
                int id = ::GetDlgCtrlID(c);
                windows += id >= 1500 && id < 1600;
            }
            EXPECT_EQ(windows, 3);
            RECT after = testsupport::RectInParent(page.m_groupBoxes[0]->m_hWnd);
            EXPECT_TRUE(::EqualRect(&before, &after));
        });
    });
}

// 60 groups and 300 transmitters: the wheel and the thumb, used one after the other with
// the real mouse, always leave the content where the bar says, and the list's end can be
// scrolled into view.
TEST_F(SettingsAdvancedTest, Scroll_WheelAndThumbKeepContentAligned) {
    FillStore(60, 300);
    RunOnPage([&](CStages& s) {
        s.Do([&] {
            ASSERT_EQ(page.m_groupBoxes.size(), 60u);
            ASSERT_EQ(page.m_txBoxes.size(), 300u);
            HWND first = page.m_groupBoxes[0]->m_hWnd, last = page.m_txBoxes.back()->m_hWnd;
            const int firstTop = testsupport::RectInParent(first).top, lastBottom = testsupport::RectInParent(last).bottom;
            RECT client;
            page.GetClientRect(&client);
            const SCROLLINFO start = Bar(page);
            const int range = start.nMax - static_cast<int>(start.nPage);
            ASSERT_GT(range, 3000);
            auto aligned = [&](const char* what) {
                SCOPED_TRACE(what);
                SCROLLINFO si = Bar(page);
                EXPECT_EQ(page.m_nScrollPos, si.nPos);
                EXPECT_EQ(testsupport::RectInParent(first).top, firstTop - si.nPos);
                EXPECT_EQ(testsupport::RectInParent(last).bottom, lastBottom - si.nPos);
                return si.nPos;
            };
            // Drags the thumb by dy pixels, the pointer staying within 10 pixels of the bar
            // (further away the bar puts the thumb back where the drag began), and waits
            // until the bar's own loop has taken the release.
            const POINT over = testsupport::CentreOf(page.m_hWnd);
            auto dragThumb = [&](int dy) {
                SCROLLBARINFO sb = { sizeof(sb) };
                ASSERT_TRUE(::GetScrollBarInfo(page.m_hWnd, OBJID_VSCROLL, &sb));
                const int x = (sb.rcScrollBar.left + sb.rcScrollBar.right) / 2;
                const int y = sb.rcScrollBar.top + (sb.xyThumbTop + sb.xyThumbBottom) / 2;
                const int to = std::min(std::max(y + dy, static_cast<int>(sb.rcScrollBar.top) - 10), static_cast<int>(sb.rcScrollBar.bottom) + 10);
                // The bar follows the thumb in a loop of its own, inside the press: the
                // input comes from another thread while this one runs that loop.
                std::atomic<bool> done{ false }, landed{ false };
                std::thread hand([&] {
                    landed = testsupport::MouseDrag(POINT{ x, y }, POINT{ x, to }, 12, 20);
                    done = true;
                });
                while (!done) testsupport::PumpFor(10);
                hand.join();
                ASSERT_TRUE(landed) << "the drag's input did not arrive where it was sent";
                ASSERT_TRUE(testsupport::PumpUntil([] { return ::GetCapture() == nullptr && HIWORD(::GetQueueStatus(QS_INPUT)) == 0; },
                                                   5000))
                    << "the bar still tracks the thumb";
            };
            // Turns the wheel by delta and waits until the page has moved where it goes.
            auto wheel = [&](int delta, int expected) {
                ASSERT_TRUE(testsupport::MouseMoveTo(over.x, over.y));
                ASSERT_TRUE(testsupport::MouseWheel(delta));
                EXPECT_TRUE(testsupport::PumpUntil([&] { return page.m_nScrollPos == expected; }, 5000))
                    << "the wheel left the page at " << page.m_nScrollPos << ", not " << expected;
            };
            wheel(-120, 120);
            EXPECT_EQ(aligned("wheel down"), 120);

            dragThumb(150);
            int afterDrag = aligned("thumb down");
            EXPECT_GT(afterDrag, 1000);

            wheel(240, afterDrag - 240);
            EXPECT_EQ(aligned("wheel up"), afterDrag - 240);

            dragThumb(2000);   // to the bar's end
            EXPECT_EQ(aligned("thumb to the end"), range);
            EXPECT_LE(testsupport::RectInParent(last).bottom, client.bottom) << "the last box is in view";

            wheel(-1200, range);
            EXPECT_EQ(aligned("wheel past the end"), range);

            dragThumb(-3000);
            EXPECT_EQ(aligned("thumb to the top"), 0);
        });
    });
}

// The password change: a wrong old password or a differing confirmation only says so; the
// right one asks, and only Yes stores the new password, in memory and protected in the
// file. Whatever happened, the three fields and the page hold no password afterwards.
TEST_F(SettingsAdvancedTest, ChangePassword_Outcomes) {
    const std::wstring longest(CPswInputDlg::kPasswordLimit, L'z');
    struct Case {
        const char* name;
        std::wstring oldPsw, newPsw, confirm;
        int answer;
        const wchar_t* box;
        bool stored;
    } cases[] = {
        { "wrong old", L"qelvoX", L"next1", L"next1", IDYES, kPswErrorText, false },
        { "old in other case", L"QELVO", L"next1", L"next1", IDYES, kPswErrorText, false },
        { "confirmation differs", L"qelvo", L"next1", L"next2", IDYES, kPswNoSameText, false },
        { "answered no", L"qelvo", L"next1", L"next1", IDNO, kPswSaveText, false },
        { "answered yes", L"qelvo", L"next1", L"next1", IDYES, kPswSaveText, true },
        { "non-ASCII", L"qelvo", L"Пароль 密码é", L"Пароль 密码é", IDYES, kPswSaveText, true },
        { "full length", L"qelvo", longest, longest, IDYES, kPswSaveText, true },
        { "empty new", L"qelvo", L"", L"", IDYES, kPswSaveText, true },
    };
    RunOnPage([&](CStages& s) {
        s.Do([&] {
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(page.m_editPsw[i].GetStyle() & ES_PASSWORD);
                EXPECT_EQ(page.m_editPsw[i].GetLimitText(), static_cast<UINT>(CPswInputDlg::kPasswordLimit));
            }
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                theApp.m_strPassword = L"qelvo";
                config->SetPsw(L"qelvo");
                CBoxRecorder boxes(c.answer);
                page.m_editPsw[0].SetWindowText(c.oldPsw.c_str());
                page.m_editPsw[1].SetWindowText(c.newPsw.c_str());
                page.m_editPsw[2].SetWindowText(c.confirm.c_str());
                ASSERT_TRUE(testsupport::ClickCentre(page.m_btnApply.m_hWnd));
                testsupport::PumpUntil([&] { return !boxes.boxes.empty(); }, 5000);
                ASSERT_EQ(boxes.boxes.size(), 1u);
                EXPECT_EQ(boxes.boxes[0].text, c.box);
                EXPECT_EQ(boxes.boxes[0].caption, L"Notice");
                EXPECT_EQ(boxes.boxes[0].type & MB_TYPEMASK, static_cast<UINT>(c.box == kPswSaveText ? MB_YESNO : MB_OK));
                const std::wstring expected = c.stored ? c.newPsw : L"qelvo";
                EXPECT_EQ(theApp.m_strPassword, expected);
                EXPECT_EQ(config->GetPsw(), expected);
                for (int i = 0; i < 3; ++i) EXPECT_EQ(::GetWindowTextLengthW(page.m_editPsw[i].m_hWnd), 0) << i;
                EXPECT_TRUE(page.m_strOldPsw.empty() && page.m_strNewPsw.empty() && page.m_strConfirmPsw.empty());
                // Kept only protected: a fresh reading of the file gives it back, and the file
                // does not hold it as text.
                std::string file = ConfigFile();
                EXPECT_NE(file.find("<Psw>dpapi:"), std::string::npos);
                if (c.stored && !c.newPsw.empty()) {
                    EXPECT_EQ(file.find(WStringToUtf8(c.newPsw)), std::string::npos);
                }
                CLocalConfig reread;
                reread.Load(uitest::TempPath(L"halvane-settings-data\\"));
                EXPECT_EQ(reread.GetPsw(), expected);
            }
        });
    });
}

// Typing stops at the fields' limit.
TEST_F(SettingsAdvancedTest, PasswordFields_TypingStopsAtTheLimit) {
    RunOnPage([&](CStages& s) {
        s.Do([&] {
            testsupport::ClickCentre(page.m_editPsw[1].m_hWnd);
            testsupport::TypeText(std::wstring(CPswInputDlg::kPasswordLimit + 5, L'y'));
        })
            .Then([&] { return ::GetWindowTextLengthW(page.m_editPsw[1].m_hWnd) >= CPswInputDlg::kPasswordLimit; })
            .Wait(300)
            .Do([&] { EXPECT_EQ(::GetWindowTextLengthW(page.m_editPsw[1].m_hWnd), CPswInputDlg::kPasswordLimit); });
    });
}

// The smart-source box is stored as soon as it is clicked; the environment box shows the
// switch and cannot be changed.
TEST_F(SettingsAdvancedTest, SmartSource_StoredAtOnce) {
    config->m_nEnviro = 1;
    theApp.m_bSmartSource = 1;
    RunOnPage([&](CStages& s) {
        s.Do([&] {
            EXPECT_EQ(page.m_btnSmartSource.GetCheck(), BST_CHECKED);
            EXPECT_EQ(page.m_btnEnviro.GetCheck(), BST_CHECKED);
            EXPECT_FALSE(page.m_btnEnviro.IsWindowEnabled());
            RECT r;
            page.m_btnSmartSource.GetWindowRect(&r);
            ASSERT_TRUE(testsupport::MouseClick(r.left + 6, (r.top + r.bottom) / 2));
            EXPECT_TRUE(testsupport::PumpUntil([] { return theApp.m_bSmartSource == 0; }, 5000));
            EXPECT_EQ(theApp.m_bSmartSource, 0);
            EXPECT_EQ(config->m_nAutoSwitch, 0);
            EXPECT_NE(ConfigFile().find("<AutoSwitch>0</AutoSwitch>"), std::string::npos);
            ASSERT_TRUE(testsupport::MouseClick(r.left + 6, (r.top + r.bottom) / 2));
            EXPECT_TRUE(testsupport::PumpUntil([] { return theApp.m_bSmartSource == 1; }, 5000));
            EXPECT_EQ(theApp.m_bSmartSource, 1);
            EXPECT_NE(ConfigFile().find("<AutoSwitch>1</AutoSwitch>"), std::string::npos);
            // The environment box is disabled: a click on it arrives and changes nothing.
            page.m_btnEnviro.GetWindowRect(&r);
            ASSERT_TRUE(testsupport::MouseClick(r.left + 6, (r.top + r.bottom) / 2));
            EXPECT_EQ(page.m_btnEnviro.GetCheck(), BST_CHECKED);
        });
    });
}

// Each section's rule runs across the whole page at its distance from its controls, and
// scrolls with them; its title is drawn under it.
TEST_F(SettingsAdvancedTest, Paint_SectionRulesAndTitles) {
    FillStore(12, 20);
    RunOnPage([&](CStages& s) {
        s.Do([&] {
            RECT client;
            page.GetClientRect(&client);
            auto ruleAt = [&](int y, const char* what) {
                SCOPED_TRACE(what);
                ASSERT_GT(y, 2);
                ASSERT_LT(y, client.bottom - 60);
                page.UpdateWindow();
                const testsupport::ScreenGrab shown = testsupport::ScreenGrab::Client(page.m_hWnd);
                const testsupport::Rgb black = { 0, 0, 0 };
                EXPECT_EQ(shown.At(3, y), black);
                EXPECT_EQ(shown.At(client.right - 3, y), black);
                EXPECT_NE(shown.At(3, y - 3), black);
                int ink = 0;   // title letters between 10 and 50 pixels under the rule
                for (int yy = y + 10; yy < y + 50; ++yy)
                    for (int x = 10; x < 300; ++x) {
                        const testsupport::Rgb c = shown.At(x, yy);
                        ink += c.r < 128 && c.g < 128 && c.b < 128;
                    }
                EXPECT_GT(ink, 20);
            };
            auto rect = [&](CWnd& w) { return testsupport::RectInParent(w.m_hWnd); };
            ruleAt(rect(page.m_editPsw[0]).top - 80, "password");
            ruleAt(rect(page.m_btnApply).bottom + 40, "smart source");
            ruleAt(rect(page.m_btnSmartSource).bottom + 40, "environment");
            POINT over = testsupport::CentreOf(page.m_hWnd);
            ASSERT_TRUE(testsupport::MouseMoveTo(over.x, over.y));
            ASSERT_TRUE(testsupport::MouseWheel(-360));
            ASSERT_TRUE(testsupport::PumpUntil([&] { return page.m_nScrollPos == 360; }, 5000)) << page.m_nScrollPos;
            ruleAt(rect(page.m_btnEnviro).bottom + 40, "groups, scrolled");
            ruleAt(rect(*page.m_groupBoxes.back()).bottom + 40, "transmitters, scrolled");
        });
    });
}
