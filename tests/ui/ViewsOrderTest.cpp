// The main window's readers of the node's replies and of the configuration's selections,
// without windows: the group view's item order, the switched-off names, the switching
// report and the order of the location list.
#include <gtest/gtest.h>
#include "model/JsonDataManager.h"
#include "ui/PexoraDlg.h"
#include <list>
#include <memory>

namespace {

struct Item {
    const char* name;
    int type;   // CPXDisplayDev::TYPE_*
    int sequence;
    int layoutSeq;
};

std::unique_ptr<CPXDisplayDev> Make(const Item& i) {
    std::unique_ptr<CPXDisplayDev> d;
    if (i.type == CPXDisplayDev::TYPE_SCENE) {
        auto* s = new CPXSceneInfo;
        s->m_nLayoutSeq = i.layoutSeq;
        d.reset(s);
    } else {
        d.reset(new CPXDeviceRX);
    }
    d->m_strName = i.name;
    d->m_nType = i.type;
    d->m_nSequence = i.sequence;
    return d;
}

const int S = CPXDisplayDev::TYPE_SCENE;
const int R = CPXDisplayDev::TYPE_RX;

}  // namespace

// The group view shows its walls and displays in this order: by sequence number, equal
// scenes by layout sequence, receivers after the scenes in the order they came.
TEST(InsertByOrder, Table) {
    struct Case {
        const char* name;
        std::vector<Item> in;              // inserted in this order
        std::vector<const char*> expected;
    } cases[] = {
        { "ascending by sequence", { { "C", S, 3, 0 }, { "A", S, 1, 0 }, { "B", R, 2, 0 } }, { "A", "B", "C" } },
        { "equal scenes by layout sequence", { { "Hall-Split", S, 1, 3 }, { "Hall-Quad", S, 1, 1 }, { "Hall-Single", S, 1, 2 } },
          { "Hall-Quad", "Hall-Single", "Hall-Split" } },
        { "equal layout sequence keeps arrival order", { { "X-1", S, 1, 1 }, { "X-2", S, 1, 1 } }, { "X-1", "X-2" } },
        { "receivers follow equal scenes", { { "W-a", S, 1, 2 }, { "RX-1", R, 1, 0 }, { "W-b", S, 1, 1 } },
          { "W-b", "W-a", "RX-1" } },
        { "receivers keep arrival order", { { "RX-2", R, 5, 0 }, { "RX-1", R, 5, 0 }, { "RX-0", R, 4, 0 } },
          { "RX-0", "RX-2", "RX-1" } },
        { "a receiver's equal sequence passes a scene", { { "RX-1", R, 2, 0 }, { "W-a", S, 2, 9 } }, { "RX-1", "W-a" } },
        { "negative and large sequences", { { "big", R, 2147483647, 0 }, { "neg", S, -5, 0 }, { "zero", R, 0, 0 } },
          { "neg", "zero", "big" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CPXDisplayDev>> owned;
        std::list<CPXDisplayDev*> items;
        for (const Item& i : c.in) {
            owned.push_back(Make(i));
            InsertByOrder(owned.back().get(), items);
        }
        std::vector<std::string> got;
        for (CPXDisplayDev* d : items) got.push_back(d->m_strName);
        std::vector<std::string> want(c.expected.begin(), c.expected.end());
        EXPECT_EQ(got, want);
    }
}

// Only fields ended by a comma name something; the texts the settings dialog and the main
// window write into an empty list name nothing.
TEST(SplitSelection, Table) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> expected;
    } cases[] = {
        { L"Enable ALL", {} },
        { L"Enable All", {} },
        { L"", {} },
        { L"A,B", { L"A" } },
        { L"A,,B,", { L"A", L"B" } },
        { L",", {} },
        { L"CAM 1,Operator PC,", { L"CAM 1", L"Operator PC" } },
        { L"\x5927\x5385,", { L"\x5927\x5385" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text of " << wcslen(c.text) << " chars");
        EXPECT_EQ(SplitSelection(c.text), c.expected);
    }
}

// The node's switching report: its first line is the title; each further line gives the
// transmitter and the receiver, split at the first blank and trimmed; the first line of a
// receiver wins; the last line counts without a line end.
TEST(StoreMatrixReport, Table) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::pair<std::string, std::string>> expected;   // receiver -> transmitter
        std::vector<std::string> absent;
    } cases[] = {
        { "the Part's report", "matrix information:\r\nTX1 RX1\r\nTX2 RX2\r\nTX3  RX3",
          { { "RX1", "TX1" }, { "RX2", "TX2" }, { "RX3", "TX3" } }, {} },
        { "last line without line end", "matrix information:\r\nCAM-1 RX-01\r\nPC-2 RX-04",
          { { "RX-01", "CAM-1" }, { "RX-04", "PC-2" } }, {} },
        { "trailing line end", "matrix information:\r\nCAM-1 RX-01\r\n", { { "RX-01", "CAM-1" } }, {} },
        { "receiver alone", "matrix information:\r\nRX4\r\nTX5 RX5", { { "RX4", "" }, { "RX5", "TX5" } }, {} },
        { "tabs and blanks trimmed", "matrix information:\r\n\tTX6\t RX6 \r\n", { { "RX6", "TX6" } }, {} },
        { "tab is no separator", "matrix information:\r\nTX7\tRX7", { { "TX7\tRX7", "" } }, {} },
        { "repeated receiver keeps the first", "matrix information:\r\nA RX\r\nB RX", { { "RX", "A" } }, {} },
        { "title only", "matrix information:", {}, { "RX1", "RX-01", "matrix" } },
        { "title and empty lines", "matrix information:\r\n\r\n\r\n", {}, { "RX1", "RX-01" } },
        { "unix line ends", "matrix information:\nT1 R1\nT2 R2", { { "R1", "T1" }, { "R2", "T2" } }, {} },
        { "UTF-8 names", "matrix information:\r\n\xE5\x8F\x91 \xE6\x94\xB6", { { "\xE6\x94\xB6", "\xE5\x8F\x91" } }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CJsonDataManager store;
        store.AddMatrixEntry("OLD", "RX1");   // a previous report is replaced
        store.AddMatrixEntry("OLD", "RX-01");
        StoreMatrixReport(store, c.text);
        for (const auto& e : c.expected) EXPECT_EQ(store.GetMatrixSource(e.first.c_str()), e.second) << e.first;
        for (const std::string& rx : c.absent) EXPECT_EQ(store.GetMatrixSource(rx.c_str()), "") << rx;
    }
}

// A null report empties the matrix and records nothing.
TEST(StoreMatrixReport, NullText_EmptiesMatrix) {
    CJsonDataManager store;
    store.AddMatrixEntry("OLD", "RX1");
    StoreMatrixReport(store, nullptr);
    EXPECT_EQ(store.GetMatrixSource("RX1"), "");
}
