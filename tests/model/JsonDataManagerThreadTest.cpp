/*
 * Stresses one store with a parsing thread and a querying thread that overlap for up to 1000 parse
 * rounds. The generated device and scene documents differ in size and alias, so the querier can
 * recognise a mixed result without knowing which round is current. Mismatches go into an atomic
 * counter that is judged only after both threads have ended. A promise fulfilled after their joins
 * lets the test thread bound its wait and turn a deadlock into a failed process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "StoreTestUtil.h"
#include "model/JsonDataManager.h"

namespace
{

// One index numbers both kinds, so receivers start at txCount: 3 and 12 give TX-0 to TX-2 and RX-3
// to RX-14. Every device carries the tag as its alias, which reveals the document it came from.
std::string DeviceDocument(int txCount, int rxCount, const std::string& tag)
{
    std::string document = "[";
    for (int i = 0; i < txCount + rxCount; ++i)
    {
        const bool tx = i < txCount;
        if (i > 0)
            document += ",";
        document += std::string(R"({"deviceType": ")") + (tx ? "Transmitter" : "Receiver") +
                    R"(", "trueName": ")" + (tx ? "TX-" : "RX-") + std::to_string(i) +
                    R"(", "aliasName": ")" + tag + R"(", "online": true,
                    "group": [{"name": "G)" + std::to_string(i % 3) + R"("}]})";
    }
    return document + "]";
}

// Scene i occupies RX-(10 + i). Four scenes reach RX-13, a receiver present in both device
// documents used below.
std::string SceneDocument(int count)
{
    std::string document = "[";
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            document += ",";
        document += R"({"name": "W)" + std::to_string(i) + R"(-L", "n": 1, "m": 1,
                     "group": [{"name": "G1"}], "rxArray": [[{"devName": "RX-)" +
                    std::to_string(10 + i) + R"("}]]})";
    }
    return document + "]";
}

} // namespace

// The receive thread parses node replies while the UI thread queries; the
// lock order (scene, device, then parameter or matrix) must hold on every
// path, and a reader never shows half a document.
TEST(JsonDataManager_Threads, ParsingAndQueryingConcurrently)
{
    const std::string devicesA = DeviceDocument(3, 12, "A");
    const std::string devicesB = DeviceDocument(5, 20, "B");
    const std::string scenesA = SceneDocument(2);
    const std::string scenesB = SceneDocument(4);
    const int rounds = 1000;

    CJsonDataManager store;
    std::atomic<bool> parsing{true};
    std::atomic<int> torn{0};
    std::atomic<long> queries{0};

    std::promise<void> bothDone;
    std::future<void> finished = bothDone.get_future();
    // Joining a std::thread has no time limit, so this outer thread does the joins and the test
    // thread waits on the future instead.
    std::thread worker([&] {
        std::thread parser([&] {
            for (int i = 0; i < rounds; ++i)
            {
                const bool a = i % 2 == 0;
                store.ParseDevices((a ? devicesA : devicesB).c_str());
                store.ParseScenes((a ? scenesA : scenesB).c_str());
                // Parameters and matrix entries come last because parsing scenes drops the former
                // and parsing devices empties the latter.
                store.ParseParamInfo(a ? "W0 L\r\nW1 L" : "W0 L");
                store.AddMatrixEntry("TX-0", "RX-10");
                if (i % 16 == 0)
                {
                    store.ClearScenes();
                    store.ClearDevices();
                    store.ClearGroups();
                }
            }
            parsing = false;
        });
        std::thread querier([&] {
            std::vector<CPXDevice> tx;
            std::vector<CPXDeviceRX> rx;
            std::vector<CPXSceneInfo*> scenes;
            CGather groups;
            CJsonDataManager::SceneGroupMap sceneGroups;
            // The body runs before the flag is tested, so at least one query round happens even if
            // the parser finishes first.
            do
            {
                // A copy is always one whole document (or none at all).
                const int txCount = store.GetTxList(tx);
                if (txCount != 0 && txCount != 3 && txCount != 5)
                    ++torn;
                for (const CPXDevice& device : tx)
                {
                    if (device.m_strAliasName != (txCount == 3 ? "A" : "B"))
                        ++torn;
                }
                // The larger document has six G1 receivers, RX-7 to RX-22 in steps of three, and
                // scenes can only lower that, so 7 is a loose upper bound.
                const int freeCount = store.GetFreeRxList("G1", rx);
                if (freeCount < 0 || freeCount > 7)
                    ++torn;
                // Scene pointers are only counted here: the parser frees
                // them, which the client never does while a view holds them.
                const int sceneCount = store.GetSceneList(scenes, nullptr);
                if (sceneCount != 0 && sceneCount != 2 && sceneCount != 4)
                    ++torn;
                store.GetGroupList(groups);
                store.GetSceneGroups(sceneGroups);
                store.GetAliasName("RX-10");
                CPXDeviceRX found;
                store.FindRx("RX-11", found);
                store.GetParamValue("W0");
                store.GetMatrixSource("RX-10");
                ++queries;
            } while (parsing);
        });
        parser.join();
        querier.join();
        bothDone.set_value();
    });

    if (finished.wait_for(std::chrono::seconds(120)) != std::future_status::ready)
    {
        std::fprintf(stderr, "parsing and querying threads deadlocked\n");
        std::fflush(stderr);
        // Stuck threads can't be joined, and leaving the scope with a joinable thread would call
        // std::terminate.
        std::_Exit(3);
    }
    worker.join();
    EXPECT_EQ(0, torn.load());
    EXPECT_GT(queries.load(), 0);
    EXPECT_TRUE(storetest::LocksAreFree(store));
}
