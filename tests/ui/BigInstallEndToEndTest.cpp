// The main window against the simulated installation of a large site: 200 groups, 400
// transmitters (all online, each streaming), 60 walls, and a node that drops the link at the
// first device request. The device description (about 200 KB) must be taken after the
// automatic reconnection, the location tiles shown and the scenes asked for, all within
// 40 s, while the 400 previews start without holding up the window. The node listens on
// the fixed port 23 of an address of this program's own, the transmitters on port 80 of
// 127.0.4.1 onwards.
#include <gtest/gtest.h>
#include "DataOP/JDNetClient.h"
#include "app/PexoraApp.h"
#include "framework/Afx.h"
#include "model/JsonDataManager.h"
#include "tests/support/ClientProgram.h"
#include "tests/support/InProcessClient.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/PrivilegedPort.h"
#include "tests/ui/UiTestUtil.h"
#include "ui/PexoraDlg.h"
#include "ui/TVWallDlg.h"
#include "ui/WndStatic.h"
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kNode[] = "127.0.3.1";
const size_t kGroups = 200, kTransmitters = 400, kWalls = 60;
const DWORD kBoundMs = 40000;

std::wstring WriteScenario() {
    const std::wstring path = uitest::TempPath(L"big-install.json");
    apptest::WriteBytes(path, simtest::LargeSiteScenario(kNode, "127.0.4.1"));
    return path;
}

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
    size_t n = 0;
    for (const std::string& l : lines) n += l == line;
    return n;
}

// The bytes of the node's device reply, from its record ("tx ... #n <bytes> config get device json string:...").
size_t DeviceReplyBytes(simtest::CSimProcess& sim) {
    for (const std::string& l : sim.Lines()) {
        if (l.compare(0, 3, "tx ") != 0 || l.find("config get device json string") == std::string::npos) continue;
        const size_t hash = l.find('#');
        const size_t count = l.find(' ', hash) + 1;
        return static_cast<size_t>(strtoul(l.c_str() + count, nullptr, 10));
    }
    return 0;
}

}  // namespace

TEST(BigInstallEndToEnd, DescriptionsLocationsAndScenesWithin40Seconds) {
    ASSERT_TRUE(inprocess::Configure(kNode, true));
    simtest::CSimProcess sim;
    START_NODE(sim, WriteScenario(), kNode);
    CPexoraDlg dlg;
    DWORD start = 0, last = 0, longestPause = 0;
    DWORD devicesAt = 0, locationsAt = 0, scenesAskedAt = 0;
    INT_PTR r = uitest::RunModalScript(dlg, [&] {
        const DWORD now = ::GetTickCount();
        if (!start) start = last = now;
        if (now - last > longestPause) longestPause = now - last;
        last = now;
        if (!devicesAt && dlg.m_sourceList.m_tiles.size() == kTransmitters) devicesAt = now - start;
        if (!scenesAskedAt && sim.CountLines("*rx ") && clienttest::CountReceived(sim, "config get scenejsonstring\\r\\n"))
            scenesAskedAt = now - start;
        if (!locationsAt && dlg.m_displayPanel.m_nMode == 1 && dlg.m_displayPanel.m_tiles.size() == kGroups &&
            dlg.m_displayPanel.m_tiles.front()->IsWindowVisible())
            locationsAt = now - start;
        return devicesAt && scenesAskedAt && locationsAt;
    }, kBoundMs);
    EXPECT_EQ(r, uitest::kScriptDone) << "descriptions taken after " << devicesAt << " ms, scenes asked after "
                                      << scenesAskedAt << " ms, location tiles after " << locationsAt << " ms (0: not)";
    printf("descriptions %lu ms, scenes asked %lu ms, location tiles %lu ms, longest pause of the window %lu ms\n",
           devicesAt, scenesAskedAt, locationsAt, longestPause);

    // The node dropped the first link at the device request; the second link asked again
    // and took the whole description, then asked for the scenes.
    const std::vector<std::string> asked = clienttest::Received(sim);
    EXPECT_EQ(Count(asked, "config get devicejsonstring\\r\\n"), 2u);
    EXPECT_EQ(Count(asked, "config get scenejsonstring\\r\\n"), 1u);
    EXPECT_GT(DeviceReplyBytes(sim), size_t(CNetTcpC::kRecvBufferSize)) << "the description fits one receive";
    std::vector<CPXDevice> tx;
    CJsonDataManager::GetInstance()->GetTxList(tx);
    EXPECT_EQ(tx.size(), kTransmitters);
    std::vector<CPXSceneInfo*> scenes;
    EXPECT_EQ(CJsonDataManager::GetInstance()->GetSceneList(scenes, nullptr), static_cast<int>(2 * kWalls));
    EXPECT_EQ(dlg.GetStatusText(), uitest::kConnected);
    // Starting 400 previews leaves the window to its messages between a few starts.
    EXPECT_LT(longestPause, 5000u) << "the window was held up";
    dlg.Shutdown();
}

// Every one of the 400 previews starts and gets its stream, so each source tile may be
// dragged once its page is shown; the window keeps answering meanwhile.
TEST(BigInstallEndToEnd, EveryPreviewStarts) {
    ASSERT_TRUE(inprocess::Configure(kNode, true));
    simtest::CSimProcess sim;
    START_NODE(sim, WriteScenario(), kNode);
    CPexoraDlg dlg;
    size_t receiving = 0;
    std::string missing;
    INT_PTR r = uitest::RunModalScript(dlg, [&] {
        if (dlg.m_sourceList.m_tiles.size() != kTransmitters || dlg.GetQueuedPreviewCount() != 0) return false;
        receiving = 0;
        missing.clear();
        for (CWndStatic* t : dlg.m_sourceList.m_tiles) {
            CStreamPlayer& p = t->m_player;
            if (p.m_bFrameReceived.load()) {
                ++receiving;
            } else if (missing.size() < 2000) {
                // Where a preview stands tells a player that keeps trying from one that stopped.
                char line[256];
                snprintf(line, sizeof(line), "\n  %s: threads started %ld, frames %ld, rejected %ld, parked %d, renderers %d",
                         p.GetUrl().c_str(), p.m_nDownloadThreadsStarted.load(), p.m_nFramesAccepted.load(),
                         p.m_nPartsRejected.load(), p.IsParked() ? 1 : 0, p.GetRendererCount());
                missing += line;
            }
        }
        return receiving == kTransmitters;
    }, 120000);
    EXPECT_EQ(r, uitest::kScriptDone) << receiving << " of " << kTransmitters << " previews receive; without a picture:"
                                      << missing;

    dlg.Shutdown();
}
