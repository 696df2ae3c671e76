// Times how long the store takes to read the node's two JSON documents at
// the sizes an installation of several hundred devices produces. Prints the
// time per document; not a test, nothing here fails on speed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/JsonDataManager.h"

namespace
{

// Devices until the text reaches targetBytes; a third are transmitters.
std::string MakeDeviceDocument(size_t targetBytes, int& count)
{
    // The size is tested before a device is added, so the text ends past targetBytes by at most
    // about one device record and the closing bracket. The number of devices is only known
    // afterwards and goes back through count.
    std::string document = "[";
    count = 0;
    while (document.size() < targetBytes)
    {
        // Devices 0, 3, 6 and so on are transmitters, so the first device is one. main relies on
        // this when it works out how many transmitters to expect.
        const bool tx = count % 3 == 0;
        const std::string n = std::to_string(count);
        if (count > 0)
            document += ",";
        document += std::string("{\"deviceType\":\"") + (tx ? "Transmitter" : "Receiver") +
                    "\",\"trueName\":\"" + (tx ? "TX-" : "RX-") + n + "\",\"aliasName\":\"设备 " + n +
                    "\",\"ip\":\"127.0." + std::to_string(count / 250) + "." +
                    std::to_string(count % 250 + 1) + "\",\"online\":" + (count % 5 ? "true" : "false") +
                    ",\"sequence\":" + n + (tx ? "" : ",\"txName\":\"TX-0\"") +
                    ",\"group\":[{\"name\":\"Group " + std::to_string(count % 12) +
                    "\",\"sequence\":" + std::to_string(count % 12) + "}]" +
                    ",\"location\":[{\"name\":\"Floor " + std::to_string(count % 6) +
                    "\",\"sequence\":" + std::to_string(count % 6) + "}]}";
        ++count;
    }
    return document + "]";
}

// Scenes of 1x1 to 4x4 walls with every cell filled, as a node sends them.
std::string MakeSceneDocument(int scenes)
{
    std::string document = "[";
    for (int s = 0; s < scenes; ++s)
    {
        // Wall sizes cycle through 1 to 4 while five successive scenes share a wall name. Scene 7
        // is thus Wall1-Layout2 with 4x4 cells.
        const int side = s % 4 + 1;
        const std::string wall = "Wall" + std::to_string(s / 5);
        if (s > 0)
            document += ",";
        document += "{\"name\":\"" + wall + "-Layout" + std::to_string(s % 5) +
                    "\",\"n\":" + std::to_string(side) + ",\"m\":" + std::to_string(side) +
                    ",\"sequence\":" + std::to_string(s) + ",\"layoutseq\":" + std::to_string(s % 5);
        // Receivers and transmitters are separate arrays of rows with the same shape, so both
        // strings grow in one pass over the cells.
        std::string rx = ",\"rxArray\":[";
        std::string tx = ",\"txListArray\":[";
        for (int r = 0; r < side; ++r)
        {
            rx += r > 0 ? ",[" : "[";
            tx += r > 0 ? ",[" : "[";
            for (int c = 0; c < side; ++c)
            {
                // Sixteen numbers are set aside per scene, enough for the largest wall, so cells
                // within one scene never repeat. Row 1, column 1 of the 2x2 scene 1 gives 16 + 2 +
                // 1, plus 1, which is 20. The numbers wrap after 400, so scene 25 begins at 1
                // again.
                const std::string cell = std::to_string((s * 16 + r * side + c) % 400 + 1);
                rx += std::string(c > 0 ? "," : "") + "{\"devName\":\"RX-" + cell +
                      "\",\"trueName\":\"RX-" + cell + "\",\"txName\":\"TX-0\"}";
                tx += std::string(c > 0 ? "," : "") + "{\"devices\":[{\"devName\":\"TX-" + cell +
                      "\",\"trueName\":\"TX-" + cell + "\"}]}";
            }
            rx += "]";
            tx += "]";
        }
        document += rx + "]" + tx + "]";
        // A single window starting at row 0, column 0 covers the full wall, so its row and column
        // counts both equal side.
        document += ",\"vwConfigList\":[{\"name\":\"" + wall + "\",\"pos_row\":0,\"pos_col\":0,\"row_count\":" +
                    std::to_string(side) + ",\"col_count\":" + std::to_string(side) + "}]";
        document += ",\"group\":[{\"name\":\"Group " + std::to_string(s % 12) + "\"}]";
        document += ",\"location\":[{\"name\":\"Floor " + std::to_string(s % 6) + "\"}]}";
    }
    return document + "]";
}

// Both figures are in milliseconds per run. The minimum is the run least disturbed by other work
// on the machine, while the mean includes such disturbances.
struct Timing
{
    double meanMs;
    double minMs;
};

// Times each call separately, because a minimum cannot be had from one total. runs must be at
// least 1: with no samples the mean would divide by zero and min_element would return the end of
// an empty vector.
template <class F>
Timing TimeRuns(int runs, F run)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        run();
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    double sum = 0;
    for (double v : ms)
        sum += v;
    return Timing{sum / runs, *std::min_element(ms.begin(), ms.end())};
}

} // namespace

int main(int argc, char** argv)
{
    // Zero, a negative number or text that atoi cannot read becomes 1 here, which keeps the
    // precondition of TimeRuns.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    int deviceCount = 0;
    // The target is 120 KiB, and deviceCount receives the number of devices that took.
    const std::string devices = MakeDeviceDocument(120 * 1024, deviceCount);
    const int sceneCount = 100;
    const std::string scenes = MakeSceneDocument(sceneCount);

    CJsonDataManager* store = CJsonDataManager::GetInstance();
    // Warm up the heap and check that the documents read as intended.
    store->ParseDevices(devices.c_str());
    // The scenes go into the same store as the devices, and the check below reads both back.
    store->ParseScenes(scenes.c_str());
    std::vector<CPXDevice> tx;
    // These pointers serve only for the count check. Treat them as dead once the timed ParseScenes
    // calls begin, since those clear the store they were taken from.
    std::vector<CPXSceneInfo*> sceneList;
    const int txCount = store->GetTxList(tx);
    const int sceneRead = store->GetSceneList(sceneList, nullptr);
    // Transmitters sit at indexes divisible by three, so their number is a third of the devices
    // rounded up: four devices hold two, at 0 and 3. A wrong count ends the program before timing,
    // because a partial read would look faster than it should.
    if (txCount != (deviceCount + 2) / 3 || sceneRead != sceneCount)
    {
        std::fprintf(stderr, "documents did not read whole: %d transmitters, %d scenes\n", txCount,
                     sceneRead);
        return 1;
    }

    // The warm-up has already parsed this same text, so these runs measure a repeated device
    // document and not the first one after start.
    const Timing deviceTime = TimeRuns(runs, [&] { store->ParseDevices(devices.c_str()); });
    // The receive thread reads scenes only into an empty store, and ParseScenes
    // starts by clearing it, so each run is the client's real case.
    const Timing sceneTime = TimeRuns(runs, [&] { store->ParseScenes(scenes.c_str()); });

    std::printf("device document: %zu bytes, %d devices: mean %.3f ms, min %.3f ms per document (%d runs)\n",
                devices.size(), deviceCount, deviceTime.meanMs, deviceTime.minMs, runs);
    std::printf("scene document: %zu bytes, %d scenes: mean %.3f ms, min %.3f ms per document (%d runs)\n",
                scenes.size(), sceneCount, sceneTime.meanMs, sceneTime.minMs, runs);
    return 0;
}
