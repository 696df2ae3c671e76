#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/CriticalSection.h"
#include "Gather.h"
#include "PXDevice.h"
#include "PXDeviceRX.h"
#include "PXSceneInfo.h"

namespace Json
{
class Value;
}

// The process-wide store of what the control node told us: devices, scenes,
// groups and locations, wall parameters and the switching matrix.
// The text client's receive thread fills devices and scenes; the UI thread
// fills parameters and matrix and reads everything. Four locks, always taken
// in the order scene, device, then parameter or matrix. Every text is UTF-8
// as the node sent it; a null text argument reads as absent.
class CJsonDataManager
{
public:
    typedef std::map<std::string, std::vector<std::string>> SceneGroupMap;

    // Created on first use and never freed.
    static CJsonDataManager* GetInstance();

    // The program uses GetInstance; tests make private stores.
    CJsonDataManager();
    virtual ~CJsonDataManager();
    CJsonDataManager(const CJsonDataManager&) = delete;
    CJsonDataManager& operator=(const CJsonDataManager&) = delete;

    // Replaces every device, location and group, and empties the matrix.
    // A document that does not parse leaves them empty; a value the JSON
    // library refuses stops the reading and keeps the devices read before it.
    // A list member of another kind than a list reads as empty, and half of a
    // surrogate pair as U+FFFD, each with a log line.
    void ParseDevices(const char* json);
    // Drops the scenes (and parameters), then reads the document; a value the
    // JSON library refuses stops the reading and keeps the scenes read before
    // it. Lists and rows of another kind, cells off the n x m grid and merged
    // windows not wholly on it (or of no size) are left out with a log line.
    void ParseScenes(const char* json);

    void ClearScenes();  // also empties the parameters
    void ClearDevices(); // also empties the matrix
    void ClearGroups();

    // Replaces the parameters with the lines of a "param info" reply body.
    void ParseParamInfo(const char* text);
    // Records that the receiver shows the transmitter, unless the receiver
    // already has one.
    void AddMatrixEntry(const char* txName, const char* rxName);
    // Empties the matrix before the pairs of a new "matrix information" reply.
    void ClearMatrix();

    // Each query replaces its out argument and returns the count, but
    // GetGroupList, which callers only ever use for its copy, returns 0.
    int GetTxList(std::vector<CPXDevice>& txList);
    int GetGroupList(CGather& groups);
    int GetLocationList(CGather& locations);
    // Every scene (null group) or the group's scenes, in document order. The
    // pointers stay owned by the store and valid until ClearScenes.
    int GetSceneList(std::vector<CPXSceneInfo*>& scenes, const char* groupName);
    int GetSceneGroups(SceneGroupMap& sceneGroups);
    // The receivers (of the group, or all for null) that no scene's receiver
    // cells name.
    int GetFreeRxList(const char* groupName, std::vector<CPXDeviceRX>& rxList);

    std::string GetAliasName(const char* trueName);
    // Copies the first receiver of that true name; false when there is none.
    bool FindRx(const char* trueName, CPXDeviceRX& rx);
    std::string GetParamValue(const char* key);
    std::string GetMatrixSource(const char* rxName);

protected:
    // Readers of the node's documents. The caller holds the locks of what
    // they fill; they catch every JSON exception themselves.
    void ReadDeviceList(const char* json);
    void ReadSceneList(const char* json);

    // Both add to the record's own sets directly and collect what the store's
    // sets are to get in newGroups/newLocations, so that an element that fails
    // halfway leaves nothing behind in the store.
    void ReadGroupsAndLocations(const Json::Value& element, CPXDevice& device,
                                CGather& newGroups, CGather& newLocations);
    void ReadSceneGroupsAndLocations(const Json::Value& element, CPXSceneInfo& scene,
                                     CGather& newGroups, CGather& newLocations);
    void ReadRxArray(const Json::Value& element, CPXSceneInfo& scene);
    void ReadTxListArray(const Json::Value& element, CPXSceneInfo& scene);
    void ReadWallConfigList(const Json::Value& element, CPXSceneInfo& scene);

private:
    void DeleteScenes();
    void MergeIntoStoreSets(const CGather& newGroups, const CGather& newLocations);

    // Guarded by m_csScene.
    std::vector<CPXSceneInfo*> m_vecScenes; // owning, document order
    SceneGroupMap m_mapSceneGroups;         // wall name -> layout names
    // Guarded by m_csParam: wall name -> layout it shows.
    std::map<std::string, std::string> m_mapParams;
    // Guarded by m_csMatrix: receiver true name -> transmitter it shows.
    std::map<std::string, std::string> m_mapMatrix;
    // Guarded by m_csDevice.
    std::map<std::string, CPXDevice> m_mapDevices; // first record per true name
    std::vector<CPXDevice> m_vecTx;
    std::vector<CPXDeviceRX> m_vecRx;
    CGather m_locations;
    CGather m_groups;

    CCriticalSection m_csScene;
    CCriticalSection m_csDevice;
    CCriticalSection m_csParam;
    CCriticalSection m_csMatrix;
};
