// The text client end to end against the simulated installation, started from its
// command line with the sample scenario: the connection flow of the main window, the
// switching state the node keeps, its record of what it received, and its misbehaviours.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include <json/json.h>

#include "DataOP/JDNetClient.h"
#include "model/JsonDataManager.h"
#include "tests/DataOP/LinkTestUtil.h"
#include "tests/support/SimProcess.h"

using namespace linktest;
using simtest::CSimProcess;

namespace {

std::wstring TempPath(const wchar_t* prefix) {
    wchar_t dir[MAX_PATH], file[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    ::GetTempFileNameW(dir, prefix, 0, file);
    return file;
}

std::string ReadFileText(const std::wstring& path) {
    std::string text;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
    fclose(f);
    return text;
}

// The sample scenario with some misbehaviours switched on from the start.
std::wstring SampleWith(const Json::Value& misbehave) {
    const std::string text = ReadFileText(simtest::ExeDir() + L"sample-scenario.json");
    Json::Value root;
    Json::Reader().parse(text, root);
    for (const std::string& key : misbehave.getMemberNames()) root["misbehave"][key] = misbehave[key];
    const std::wstring path = TempPath(L"scn");
    FILE* f = _wfopen(path.c_str(), L"wb");
    const std::string out = Json::StyledWriter().write(root);
    fwrite(out.data(), 1, out.size(), f);
    fclose(f);
    return path;
}

struct SimFixture {
    bool Start(const std::wstring& scenario = simtest::ExeDir() + L"sample-scenario.json",
               const std::wstring& extraArgs = L"") {
        StartWinsock();
        if (!sim.Start(scenario, extraArgs)) return false;
        client.reset(new CJDNetClient);
        client->SetTimings(FastTimings());
        client->SetStore(&store);
        client->SetOwnerWnd(recorder.Wnd());
        client->SetLinkOwner(&status);
        client->SetServer(L"127.0.0.1", sim.Port());
        if (client->ConnectServer() == 1 && sim.WaitLine("open ", 5000)) return true;
        for (const std::string& l : sim.Lines()) fprintf(stderr, "SimInstall: %s\n", l.c_str());
        return false;
    }
    ~SimFixture() { client.reset(); }

    // Queues a line as the main window does and waits for the message it leads to.
    bool Ask(const std::function<void()>& send, UINT message) {
        const size_t before = recorder.Count(message);
        send();
        return recorder.PumpUntilCount(message, before + 1, 5000);
    }
    bool AskRaw(const char* line, UINT message) {
        return Ask([&] { client->SendData(static_cast<int>(strlen(line)), line); }, message);
    }
    std::string LastText(UINT message) const {
        const auto* r = recorder.Last(message);
        return r ? r->text : std::string();
    }

    CTempLog log;
    CSimProcess sim;
    CJsonDataManager store;
    CMessageRecorder recorder;
    CStatusRecorder status;
    std::unique_ptr<CJDNetClient> client;
};

}  // namespace

// The flow from connection to a shown group, against the sample installation: device and
// scene descriptions into the store, the wall's parameter, the switching report, and
// commands that change what the node reports next.
TEST(SimInstall_Session, SampleInstallationEndToEnd) {
    const std::wstring record = TempPath(L"rec");
    SimFixture f;
    ASSERT_TRUE(f.Start(simtest::ExeDir() + L"sample-scenario.json", L"--record \"" + record + L"\""));
    // The first answer waits on the simulator's whole start and the link's settling, which on
    // a machine busy to its last core took more than 5 s: a bound, not a speed check.
    ASSERT_TRUE(f.recorder.PumpUntil([&] { return f.log.Contains("Get a unknow msg: welcome to use vexa system"); },
                                     15000));

    ASSERT_TRUE(f.AskRaw("config get devicejsonstring\r\n", WM_DEVICE_JSON_READY));
    std::vector<CPXDevice> tx;
    EXPECT_EQ(6, f.store.GetTxList(tx));
    CPXDeviceRX rx;
    EXPECT_TRUE(f.store.FindRx("RX-08", rx));
    EXPECT_EQ("Desk Monitor", f.store.GetAliasName("RX-05"));

    ASSERT_TRUE(f.AskRaw("config get scenejsonstring\r\n", WM_SCENE_JSON_READY));
    std::vector<CPXSceneInfo*> scenes;
    EXPECT_EQ(3, f.store.GetSceneList(scenes, "Control Room"));
    CGather groups;
    f.store.GetGroupList(groups);
    EXPECT_TRUE(groups.Contains("Lobby"));

    ASSERT_TRUE(f.Ask([&] { f.client->SendParamGet("Hall "); }, WM_PARAM_INFO));
    EXPECT_EQ("Hall Quad", f.LastText(WM_PARAM_INFO));
    ASSERT_TRUE(f.Ask([&] { f.client->SendMatrixGet(); }, WM_MATRIX_INFO));
    EXPECT_NE(std::string::npos, f.LastText(WM_MATRIX_INFO).find("\r\nCAM-1 RX-01\r\n"));

    ASSERT_TRUE(f.Ask([&] { f.client->SendMatrixSet("CAM-2 RX-01"); }, WM_MATRIX_SET_REPLY));
    ASSERT_TRUE(f.Ask([&] { f.client->SendMatrixGet(); }, WM_MATRIX_INFO));
    EXPECT_NE(std::string::npos, f.LastText(WM_MATRIX_INFO).find("\r\nCAM-2 RX-01\r\n"));

    f.client->SendSceneActive("Hall-Single");
    ASSERT_TRUE(f.Ask([&] { f.client->SendParamGet("Hall "); }, WM_PARAM_INFO));
    EXPECT_EQ("Hall Single", f.LastText(WM_PARAM_INFO));
    ASSERT_TRUE(f.Ask([&] { f.client->SendMatrixGet(); }, WM_MATRIX_INFO));
    EXPECT_NE(std::string::npos, f.LastText(WM_MATRIX_INFO).find("\r\nPC-1 RX-02\r\n"));

    // A quick preset: one line of several commands.
    ASSERT_TRUE(f.Ask([&] { f.client->SendCommand("scene connect Hall-Quad CAM-1 null PC-1 PC-2;param set Hall Quad;"); },
                      WM_PARAM_SET_REPLY));
    f.client->SendSinkPower("on RX-05 RX-06");
    ASSERT_TRUE(f.sim.WaitLine("*#1 config set device sinkpower on RX-05 RX-06\\r\\n", 5000));
    ASSERT_TRUE(f.sim.WaitLine("*config set device sinkpower ok", 5000));
    ASSERT_TRUE(f.sim.Control("state"));
    const std::vector<std::string> lines = f.sim.Lines();
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("state matrix RX-01 CAM-1"));
    EXPECT_FALSE(has("state matrix RX-02 PC-1")) << "null leaves the cell dark";
    EXPECT_TRUE(has("state param Hall Quad"));
    EXPECT_TRUE(has("state power RX-06 on"));

    // Every line received is recorded with its time, byte for byte, in the file too.
    const std::string text = ReadFileText(record);
    EXPECT_NE(std::string::npos, text.find(" #1 config get devicejsonstring\\r\\n\n"));
    EXPECT_NE(std::string::npos, text.find(" #1 matrix set CAM-2 RX-01\\r\\n\n"));
    EXPECT_NE(std::string::npos, text.find(" #1 param get Hall \\r\\n\n"));
    const size_t rx0 = text.find("rx ");
    ASSERT_NE(std::string::npos, rx0);
    EXPECT_EQ(':', text[rx0 + 5]);
    EXPECT_EQ('.', text[rx0 + 11]);
    EXPECT_EQ('+', text[rx0 + 16]);
    ::DeleteFileW(record.c_str());
}

// Each misbehaviour, switched on at run time, does what its name says and the client
// copes: replies byte by byte or merged are read whole, a closed link or a reply too
// large for the buffer is replaced by a new connection, unasked reports are ignored.
TEST(SimInstall_Misbehaviour, ClientCopes) {
    struct Case {
        const char* name;
        std::function<void(SimFixture&)> run;
    };
    const Case cases[] = {
        {"replies split into single bytes",
         [](SimFixture& f) {
             ASSERT_TRUE(f.sim.Control("set split 1"));
             ASSERT_TRUE(f.Ask([&] { f.client->SendMatrixGet(); }, WM_MATRIX_INFO));
             EXPECT_EQ(0u, f.LastText(WM_MATRIX_INFO).find("matrix information:\r\nCAM-1 RX-01\r\n"));
             EXPECT_NE(std::string::npos, f.LastText(WM_MATRIX_INFO).find("PC-2 RX-08"));
         }},
        {"replies merged",
         [](SimFixture& f) {
             ASSERT_TRUE(f.sim.Control("set merge 1"));
             f.client->SendMatrixSet("PC-1 RX-05");
             f.client->SendParamSet("Hall Split");
             ASSERT_TRUE(f.recorder.PumpUntilCount(WM_PARAM_SET_REPLY, 1, 5000));
             EXPECT_EQ((std::vector<UINT>{WM_MATRIX_SET_REPLY, WM_PARAM_SET_REPLY}), f.recorder.Messages());
             EXPECT_TRUE(f.sim.WaitLine("*#1 33 matrix set ok\\r\\n\\r\\nparam set ok\\r\\n\\r\\n", 2000));
         }},
        {"link closed",
         [](SimFixture& f) {
             ASSERT_TRUE(f.sim.Control("close"));
             ASSERT_TRUE(f.sim.WaitLine("open ", 100) && f.sim.WaitLine("closed ", 5000));
             ASSERT_TRUE(WaitFor([&] { return f.sim.CountLines("open ") == 2; }, 5000));
             EXPECT_TRUE(WaitFor([&] { return f.status.States() == std::vector<int>({0, 1}); }, 2000))
                 << "lost, then up again";
             ASSERT_TRUE(WaitFor([&] { return f.client->GetThreadState() == 1; }, 2000));
             EXPECT_TRUE(f.Ask([&] { f.client->SendMatrixGet(); }, WM_MATRIX_INFO));
         }},
        {"reply larger than the buffer",
         [](SimFixture& f) {
             ASSERT_TRUE(f.sim.Control("oversize"));
             ASSERT_TRUE(WaitFor([&] { return f.sim.CountLines("open ") == 2; }, 5000));
             EXPECT_TRUE(f.log.Contains("Receive buffer overflow")) << f.log.Text();
             ASSERT_TRUE(WaitFor([&] { return f.client->GetThreadState() == 1; }, 2000));
             EXPECT_TRUE(f.Ask([&] { f.client->SendMatrixGet(); }, WM_MATRIX_INFO));
         }},
        {"unasked reports",
         [](SimFixture& f) {
             ASSERT_TRUE(f.sim.Control("report"));
             ASSERT_TRUE(f.sim.Control("notify RX-01 offline"));
             ASSERT_TRUE(f.recorder.PumpUntilCount(WM_NOTIFY_ENDPOINT, 1, 5000));
             EXPECT_EQ("notify endpoint RX-01 offline", f.LastText(WM_NOTIFY_ENDPOINT));
             EXPECT_EQ(0u, f.recorder.Count(WM_MATRIX_INFO));
         }},
        {"node stops reading",
         [](SimFixture& f) {
             ASSERT_TRUE(f.sim.Control("set stopReading 1"));
             f.client->SendMatrixGet();
             EXPECT_FALSE(f.recorder.PumpUntilCount(WM_MATRIX_INFO, 1, 500));
             ASSERT_TRUE(f.sim.Control("set stopReading 0"));
             EXPECT_TRUE(f.recorder.PumpUntilCount(WM_MATRIX_INFO, 1, 5000));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimFixture f;
        ASSERT_TRUE(f.Start());
        c.run(f);
    }
}

// A silent node, chosen in the scenario file: it greets nobody and answers nothing, so
// the client drops it after the silence limit and reconnects, while the node records
// what it was sent.
TEST(SimInstall_Scenario, SilentNodeFromTheScenarioFile) {
    Json::Value misbehave;
    misbehave["silent"] = true;
    const std::wstring scenario = SampleWith(misbehave);
    SimFixture f;
    ASSERT_TRUE(f.Start(scenario));
    f.client->SendMatrixGet();
    ASSERT_TRUE(f.sim.WaitLine("*#1 matrix get\\r\\n", 5000));
    ASSERT_TRUE(WaitFor([&] { return f.sim.CountLines("open ") >= 2; }, 5000));
    EXPECT_EQ(0u, f.sim.CountLines("tx "));
    // Lost, then up again on the second connection (which the silence ends in turn).
    ASSERT_TRUE(WaitFor([&] { return f.status.States().size() >= 2; }, 2000));
    const std::vector<int> states = f.status.States();
    EXPECT_EQ((std::vector<int>{0, 1}), std::vector<int>(states.begin(), states.begin() + 2));
    EXPECT_EQ(0u, f.recorder.records.size());
    ::DeleteFileW(scenario.c_str());
}
