#include <gtest/gtest.h>
#include <windows.h>
#include "app/Helpers.h"
#include "app/LocalConfig.h"
#include "app/LogFile.h"
#include "framework/Wnd.h"
#include "tests/support/TempFolder.h"
#include "tinyxml.h"
#include <map>
#include <string>
#include <thread>
#include <vector>

using apptest::Exists;
using apptest::ReadBytes;
using apptest::TempFolder;
using apptest::WriteBytes;

namespace {

std::vector<std::wstring> g_boxTexts;
std::vector<int> g_exitCodes;

int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT) {
    g_boxTexts.push_back(text ? text : L"");
    return IDOK;
}
void RecordExit(int code) { g_exitCodes.push_back(code); }

// Every case answers the fatal message itself and keeps the test process alive.
class LocalConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_boxTexts.clear();
        g_exitCodes.clear();
        AfxSetMessageBoxHook(RecordBox);
        CLocalConfig::SetFatalExitHook(RecordExit);
    }
    void TearDown() override {
        AfxSetMessageBoxHook(nullptr);
        CLocalConfig::SetFatalExitHook(nullptr);
        CLogFile::GetInstance()->SetPathW(L"");
    }

    // The file as TinyXML reads it back from disk.
    static TiXmlDocument Parse(const std::wstring& path) {
        TiXmlDocument doc;
        doc.Parse(ReadBytes(path).c_str());
        return doc;
    }
    static std::vector<const TiXmlElement*> Blocks(const TiXmlDocument& doc) {
        std::vector<const TiXmlElement*> out;
        const TiXmlElement* root = doc.RootElement();
        for (const TiXmlElement* b = root ? root->FirstChildElement("AdvCfg") : nullptr; b; b = b->NextSiblingElement("AdvCfg")) {
            out.push_back(b);
        }
        return out;
    }
    static std::string ChildText(const TiXmlElement* e, const char* name) {
        const TiXmlElement* c = e ? e->FirstChildElement(name) : nullptr;
        return c && c->GetText() ? c->GetText() : "";
    }
};

void ExpectDefaultValues(const CLocalConfig& c) {
    EXPECT_EQ(c.GetIp(), L"169.254.1.1");
    EXPECT_EQ(c.GetLanguage(), 1);
    EXPECT_EQ(c.m_nAutoSwitch, 1);
    EXPECT_EQ(c.m_nEnviro, 0);
    EXPECT_EQ(c.GetPsw(), DefaultSettingsPassword());
    EXPECT_EQ(c.GetTx(), L"");
    EXPECT_EQ(c.GetGroup(), L"");
    EXPECT_EQ(c.GetPreset(L"preset1Hall"), L"");
    EXPECT_EQ(c.GetEnviroSet(L"Hall"), L"");
}

const char kTwoNodes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<Local>\n"
    "    <IP>10.0.0.1</IP>\n"
    "    <Language>1</Language>\n"
    "    <Psw>plain</Psw>\n"
    "    <AdvCfg DevIp=\"10.0.0.1\">\n"
    "        <AutoSwitch>0</AutoSwitch>\n"
    "        <Enviro>0</Enviro>\n"
    "        <TX>TX-A,TX-B,</TX>\n"
    "        <Group>Hall,</Group>\n"
    "        <Preset><Item PresetName=\"preset1Hall\" Value=\"scene connect Wall-2x2\" /></Preset>\n"
    "        <EnviroSet><Item GroupName=\"Hall\" Url=\"http://10.0.0.9/env\" /></EnviroSet>\n"
    "    </AdvCfg>\n"
    "</Local>\n";

}  // namespace

// A first start, and files that hold no markup at all, must give the default document on
// disk and the defaults in memory, with the password never in the clear.
TEST_F(LocalConfigTest, Load_MissingOrBlankFileWritesDefaultDocument) {
    struct Case { const char* name; bool folderExists; bool fileExists; const char* content; } cases[] = {
        { "no data folder", false, false, "" },
        { "no file", true, false, "" },
        { "empty file", true, true, "" },
        { "white space only", true, true, "  \r\n\t  \r\n" },
        { "text without markup", true, true, "just some words" },
        { "byte-order mark only", true, true, "\xEF\xBB\xBF" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp(L"cfg-blank");
        std::wstring data = c.folderExists ? tmp.Path() : tmp / L"a\\b\\Pexora\\";
        if (c.fileExists) {
            ASSERT_TRUE(WriteBytes(data + L"Pexora.xml", c.content));
        }
        CLocalConfig config;
        ASSERT_TRUE(config.Load(data));
        EXPECT_TRUE(g_boxTexts.empty());
        ExpectDefaultValues(config);

        std::string bytes = ReadBytes(data + L"Pexora.xml");
        EXPECT_EQ(bytes.find(WStringToUtf8(DefaultSettingsPassword())), std::string::npos) << bytes;
        TiXmlDocument doc = Parse(data + L"Pexora.xml");
        const TiXmlElement* root = doc.RootElement();
        ASSERT_NE(root, nullptr) << bytes;
        EXPECT_STREQ(root->Value(), "Local");
        EXPECT_EQ(ChildText(root, "IP"), "169.254.1.1");
        EXPECT_EQ(ChildText(root, "Language"), "1");
        EXPECT_EQ(ChildText(root, "Psw").rfind("dpapi:", 0), 0u);
        auto blocks = Blocks(doc);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_STREQ(blocks[0]->Attribute("DevIp"), "169.254.1.1");
        EXPECT_EQ(ChildText(blocks[0], "AutoSwitch"), "1");
        EXPECT_EQ(ChildText(blocks[0], "Enviro"), "0");
        for (const char* name : { "TX", "Group", "Preset", "EnviroSet" }) {
            SCOPED_TRACE(name);
            const TiXmlElement* e = blocks[0]->FirstChildElement(name);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->FirstChild(), nullptr);
        }
        EXPECT_FALSE(Exists(data + L"Pexora.xml.tmp"));
    }
}

// Malformed markup must not be silently replaced: the user sees the fixed message and the
// process ends with a failure code, and the file stays as it was for the user to mend.
TEST_F(LocalConfigTest, Load_MalformedFileIsFatal) {
    struct Case { const char* name; const char* content; } cases[] = {
        { "unclosed root", "<Local><IP>10.0.0.1</IP>" },
        { "unclosed element inside", "<Local><IP>10.0.0.1</Local>" },
        { "wrong end tag", "<Local></Lokal>" },
        { "broken attribute", "<Local><AdvCfg DevIp=\"10.0.0.1></AdvCfg></Local>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_boxTexts.clear();
        g_exitCodes.clear();
        TempFolder tmp(L"cfg-bad");
        ASSERT_TRUE(WriteBytes(tmp / L"Pexora.xml", c.content));
        CLocalConfig config;
        EXPECT_FALSE(config.Load(tmp.Path()));
        ASSERT_EQ(g_boxTexts.size(), 1u);
        EXPECT_EQ(g_boxTexts[0], L"Load config file fail!");
        ASSERT_EQ(g_exitCodes.size(), 1u);
        EXPECT_NE(g_exitCodes[0], 0);
        EXPECT_EQ(ReadBytes(tmp / L"Pexora.xml"), c.content);
    }
}

// Hand-edited files that lose elements or leave numbers empty must still start the client,
// with the value of a new configuration for whatever is missing.
TEST_F(LocalConfigTest, Load_HandEditedFileTakesDefaultsForWhatIsMissing) {
    struct Case { const char* name; const char* content; const wchar_t* ip; int autoSwitch; int enviro; } cases[] = {
        { "root elements missing", "<Local><AdvCfg DevIp=\"169.254.1.1\"><AutoSwitch>0</AutoSwitch><Enviro>0</Enviro>"
                                   "</AdvCfg></Local>", L"169.254.1.1", 0, 0 },
        { "empty numbers", "<Local><IP>10.0.0.5</IP><Language></Language><Psw/><AdvCfg DevIp=\"10.0.0.5\">"
                           "<AutoSwitch></AutoSwitch><Enviro/><TX/><Group/><Preset/><EnviroSet/></AdvCfg></Local>",
          L"10.0.0.5", 1, 1 },
        { "block children missing", "<Local><IP>10.0.0.6</IP><Language>x</Language><Psw>p</Psw>"
                                    "<AdvCfg DevIp=\"10.0.0.6\"/></Local>", L"10.0.0.6", 1, 1 },
        { "empty IP", "<Local><IP></IP><Language>2</Language><Psw>p</Psw></Local>", L"169.254.1.1", 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp(L"cfg-edited");
        ASSERT_TRUE(WriteBytes(tmp / L"Pexora.xml", c.content));
        CLocalConfig config;
        ASSERT_TRUE(config.Load(tmp.Path()));
        EXPECT_TRUE(g_boxTexts.empty());
        EXPECT_EQ(config.GetIp(), c.ip);
        EXPECT_EQ(config.m_nAutoSwitch, c.autoSwitch);
        EXPECT_EQ(config.m_nEnviro, c.enviro);
        EXPECT_EQ(config.GetTx(), L"");
        EXPECT_EQ(config.GetPreset(L"preset1Hall"), L"");
        EXPECT_FALSE(config.GetPsw().empty());
    }
}

// The reset marker must be spent and the configuration must be the default one again.
TEST_F(LocalConfigTest, Load_ClearMarkerResetsToDefaults) {
    TempFolder tmp(L"cfg-clear");
    ASSERT_TRUE(WriteBytes(tmp / L"Pexora.xml", kTwoNodes));
    ASSERT_TRUE(WriteBytes(tmp / L"Clear", "x"));
    CLocalConfig config;
    ASSERT_TRUE(config.Load(tmp.Path()));
    EXPECT_FALSE(Exists(tmp / L"Clear"));
    ExpectDefaultValues(config);
    TiXmlDocument doc = Parse(tmp / L"Pexora.xml");
    EXPECT_EQ(ChildText(doc.RootElement(), "IP"), "169.254.1.1");
    EXPECT_EQ(Blocks(doc).size(), 1u);
}

// A marker beside an empty (or markup-less) file is not spent by the defaults written for
// that file: it stays until a start reads a configuration and resets that one.
TEST_F(LocalConfigTest, Load_ClearMarkerBesideEmptyFileStaysForTheNextStart) {
    for (const char* content : { "", "  \r\n" }) {
        SCOPED_TRACE(testing::Message() << "file \"" << content << "\"");
        TempFolder tmp(L"cfg-clear-empty");
        ASSERT_TRUE(WriteBytes(tmp / L"Pexora.xml", content));
        ASSERT_TRUE(WriteBytes(tmp / L"Clear", "x"));
        {
            CLocalConfig config;
            ASSERT_TRUE(config.Load(tmp.Path()));
            ExpectDefaultValues(config);
            EXPECT_TRUE(Exists(tmp / L"Clear"));
            EXPECT_EQ(config.SetIp(L"10.0.0.9"), 1);
        }
        CLocalConfig next;
        ASSERT_TRUE(next.Load(tmp.Path()));
        EXPECT_FALSE(Exists(tmp / L"Clear"));
        ExpectDefaultValues(next);
    }
}

// A password kept in the clear by an older file is still read, and the load itself puts it
// in the protected form, so the clear text leaves the disk at once; the rest of the file
// stays as it was, and whatever is saved from then on is protected too.
TEST_F(LocalConfigTest, Psw_PlainIsReadAndProtectedAtLoad) {
    TempFolder tmp(L"cfg-psw");
    ASSERT_TRUE(WriteBytes(tmp / L"Pexora.xml", kTwoNodes));
    {
        CLocalConfig config;
        ASSERT_TRUE(config.Load(tmp.Path()));
        EXPECT_EQ(config.GetPsw(), L"plain");

        std::string bytes = ReadBytes(tmp / L"Pexora.xml");
        EXPECT_EQ(bytes.find("plain"), std::string::npos) << bytes;
        TiXmlDocument doc = Parse(tmp / L"Pexora.xml");
        std::string stored = ChildText(doc.RootElement(), "Psw");
        EXPECT_EQ(stored.rfind("dpapi:", 0), 0u) << bytes;
        std::wstring unprotected;
        EXPECT_EQ(UnprotectSettingsPassword(stored, &unprotected), PswForm::Protected);
        EXPECT_EQ(unprotected, L"plain");
        EXPECT_EQ(ChildText(doc.RootElement(), "IP"), "10.0.0.1");
        ASSERT_EQ(Blocks(doc).size(), 1u);
        EXPECT_EQ(ChildText(Blocks(doc)[0], "TX"), "TX-A,TX-B,");

        EXPECT_EQ(config.SetPsw(L"s3cr\x00E9t"), 1);
        EXPECT_EQ(config.GetPsw(), L"s3cr\x00E9t");
    }
    std::string bytes = ReadBytes(tmp / L"Pexora.xml");
    EXPECT_EQ(bytes.find("s3cr"), std::string::npos) << bytes;
    EXPECT_EQ(ChildText(Parse(tmp / L"Pexora.xml").RootElement(), "Psw").rfind("dpapi:", 0), 0u);
    CLocalConfig again;
    ASSERT_TRUE(again.Load(tmp.Path()));
    EXPECT_EQ(again.GetPsw(), L"s3cr\x00E9t");
}

// A protected text this user cannot turn back (another user's, damaged) must give the
// default password with a log line, never the protected text as the password.
TEST_F(LocalConfigTest, Psw_UnreadableProtectedFallsBackToDefault) {
    std::string good = ProtectSettingsPassword(L"other");
    ASSERT_EQ(good.rfind("dpapi:", 0), 0u);
    std::string damaged = good;
    damaged[damaged.size() - 10] = damaged[damaged.size() - 10] == '0' ? '1' : '0';
    struct Case { const char* name; std::string psw; } cases[] = {
        { "damaged blob", damaged },
        { "cut short", good.substr(0, good.size() / 2) },
        { "not hex", "dpapi:ZZZZ" },
        { "odd digits", "dpapi:ABC" },
        { "prefix only", "dpapi:" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp(L"cfg-psw-bad");
        std::wstring log = tmp / L"test.log";
        CLogFile::GetInstance()->SetPathW(log.c_str());
        std::string doc = "<Local><IP>169.254.1.1</IP><Language>1</Language><Psw>" + c.psw + "</Psw></Local>";
        ASSERT_TRUE(WriteBytes(tmp / L"Pexora.xml", doc));
        CLocalConfig config;
        ASSERT_TRUE(config.Load(tmp.Path()));
        EXPECT_EQ(config.GetPsw(), DefaultSettingsPassword());
        std::string logText = ReadBytes(log);
        EXPECT_NE(logText.find("Psw cannot be unprotected"), std::string::npos) << logText;
        EXPECT_EQ(logText.find(WStringToUtf8(DefaultSettingsPassword())), std::string::npos) << logText;
    }
}

// Switching to another node must leave that node's own settings in memory, so presets,
// switched-off lists and environment pages of one node never reach another.
TEST_F(LocalConfigTest, SetIp_NewAddressReadsItsOwnBlock) {
    TempFolder tmp(L"cfg-setip");
    ASSERT_TRUE(WriteBytes(tmp / L"Pexora.xml", kTwoNodes));
    CLocalConfig config;
    ASSERT_TRUE(config.Load(tmp.Path()));
    EXPECT_EQ(config.GetPreset(L"preset1Hall"), L"scene connect Wall-2x2");
    EXPECT_EQ(config.GetTx(), L"TX-A,TX-B,");
    EXPECT_EQ(config.m_nAutoSwitch, 0);

    EXPECT_EQ(config.SetIp(L"10.0.0.2"), 1);
    EXPECT_EQ(config.GetIp(), L"10.0.0.2");
    EXPECT_EQ(config.GetPreset(L"preset1Hall"), L"");
    EXPECT_EQ(config.GetEnviroSet(L"Hall"), L"");
    EXPECT_EQ(config.GetTx(), L"");
    EXPECT_EQ(config.GetGroup(), L"");
    EXPECT_EQ(config.m_nAutoSwitch, 1);
    EXPECT_EQ(config.m_nEnviro, 1);
    config.SetPreset(L"preset2Hall", L"matrix set TX-C RX-1");
    config.SetTx(L"TX-C,");

    TiXmlDocument doc = Parse(tmp / L"Pexora.xml");
    EXPECT_EQ(ChildText(doc.RootElement(), "IP"), "10.0.0.2");
    auto blocks = Blocks(doc);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_STREQ(blocks[1]->Attribute("DevIp"), "10.0.0.2");
    EXPECT_EQ(ChildText(blocks[1], "Enviro"), "1");
    EXPECT_EQ(ChildText(blocks[0], "TX"), "TX-A,TX-B,");
    EXPECT_EQ(ChildText(blocks[1], "TX"), "TX-C,");
    const TiXmlElement* firstPresets = blocks[0]->FirstChildElement("Preset");
    int firstCount = 0;
    for (const TiXmlElement* i = firstPresets->FirstChildElement("Item"); i; i = i->NextSiblingElement("Item")) ++firstCount;
    EXPECT_EQ(firstCount, 1);

    // Back to the first node: its own block again, nothing of the second.
    config.SetIp(L"10.0.0.1");
    EXPECT_EQ(config.GetPreset(L"preset1Hall"), L"scene connect Wall-2x2");
    EXPECT_EQ(config.GetPreset(L"preset2Hall"), L"");
    EXPECT_EQ(config.GetEnviroSet(L"Hall"), L"http://10.0.0.9/env");
    EXPECT_EQ(config.m_nAutoSwitch, 0);
    // Addresses are text: leading zeros name another node.
    config.SetIp(L"10.0.0.001");
    EXPECT_EQ(Blocks(Parse(tmp / L"Pexora.xml")).size(), 3u);
}

// Two blocks for one address: the first is read, text setters change both, a new preset
// goes into each, and an existing one is changed where it is first found.
TEST_F(LocalConfigTest, DuplicateDevIp_FirstIsReadSettersReachBoth) {
    TempFolder tmp(L"cfg-dup");
    const char doc[] =
        "<Local><IP>10.0.0.1</IP><Language>1</Language><Psw>p</Psw>"
        "<AdvCfg DevIp=\"10.0.0.1\"><AutoSwitch>0</AutoSwitch><Enviro>0</Enviro><TX>A,</TX><Group/>"
        "<Preset><Item PresetName=\"k\" Value=\"first\"/></Preset><EnviroSet/></AdvCfg>"
        "<AdvCfg DevIp=\"10.0.0.1\"><AutoSwitch>1</AutoSwitch><Enviro>1</Enviro><TX>B,</TX><Group/>"
        "<Preset><Item PresetName=\"k\" Value=\"second\"/></Preset><EnviroSet/></AdvCfg></Local>";
    ASSERT_TRUE(WriteBytes(tmp / L"Pexora.xml", doc));
    CLocalConfig config;
    ASSERT_TRUE(config.Load(tmp.Path()));
    EXPECT_EQ(config.GetTx(), L"A,");
    EXPECT_EQ(config.m_nAutoSwitch, 0);
    EXPECT_EQ(config.GetPreset(L"k"), L"first");

    config.SetTx(L"C,");
    config.SetPreset(L"new", L"v");
    config.SetPreset(L"k", L"changed");
    TiXmlDocument saved = Parse(tmp / L"Pexora.xml");
    auto blocks = Blocks(saved);
    ASSERT_EQ(blocks.size(), 2u);
    const char* expectK[] = { "changed", "second" };
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(ChildText(blocks[b], "TX"), "C,");
        std::map<std::string, std::string> items;
        for (const TiXmlElement* i = blocks[b]->FirstChildElement("Preset")->FirstChildElement("Item"); i;
             i = i->NextSiblingElement("Item"))
            items[i->Attribute("PresetName")] = i->Attribute("Value");
        EXPECT_EQ(items["new"], "v");
        EXPECT_EQ(items["k"], expectK[b]);
    }
}

// A save that cannot complete must leave the previous file whole, never a truncated one.
TEST_F(LocalConfigTest, Save_FailureKeepsPreviousFileWhole) {
    TempFolder tmp(L"cfg-save");
    ASSERT_TRUE(WriteBytes(tmp / L"Pexora.xml", kTwoNodes));
    CLocalConfig config;
    ASSERT_TRUE(config.Load(tmp.Path()));
    std::string before = ReadBytes(tmp / L"Pexora.xml");

    // The temporary file cannot be made while a folder holds its name.
    ASSERT_TRUE(::CreateDirectoryW((tmp / L"Pexora.xml.tmp").c_str(), nullptr));
    config.SetTx(L"lost,");
    EXPECT_EQ(config.GetTx(), L"lost,");
    EXPECT_EQ(ReadBytes(tmp / L"Pexora.xml"), before);
    ::RemoveDirectoryW((tmp / L"Pexora.xml.tmp").c_str());

    // The file cannot be replaced while another handle holds it without delete sharing.
    HANDLE h = ::CreateFileW((tmp / L"Pexora.xml").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    config.SetGroup(L"lost too,");
    ::CloseHandle(h);
    EXPECT_EQ(ReadBytes(tmp / L"Pexora.xml"), before);
    EXPECT_FALSE(Exists(tmp / L"Pexora.xml.tmp"));

    // And once the way is free, the next save writes everything held in memory.
    config.SetAutoSwitch(1);
    CLocalConfig again;
    ASSERT_TRUE(again.Load(tmp.Path()));
    EXPECT_EQ(again.GetTx(), L"lost,");
    EXPECT_EQ(again.GetGroup(), L"lost too,");
    EXPECT_EQ(again.m_nAutoSwitch, 1);
}

// A program that reads the file for a moment (a scanner, a backup, a viewer, opening it with
// every sharing as such programs do) costs the operator no setting: the save waits for it.
TEST_F(LocalConfigTest, Save_WaitsForAReaderThatLetsGo) {
    TempFolder tmp(L"cfg-held");
    ASSERT_TRUE(WriteBytes(tmp / L"Pexora.xml", kTwoNodes));
    CLocalConfig config;
    ASSERT_TRUE(config.Load(tmp.Path()));
    HANDLE h = ::CreateFileW((tmp / L"Pexora.xml").c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::thread reader([h] {
        ::Sleep(300);
        ::CloseHandle(h);
    });
    config.SetPreset(L"preset2Hall", L"matrix set TX-B RX-1,");
    reader.join();
    CLocalConfig again;
    ASSERT_TRUE(again.Load(tmp.Path()));
    EXPECT_EQ(again.GetPreset(L"preset2Hall"), L"matrix set TX-B RX-1,");
    EXPECT_EQ(again.GetPreset(L"preset1Hall"), L"scene connect Wall-2x2");
    EXPECT_FALSE(Exists(tmp / L"Pexora.xml.tmp"));
}

// A data folder whose name the ANSI code page cannot spell must load and save all the same.
TEST_F(LocalConfigTest, Load_DataFolderOutsideAnsiCodePage) {
    TempFolder tmp(L"cfg-wide");
    std::wstring data = tmp / L"\x6570\x636E \x0416\x03A9\\";
    {
        CLocalConfig config;
        ASSERT_TRUE(config.Load(data));
        EXPECT_TRUE(g_boxTexts.empty());
        config.SetPreset(L"preset1\x5927\x5385", L"scene active \x5927\x5385-1");
    }
    CLocalConfig again;
    ASSERT_TRUE(again.Load(data));
    EXPECT_EQ(again.GetPreset(L"preset1\x5927\x5385"), L"scene active \x5927\x5385-1");
}

// Lookups of absent names answer empty and never write anything.
TEST_F(LocalConfigTest, Getters_AbsentNamesStoreNothing) {
    TempFolder tmp(L"cfg-get");
    ASSERT_TRUE(WriteBytes(tmp / L"Pexora.xml", kTwoNodes));
    CLocalConfig config;
    ASSERT_TRUE(config.Load(tmp.Path()));
    std::string before = ReadBytes(tmp / L"Pexora.xml");
    EXPECT_EQ(config.GetPreset(L"preset3Nowhere"), L"");
    EXPECT_EQ(config.GetEnviroSet(L"Nowhere"), L"");
    EXPECT_EQ(ReadBytes(tmp / L"Pexora.xml"), before);
}
