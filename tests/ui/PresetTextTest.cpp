// The texts the main window's preset and power buttons send, built from real tiles (made
// without windows) and a store filled from the node's own description format: the quick
// preset line, the display-power receiver list in both view modes, and the language
// questions with their one argument.
#include <gtest/gtest.h>
#include "app/Helpers.h"
#include "model/JsonDataManager.h"
#include "tests/ui/ViewsScenario.h"
#include "ui/LocationDlg.h"
#include "ui/PexoraDlg.h"
#include "ui/SingleScreenPXDlg.h"
#include "ui/TVWallPXDlg.h"
#include <memory>

namespace {

// A private store filled from the installation as the node describes it.
class Store {
public:
    explicit Store(const viewtest::CInstallation& in) {
        const std::wstring file = in.Write("127.0.0.1", false);
        std::string text;
        if (FILE* f = _wfopen(file.c_str(), L"rb")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
            fclose(f);
        }
        ::DeleteFileW(file.c_str());
        Json::Value root;
        Json::Reader().parse(text, root);
        Json::FastWriter w;
        store.ParseDevices(w.write(root["devices"]).c_str());
        store.ParseScenes(w.write(root["scenes"]).c_str());
    }
    const CPXSceneInfo* Scene(const std::string& name) {
        std::vector<CPXSceneInfo*> scenes;
        store.GetSceneList(scenes, nullptr);
        for (CPXSceneInfo* s : scenes)
            if (s->m_strName == name) return s;
        ADD_FAILURE() << "no scene " << name;
        return nullptr;
    }
    CJsonDataManager store;
};

// Tiles as the display panel holds them, owned here.
class Tiles {
public:
    CTVWallDlg* Wall(const CPXSceneInfo* layout) {
        auto* t = new CTVWallPXDlg;
        t->m_pScene = layout;
        return Add(t);
    }
    CTVWallDlg* Single(const std::string& rx) {
        auto* t = new CSingleScreenPXDlg;
        t->m_strRxName = rx;
        return Add(t);
    }
    CTVWallDlg* Location(const std::wstring& group) {
        auto* t = new CLocationDlg;
        t->m_strGroupName = group;
        return Add(t);
    }
    std::vector<CTVWallDlg*> list;

private:
    CTVWallDlg* Add(CTVWallDlg* t) {
        owned.emplace_back(t);
        list.push_back(t);
        return t;
    }
    std::vector<std::unique_ptr<CTVWallDlg>> owned;
};

// The group of the preset cases: the wall Wall1 (2x2, layouts Quad and Left), the wall
// Wall2 (1x2, one cell without a receiver), single displays R9 and R10.
viewtest::CInstallation PresetInstallation() {
    viewtest::CInstallation in;
    for (const char* tx : { "T1", "T2", "T3" }) in.Tx(tx, "", "127.0.0.9", true, "G", 1);
    in.Tx("Kamera Süd", "", "127.0.0.9", true, "G", 1);
    for (const char* rx : { "R1", "R2", "R3", "R4", "R5", "R9", "R10" }) in.Rx(rx, "", true, "G", 1);
    in.Rx("Écran Nord", "", true, "G", 1);
    in.Scene("Wall1-Quad", 2, 2, 1, 1, "G", { "R1", "R2", "R3", "R4" });
    in.Scene("Wall1-Left", 2, 1, 1, 2, "G", { "R1", "R3" });
    in.Scene("Wall2-Pair", 1, 2, 2, 1, "G", { "R5", "" });
    return in;
}

}  // namespace

// The preset text: walls first, in tile order, every cell row by row with "null" where the
// cell shows nothing or has no receiver; then one "matrix set" part for the single
// displays. The first case is the fixture whose bytes the configuration must hold.
TEST(PresetText, BuildsWallsThenSingleDisplays) {
    Store s(PresetInstallation());
    s.store.AddMatrixEntry("T1", "R1");
    s.store.AddMatrixEntry("T2", "R3");
    s.store.AddMatrixEntry("T1", "R4");
    s.store.AddMatrixEntry("T3", "R9");
    s.store.AddMatrixEntry("T2", "R5");
    s.store.AddMatrixEntry("Kamera Süd", "Écran Nord");
    const CPXSceneInfo* quad = s.Scene("Wall1-Quad");
    const CPXSceneInfo* left = s.Scene("Wall1-Left");
    const CPXSceneInfo* pair = s.Scene("Wall2-Pair");
    ASSERT_TRUE(quad && left && pair);

    struct Case {
        const char* name;
        std::function<void(Tiles&)> make;
        const char* expected;   // UTF-8
    } cases[] = {
        { "the fixture: one 2x2 wall and one display",
          [&](Tiles& t) { t.Wall(quad); t.Single("R9"); },
          "scene connect Wall1-Quad T1 null T2 T1;param set Wall1 Quad;matrix set T3 R9," },
        { "a display before the wall: the wall part still comes first",
          [&](Tiles& t) { t.Single("R9"); t.Wall(quad); },
          "scene connect Wall1-Quad T1 null T2 T1;param set Wall1 Quad;matrix set T3 R9," },
        { "only single displays: begins with matrix set and ends with a comma",
          [&](Tiles& t) { t.Single("R9"); t.Single("R1"); },
          "matrix set T3 R9,T1 R1," },
        { "only walls: no matrix set part", [&](Tiles& t) { t.Wall(quad); t.Wall(pair); },
          "scene connect Wall1-Quad T1 null T2 T1;param set Wall1 Quad;scene connect Wall2-Pair T2 null;param set Wall2 Pair;" },
        { "a display showing no known source: a blank before its name",
          [&](Tiles& t) { t.Single("R10"); t.Single("R9"); }, "matrix set  R10,T3 R9," },
        { "the layout shown now, not the wall's other layouts", [&](Tiles& t) { t.Wall(left); },
          "scene connect Wall1-Left T1 T2;param set Wall1 Left;" },
        { "a wall whose layout is not chosen adds nothing",
          [&](Tiles& t) { t.Wall(nullptr); t.Single("R9"); t.Wall(nullptr); }, "matrix set T3 R9," },
        { "only unchosen walls: nothing at all", [&](Tiles& t) { t.Wall(nullptr); }, "" },
        { "locations are neither walls nor displays", [&](Tiles& t) { t.Location(L"G"); t.Single("R9"); },
          "matrix set T3 R9," },
        { "names beyond ASCII", [&](Tiles& t) { t.Single("Écran Nord"); }, "matrix set Kamera Süd Écran Nord," },
        { "no tiles", [](Tiles&) {}, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tiles tiles;
        c.make(tiles);
        EXPECT_EQ(WStringToUtf8(CPexoraDlg::BuildPresetText(tiles.list, s.store)), c.expected);
    }
}

// A language text is outside input: only its one "%s" takes the argument; a text without
// one, or with any other conversion, is shown as written and nothing is read for it; the
// argument itself is never read as a format.
TEST(PresetText, LanguageTextTakesItsOneArgumentSafely) {
    struct Case {
        const wchar_t* text;
        const wchar_t* arg;
        const wchar_t* expected;
    } cases[] = {
        { L"Apply %s to this group now?", L"Preset 2", L"Apply Preset 2 to this group now?" },
        { L"%s", L"Hall", L"Hall" },
        { L"Turn on all displays of %s?", L"100% Hall %s %n", L"Turn on all displays of 100% Hall %s %n?" },
        { L"Turn on all displays?", L"Hall", L"Turn on all displays?" },
        { L"%d displays of %s", L"Hall", L"%d displays of %s" },
        { L"%s and %s", L"Hall", L"%s and %s" },
        { L"%s at 100%%", L"Hall", L"Hall at 100%" },
        { L"100%% sure", L"Hall", L"100%% sure" },
        { L"%ls here", L"Hall", L"%ls here" },
        { L"%-20s here", L"Hall", L"%-20s here" },
        { L"ends in %", L"Hall", L"ends in %" },
        { L"%s ends in %", L"Hall", L"%s ends in %" },
        { L"", L"Hall", L"" },
        { L"现在对本组应用%s吗？", L"预案 1", L"现在对本组应用预案 1吗？" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToUtf8(c.text));
        EXPECT_EQ(CPexoraDlg::FormatLanguageText(c.text, c.arg), c.expected);
    }
}

// Display power in the location list: for each location shown, its free receivers that
// are online, then the online receivers of its scenes' cells, each occurrence once more
// (a receiver in two scenes is named twice); offline receivers and unshown groups are left
// out, and a location of offline receivers adds nothing.
TEST(SinkPowerText, LocationListNamesOnlineReceiversOfShownLocations) {
    viewtest::CInstallation in;
    in.GroupSequence("North", 1);
    in.GroupSequence("South", 2);
    in.GroupSequence("Dark", 3);
    in.GroupSequence("Unshown", 4);
    for (const char* rx : { "N-W1", "N-W2", "N-W3" }) in.Rx(rx, "", true, "North", 1);
    in.Rx("N-W4", "", false, "North", 1);
    in.Rx("N-D1", "", true, "North", 2);
    in.Rx("N-D2", "", false, "North", 3);
    in.Rx("S-D1", "", true, "South", 1);
    in.Rx("K-D1", "", false, "Dark", 1);
    in.Rx("K-W1", "", false, "Dark", 1);
    in.Rx("U-D1", "", true, "Unshown", 1);
    in.Scene("NW-Quad", 2, 2, 1, 1, "North", { "N-W1", "N-W2", "N-W3", "N-W4" });
    in.Scene("NW-Left", 2, 1, 1, 2, "North", { "N-W1", "N-W3" });
    in.Scene("KW-One", 1, 1, 1, 1, "Dark", { "K-W1" });
    Store s(in);

    struct Case {
        const char* name;
        std::vector<std::wstring> locations;
        const char* expected;
    } cases[] = {
        { "two locations", { L"North", L"South" }, " N-D1 N-W1 N-W2 N-W3 N-W1 N-W3 S-D1" },
        { "in the order shown", { L"South", L"North" }, " S-D1 N-D1 N-W1 N-W2 N-W3 N-W1 N-W3" },
        { "a location of offline receivers adds nothing", { L"Dark" }, "" },
        { "a group the store does not know adds nothing", { L"Nowhere", L"South" }, " S-D1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tiles tiles;
        for (const std::wstring& g : c.locations) tiles.Location(g);
        EXPECT_EQ(CPexoraDlg::SinkPowerReceivers(1, tiles.list, s.store), c.expected);
    }
}

// Display power in a group view: the tiles in their order, a single display by its
// receiver, a wall by the receivers of the layout it shows now, offline ones included; a
// wall without a chosen layout and a cell without a receiver name nothing.
TEST(SinkPowerText, GroupViewNamesWhatTheTilesShow) {
    Store s(PresetInstallation());
    const CPXSceneInfo* quad = s.Scene("Wall1-Quad");
    const CPXSceneInfo* left = s.Scene("Wall1-Left");
    const CPXSceneInfo* pair = s.Scene("Wall2-Pair");
    ASSERT_TRUE(quad && left && pair);
    Tiles example;   // a display R1 and a wall of R2 and R3, in that order
    viewtest::CInstallation in;
    in.Rx("R1", "", true, "E", 1);
    in.Rx("R2", "", true, "E", 1);
    in.Rx("R3", "", false, "E", 1);
    in.Scene("W-Pair", 1, 2, 1, 1, "E", { "R2", "R3" });
    Store e(in);
    example.Single("R1");
    example.Wall(e.Scene("W-Pair"));
    EXPECT_EQ(CPexoraDlg::SinkPowerReceivers(4, example.list, e.store), " R1 R2 R3");

    Tiles tiles;
    tiles.Wall(left);
    tiles.Wall(nullptr);
    tiles.Wall(pair);
    tiles.Single("R10");
    EXPECT_EQ(CPexoraDlg::SinkPowerReceivers(4, tiles.list, s.store), " R1 R3 R5 R10");
    Tiles quadTiles;
    quadTiles.Wall(quad);
    EXPECT_EQ(CPexoraDlg::SinkPowerReceivers(4, quadTiles.list, s.store), " R1 R2 R3 R4");
    EXPECT_EQ(CPexoraDlg::SinkPowerReceivers(4, {}, s.store), "");
}
