#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "model/JsonDataManager.h"

namespace storetest
{

// Critical sections are recursive, so a lock that a reader left held would
// not block the thread that left it: probe all four from another thread.
// A probe that never returns means the process cannot go on sensibly, so it
// ends here with a message instead of hanging ctest until its time-out.
inline bool LocksAreFree(CJsonDataManager& store)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread probe([&store, &done] {
        std::vector<CPXDeviceRX> rx;
        store.GetFreeRxList(nullptr, rx); // scene, then device
        store.GetParamValue("probe");
        store.GetMatrixSource("probe");
        done.set_value();
    });
    if (finished.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    {
        std::fprintf(stderr, "a lock of the store is still held\n");
        std::fflush(stderr);
        std::_Exit(3);
    }
    probe.join();
    return true;
}

template <class T>
std::vector<std::string> NamesOf(const std::vector<T>& records)
{
    std::vector<std::string> names;
    for (const auto& record : records)
        names.push_back(record.m_strName);
    return names;
}

inline std::vector<std::string> NamesOf(const std::vector<CPXSceneInfo*>& scenes)
{
    std::vector<std::string> names;
    for (const CPXSceneInfo* scene : scenes)
        names.push_back(scene->m_strName);
    return names;
}

inline std::vector<std::string> TxNames(CJsonDataManager& store)
{
    std::vector<CPXDevice> tx;
    store.GetTxList(tx);
    return NamesOf(tx);
}

inline std::vector<std::string> FreeRxNames(CJsonDataManager& store, const char* group)
{
    std::vector<CPXDeviceRX> rx;
    store.GetFreeRxList(group, rx);
    return NamesOf(rx);
}

inline std::vector<std::string> SceneNames(CJsonDataManager& store, const char* group)
{
    std::vector<CPXSceneInfo*> scenes;
    store.GetSceneList(scenes, group);
    return NamesOf(scenes);
}

typedef std::vector<std::string> Names;

} // namespace storetest
