#include <gtest/gtest.h>
#include "app/LanguageTable.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/LayoutMetrics.h"
#include "ui/PexoraDlg.h"

namespace {

struct LayoutCase {
    const char* name;
    int width, height;
    RECT sourceList, panel, status;
    int separatorY;
};

// The main window's rectangles on the desktops of the field, with the client area equal to
// the desktop: the design size, a laptop, a size whose 32-bit factors truncate products one
// lower, and an ultra-wide screen where the 16:9 rule (not the side margin) sets the panel.
const LayoutCase kLayouts[] = {
    { "design_1920x1080", 1920, 1080, { 165, 770, 1755, 950 }, { 165, 70, 1755, 745 }, { 400, 20, 1505, 70 }, 758 },
    { "laptop_1366x768", 1366, 768, { 117, 548, 1249, 676 }, { 117, 51, 1249, 529 }, { 284, 14, 1071, 49 }, 539 },
    { "float_1600x900", 1600, 900, { 137, 643, 1463, 792 }, { 137, 59, 1463, 619 }, { 333, 16, 1255, 57 }, 631 },
    { "ultrawide_2560x1080", 2560, 1080, { 220, 770, 2340, 950 }, { 351, 70, 2209, 745 }, { 533, 20, 2007, 70 }, 758 },
};

void ExpectRect(const RECT& actual, const RECT& expected, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

}  // namespace

// Every panel of the main window is placed by these rules; a wrong truncation or a missing
// minimum shows as a panel one pixel off or running into the paging buttons.
TEST(MainLayout, RectanglesOnFieldDesktops) {
    LayoutMetrics m = {};
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        ComputeLayoutMetricsForSize(&m, c.width, c.height);
        RECT client = { 0, 0, c.width, c.height };
        RECT list = CPexoraDlg::SourceListRect(client, m);
        ExpectRect(list, c.sourceList, "source list");
        ExpectRect(CPexoraDlg::PanelRect(client, list.top, m), c.panel, "display panel");
        ExpectRect(CPexoraDlg::StatusTextRect(client, m), c.status, "status text");
        EXPECT_EQ(CPexoraDlg::SeparatorY(client, m), c.separatorY);
        RECT strip = CPexoraDlg::StatusStripRect(client, m);
        EXPECT_EQ(strip.top, 0);
        EXPECT_EQ(strip.bottom, static_cast<int>(70 * m.m_fScaleY));
        EXPECT_EQ(strip.left, c.status.left);
        EXPECT_EQ(strip.right, c.status.right);
    }
}

// The panel keeps its side margin even when the 16:9 rule would bring it closer to the
// edges, and the rule follows a client area that does not start at 0.
TEST(MainLayout, PanelNeverCloserThanSideMargin) {
    LayoutMetrics m = {};
    ComputeLayoutMetricsForSize(&m, 1920, 1080);
    RECT client = { 0, 0, 1920, 1080 };
    // A tall panel would be wider than the window by the 16:9 rule: the minimum holds.
    RECT tall = CPexoraDlg::PanelRect(client, 1000, m);
    EXPECT_EQ(tall.left, 165);
    EXPECT_EQ(tall.right, 1755);
    // A short one narrows: (175 - 205) * 32 / 9 = -106, (-106 - 125 + 1920) / 2 = 844.
    RECT shortPanel = CPexoraDlg::PanelRect(client, 300, m);
    EXPECT_EQ(shortPanel.left, 844);
    EXPECT_EQ(shortPanel.right, 1920 - 844);
}

// Red only for the exact failure text, and the success text wins when both match; a
// group's name is grey.
TEST(MainStatus, ColourRule_Table) {
    struct Case {
        const char* name;
        const wchar_t* status;
        const wchar_t* fail;
        const wchar_t* success;
        COLORREF expected;
    } cases[] = {
        { "failure_text_is_red", L"Failed", L"Failed", L"Connected", 200 },
        { "success_text_is_grey", L"Connected", L"Failed", L"Connected", 0x2E2E2E },
        { "group_name_is_grey", L"Control Room", L"Failed", L"Connected", 0x2E2E2E },
        { "failure_containing_success_is_grey", L"Failed: Connected", L"Failed: Connected", L"Connected", 0x2E2E2E },
        { "failure_plus_more_is_grey", L"Failed!", L"Failed", L"Connected", 0x2E2E2E },
        { "empty_texts_are_grey", L"", L"", L"", 0x2E2E2E },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CPexoraDlg::StatusTextColour(c.status, c.fail, c.success), c.expected);
    }
}

// The settings dialog acts on its selections only when this says connected; the exact,
// case-sensitive comparison and its order (connecting first) decide the edge cases.
TEST(MainStatus, GetConnectStatus_Table) {
    struct Case {
        const char* name;
        const wchar_t* status;
        bool emptyLanguage;
        int expected;
    } cases[] = {
        { "connecting", uitest::kConnecting, false, 0 },
        { "failed", uitest::kFailed, false, -1 },
        { "connected", uitest::kConnected, false, 1 },
        { "group_name", L"Control Room", false, 1 },
        { "other_case_is_not_failure", L"NODE CONNECTION FAILED", false, 1 },
        { "empty_language_reads_connecting", L"", true, 0 },
    };
    CPexoraDlg dlg;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.emptyLanguage) GetLanguageTable().clear();
        dlg.SetStatusText(c.status);
        EXPECT_EQ(dlg.GetConnectStatus(), c.expected);
        uitest::FillLanguage();
    }
}

// Without a window, setting the state only changes the text (any thread may do it).
TEST(MainStatus, SetConnectStatus_TextByState) {
    CPexoraDlg dlg;
    dlg.SetConnectStatus(-1);
    EXPECT_EQ(dlg.GetStatusText(), uitest::kFailed);
    dlg.SetConnectStatus(0);
    EXPECT_EQ(dlg.GetStatusText(), uitest::kConnecting);
    dlg.SetConnectStatus(1);
    EXPECT_EQ(dlg.GetStatusText(), uitest::kConnected);
    dlg.SetConnectStatus(7);
    EXPECT_EQ(dlg.GetStatusText(), uitest::kConnected) << "an unknown state leaves the text";
    EXPECT_EQ(dlg.m_bStatusDirty, 0);
}
