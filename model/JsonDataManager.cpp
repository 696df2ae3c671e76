#include "JsonDataManager.h"

#include <cstring>
#include <memory>
#include <set>

#include <json/json.h>

#include "KeyValueLines.h"
#include "app/LogFile.h"

namespace
{

const char* const kDeviceDocument = "Device description";
const char* const kSceneDocument = "Scene description";

bool ReadHex4(const char* p, const char* end, unsigned& value)
{
    if (end - p < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
    {
        const char ch = p[i];
        unsigned digit;
        if (ch >= '0' && ch <= '9')
            digit = static_cast<unsigned>(ch - '0');
        else if (ch >= 'a' && ch <= 'f')
            digit = static_cast<unsigned>(ch - 'a' + 10);
        else if (ch >= 'A' && ch <= 'F')
            digit = static_cast<unsigned>(ch - 'A' + 10);
        else
            return false;
        value = value * 16 + digit;
    }
    return true;
}

// Offsets of the \u escapes inside strings that name half of a surrogate pair
// without its other half. The parser refuses a lone high half, which would cost the
// whole document, and turns a lone low half into bytes that are no UTF-8.
std::vector<size_t> FindLoneSurrogates(const char* text, size_t length)
{
    std::vector<size_t> lone;
    const char* const end = text + length;
    bool inString = false;
    for (const char* p = text; p < end; ++p)
    {
        if (!inString)
        {
            inString = *p == '"';
            continue;
        }
        if (*p == '"')
        {
            inString = false;
            continue;
        }
        if (*p != '\\' || p + 1 >= end)
            continue;
        unsigned unit = 0;
        if (p[1] != 'u' || !ReadHex4(p + 2, end, unit))
        {
            ++p; // the escaped character, whatever it is
            continue;
        }
        unsigned next = 0;
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool pairs = high && end - p >= 12 && p[6] == '\\' && p[7] == 'u' && ReadHex4(p + 8, end, next) &&
                           next >= 0xDC00 && next <= 0xDFFF;
        if (pairs)
            p += 11;
        else
        {
            if (high || (unit >= 0xDC00 && unit <= 0xDFFF))
                lone.push_back(static_cast<size_t>(p - text));
            p += 5;
        }
    }
    return lone;
}

// The node sends one JSON document per reply; anything that does not parse
// reads as no document at all. Half a surrogate pair reads as U+FFFD, so one
// odd name costs only its own characters.
bool ParseDocument(const char* json, const char* documentName, Json::Value& root)
{
    if (json == nullptr)
        return false;
    const size_t length = std::strlen(json);
    const char* begin = json;
    std::string mended;
    const std::vector<size_t> lone = FindLoneSurrogates(json, length);
    if (!lone.empty())
    {
        mended.assign(json, length);
        for (size_t at : lone)
            mended.replace(at, 6, "\\ufffd");
        begin = mended.data();
        CLogFile::GetInstance()->Write("%s: %u lone surrogate escape(s) read as U+FFFD", documentName,
                                       static_cast<unsigned>(lone.size()));
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(begin, begin + length, &root, &errors);
}

// Null, {} and [] all count as "nothing here", for an element and for a
// member alike. Asking a value that is neither null nor an object for a
// member throws, which is how elements of the wrong kind end a reading.
const Json::Value* MemberOf(const Json::Value& element, const char* key)
{
    if (element.empty())
        return nullptr;
    const Json::Value& member = element[key];
    return member.empty() ? nullptr : &member;
}

// Numbers and booleans give their text form; arrays and objects throw.
std::string TextOf(const Json::Value& element, const char* key)
{
    const Json::Value* member = MemberOf(element, key);
    return member != nullptr ? member->asString() : std::string();
}

// Booleans give 0 or 1 and reals are truncated; text, and numbers out of
// the int range, throw.
int NumberOf(const Json::Value& element, const char* key, int defaultValue)
{
    const Json::Value* member = MemberOf(element, key);
    return member != nullptr ? member->asInt() : defaultValue;
}

bool BoolOf(const Json::Value& element, const char* key)
{
    const Json::Value* member = MemberOf(element, key);
    return member != nullptr && member->asBool();
}

// A list member ("group", "rxArray", ...): null when missing or empty. A
// member of another kind than an array holds no items: one odd list must not
// cost the elements around it, so it is logged and read as empty.
const Json::Value* ListOf(const Json::Value& element, const char* key, const char* document,
                          const std::string& owner)
{
    const Json::Value* member = MemberOf(element, key);
    if (member != nullptr && !member->isArray())
    {
        CLogFile::GetInstance()->Write("%s: \"%s\" of %s is not a list; read as empty", document, key,
                                       owner.c_str());
        return nullptr;
    }
    return member;
}

// A row of "rxArray" or "txListArray": null and empty rows are skipped; a row
// that is no array holds no cells and is skipped with a log line.
bool IsSkippedRow(const Json::Value& row, Json::ArrayIndex index, const char* key, const CPXSceneInfo& scene)
{
    if (row.empty())
        return true;
    if (!row.isArray())
    {
        CLogFile::GetInstance()->Write("%s: row %u of \"%s\" of %s is not a list; read as empty", kSceneDocument,
                                       static_cast<unsigned>(index), key, scene.m_strName.c_str());
        return true;
    }
    return false;
}

// Cells beyond the scene's n x m grid name no cell of the wall: they are left
// out (with one line per list), never laid onto a cell inside it.
void LogCellsOutsideGrid(int count, const char* key, const CPXSceneInfo& scene)
{
    if (count == 0)
        return;
    CLogFile::GetInstance()->Write("%s: %d cell(s) of \"%s\" of %s lie outside its %d x %d grid; left out",
                                   kSceneDocument, count, key, scene.m_strName.c_str(), scene.m_nRows, scene.m_nCols);
}

// The root is read when it is an array (its elements) or an object (its
// members' values); any other root has no elements.
bool HasElements(const Json::Value& root)
{
    return root.isArray() || root.isObject();
}

void ReadEntries(const Json::Value& element, const char* key, int defaultSequence, const char* document,
                 const std::string& owner, CGather& own, CGather& store)
{
    const Json::Value* list = ListOf(element, key, document, owner);
    if (list == nullptr)
        return;
    for (const Json::Value& entry : *list)
    {
        const std::string name = TextOf(entry, "name");
        if (name.empty())
        {
            own.AddIfAbsent(CGather::kOthersName, CGather::kOthersSequence);
            continue;
        }
        const int sequence = NumberOf(entry, "sequence", defaultSequence);
        own.AddIfAbsent(name, sequence);
        store.AddIfAbsent(name, sequence);
    }
}

bool GridFits(int rows, int cols)
{
    return rows >= 1 && rows <= CPXSceneInfo::kMaxGridSide && cols >= 1 &&
           cols <= CPXSceneInfo::kMaxGridSide;
}

// Both cell readers name a device by "devName", falling back to "trueName".
std::string CellDeviceName(const Json::Value& cell)
{
    std::string name = TextOf(cell, "devName");
    if (name.empty())
        name = TextOf(cell, "trueName");
    return name;
}

const char* const kTransmitterType = "Transmitter";

} // namespace

CJsonDataManager* CJsonDataManager::GetInstance()
{
    // Deliberately never freed: views may hold scene pointers until exit.
    static CJsonDataManager* const instance = new CJsonDataManager();
    return instance;
}

CJsonDataManager::CJsonDataManager() = default;

CJsonDataManager::~CJsonDataManager()
{
    DeleteScenes();
}

void CJsonDataManager::DeleteScenes()
{
    for (CPXSceneInfo* scene : m_vecScenes)
        delete scene;
    m_vecScenes.clear();
}

void CJsonDataManager::MergeIntoStoreSets(const CGather& newGroups, const CGather& newLocations)
{
    for (const auto& item : newGroups.GetItems())
        m_groups.AddIfAbsent(item.first, item.second);
    for (const auto& item : newLocations.GetItems())
        m_locations.AddIfAbsent(item.first, item.second);
}

void CJsonDataManager::ParseDevices(const char* json)
{
    CScopedLock deviceLock(m_csDevice);
    m_vecTx.clear();
    m_vecRx.clear();
    m_mapDevices.clear();
    m_locations.RemoveAll();
    m_groups.RemoveAll();
    {
        CScopedLock matrixLock(m_csMatrix);
        m_mapMatrix.clear();
    }
    ReadDeviceList(json);
}

void CJsonDataManager::ParseScenes(const char* json)
{
    ClearScenes();
    CScopedLock sceneLock(m_csScene);
    // The reader adds the scenes' groups and locations to the store's sets.
    CScopedLock deviceLock(m_csDevice);
    ReadSceneList(json);
}

void CJsonDataManager::ClearScenes()
{
    CScopedLock sceneLock(m_csScene);
    DeleteScenes();
    m_mapSceneGroups.clear();
    CScopedLock paramLock(m_csParam);
    m_mapParams.clear();
}

void CJsonDataManager::ClearDevices()
{
    CScopedLock deviceLock(m_csDevice);
    m_vecTx.clear();
    m_vecRx.clear();
    m_mapDevices.clear();
    CScopedLock matrixLock(m_csMatrix);
    m_mapMatrix.clear();
}

void CJsonDataManager::ClearGroups()
{
    CScopedLock deviceLock(m_csDevice);
    m_locations.RemoveAll();
    m_groups.RemoveAll();
}

void CJsonDataManager::ParseParamInfo(const char* text)
{
    CScopedLock paramLock(m_csParam);
    m_mapParams.clear();
    ParseKeyValueLines(text, m_mapParams);
}

void CJsonDataManager::AddMatrixEntry(const char* txName, const char* rxName)
{
    if (txName == nullptr || rxName == nullptr)
        return;
    CScopedLock matrixLock(m_csMatrix);
    m_mapMatrix.emplace(rxName, txName);
}

void CJsonDataManager::ClearMatrix()
{
    CScopedLock matrixLock(m_csMatrix);
    m_mapMatrix.clear();
}

int CJsonDataManager::GetTxList(std::vector<CPXDevice>& txList)
{
    CScopedLock deviceLock(m_csDevice);
    txList = m_vecTx;
    return static_cast<int>(txList.size());
}

int CJsonDataManager::GetGroupList(CGather& groups)
{
    CScopedLock deviceLock(m_csDevice);
    groups = m_groups;
    return 0;
}

int CJsonDataManager::GetLocationList(CGather& locations)
{
    CScopedLock deviceLock(m_csDevice);
    locations = m_locations;
    return static_cast<int>(locations.GetCount());
}

int CJsonDataManager::GetSceneList(std::vector<CPXSceneInfo*>& scenes, const char* groupName)
{
    CScopedLock sceneLock(m_csScene);
    scenes.clear();
    for (CPXSceneInfo* scene : m_vecScenes)
    {
        if (groupName == nullptr || scene->m_groups.Contains(groupName))
            scenes.push_back(scene);
    }
    return static_cast<int>(scenes.size());
}

int CJsonDataManager::GetSceneGroups(SceneGroupMap& sceneGroups)
{
    CScopedLock sceneLock(m_csScene);
    sceneGroups = m_mapSceneGroups;
    return static_cast<int>(sceneGroups.size());
}

int CJsonDataManager::GetFreeRxList(const char* groupName, std::vector<CPXDeviceRX>& rxList)
{
    CScopedLock sceneLock(m_csScene);
    CScopedLock deviceLock(m_csDevice);
    rxList.clear();

    // A receiver in a cell of any scene is taken, whatever group the scene
    // belongs to.
    std::set<std::string> used;
    for (const CPXSceneInfo* scene : m_vecScenes)
    {
        for (const auto& cell : scene->m_mapRxCells)
            used.insert(cell.second);
    }

    for (const CPXDeviceRX& rx : m_vecRx)
    {
        if (groupName != nullptr && !rx.m_groups.Contains(groupName))
            continue;
        if (used.count(rx.m_strName) == 0)
            rxList.push_back(rx);
    }
    return static_cast<int>(rxList.size());
}

std::string CJsonDataManager::GetAliasName(const char* trueName)
{
    if (trueName == nullptr)
        return std::string();
    CScopedLock deviceLock(m_csDevice);
    auto it = m_mapDevices.find(trueName);
    return it != m_mapDevices.end() ? it->second.m_strAliasName : std::string();
}

bool CJsonDataManager::FindRx(const char* trueName, CPXDeviceRX& rx)
{
    if (trueName == nullptr)
        return false;
    CScopedLock deviceLock(m_csDevice);
    for (const CPXDeviceRX& candidate : m_vecRx)
    {
        if (candidate.m_strName == trueName)
        {
            rx = candidate;
            return true;
        }
    }
    return false;
}

std::string CJsonDataManager::GetParamValue(const char* key)
{
    if (key == nullptr)
        return std::string();
    CScopedLock paramLock(m_csParam);
    auto it = m_mapParams.find(key);
    return it != m_mapParams.end() ? it->second : std::string();
}

std::string CJsonDataManager::GetMatrixSource(const char* rxName)
{
    if (rxName == nullptr)
        return std::string();
    CScopedLock matrixLock(m_csMatrix);
    auto it = m_mapMatrix.find(rxName);
    return it != m_mapMatrix.end() ? it->second : std::string();
}

void CJsonDataManager::ReadDeviceList(const char* json)
{
    m_vecTx.clear();
    m_vecRx.clear();
    try
    {
        Json::Value root;
        if (!ParseDocument(json, kDeviceDocument, root) || !HasElements(root))
            return;
        for (const Json::Value& element : root)
        {
            const std::string deviceType = TextOf(element, "deviceType");
            if (deviceType.empty())
                continue;
            const bool isTx = deviceType == kTransmitterType;

            // Filled as a receiver; a transmitter is the same record without
            // its tx name.
            CPXDeviceRX record;
            record.m_strName = TextOf(element, "trueName");
            record.m_strIp = TextOf(element, "ip");
            record.m_nOnline = BoolOf(element, "online") ? 1 : 0;
            record.m_strAliasName = TextOf(element, "aliasName");
            record.m_nSequence = NumberOf(element, "sequence", 0);
            record.m_nType = isTx ? CPXDisplayDev::TYPE_TX : CPXDisplayDev::TYPE_RX;
            if (record.m_strAliasName.empty())
                record.m_strAliasName = record.m_strName;
            if (!isTx)
                record.m_strTxName = TextOf(element, "txName");

            CGather newGroups;
            CGather newLocations;
            ReadGroupsAndLocations(element, record, newGroups, newLocations);

            // The element is complete: nothing below reads JSON any more.
            if (isTx)
                m_vecTx.push_back(static_cast<const CPXDevice&>(record));
            else
                m_vecRx.push_back(record);
            m_mapDevices.emplace(record.m_strName, static_cast<const CPXDevice&>(record));
            MergeIntoStoreSets(newGroups, newLocations);
        }
    }
    catch (const Json::Exception&)
    {
        // A value of the wrong kind ends the document; what was read before
        // it stays, as with scenes.
    }
}

void CJsonDataManager::ReadGroupsAndLocations(const Json::Value& element, CPXDevice& device,
                                              CGather& newGroups, CGather& newLocations)
{
    if (element.empty())
        return;
    ReadEntries(element, "group", 0, kDeviceDocument, device.m_strName, device.m_groups, newGroups);
    ReadEntries(element, "location", 0, kDeviceDocument, device.m_strName, device.m_locations, newLocations);
}

void CJsonDataManager::ReadSceneGroupsAndLocations(const Json::Value& element,
                                                   CPXSceneInfo& scene, CGather& newGroups,
                                                   CGather& newLocations)
{
    if (element.empty())
        return;
    ReadEntries(element, "group", 0, kSceneDocument, scene.m_strName, scene.m_groups, newGroups);
    // A scene's location without a number sorts after every numbered one.
    ReadEntries(element, "location", CGather::kOthersSequence, kSceneDocument, scene.m_strName,
                scene.m_locations, newLocations);
}

void CJsonDataManager::ReadSceneList(const char* json)
{
    DeleteScenes();
    try
    {
        Json::Value root;
        if (!ParseDocument(json, kSceneDocument, root) || !HasElements(root))
            return;
        for (const Json::Value& element : root)
        {
            const std::string name = TextOf(element, "name");
            if (name.empty())
                continue;
            const size_t hyphen = name.find('-');
            if (hyphen == std::string::npos || hyphen == 0)
                continue;
            // Filed before the grid check: a dropped scene still names its
            // layout under its wall.
            m_mapSceneGroups[name.substr(0, hyphen)].push_back(name.substr(hyphen + 1));

            std::unique_ptr<CPXSceneInfo> scene(new CPXSceneInfo());
            scene->m_strName = name;
            scene->m_nRows = NumberOf(element, "n", 0);
            scene->m_nCols = NumberOf(element, "m", 0);
            scene->m_nSequence = NumberOf(element, "sequence", 0);
            scene->m_nType = CPXDisplayDev::TYPE_SCENE;
            scene->m_nLayoutSeq = NumberOf(element, "layoutseq", 0);
            // Cell keys address at most 10 x 10 cells; a larger grid would
            // also make the wall views draw thousands of cells.
            if (!GridFits(scene->m_nRows, scene->m_nCols))
                continue;

            ReadRxArray(element, *scene);
            ReadTxListArray(element, *scene);
            ReadWallConfigList(element, *scene);
            CGather newGroups;
            CGather newLocations;
            ReadSceneGroupsAndLocations(element, *scene, newGroups, newLocations);

            m_vecScenes.push_back(scene.get());
            scene.release();
            MergeIntoStoreSets(newGroups, newLocations);
        }
    }
    catch (const Json::Exception&)
    {
        // The scene being read is destroyed with its unique_ptr; the ones
        // before it stay. Nothing is reported.
    }
}

void CJsonDataManager::ReadRxArray(const Json::Value& element, CPXSceneInfo& scene)
{
    scene.m_mapRxCells.clear();
    scene.m_mapRxSources.clear();
    const Json::Value* rows = ListOf(element, "rxArray", kSceneDocument, scene.m_strName);
    if (rows == nullptr)
        return;
    int outside = 0;
    for (Json::ArrayIndex r = 0; r < rows->size(); ++r)
    {
        const Json::Value& row = (*rows)[r];
        if (IsSkippedRow(row, r, "rxArray", scene))
            continue;
        for (Json::ArrayIndex c = 0; c < row.size(); ++c)
        {
            const Json::Value& cell = row[c];
            if (cell.empty())
                continue;
            if (!scene.HoldsCell(r, c))
            {
                ++outside;
                continue;
            }
            const std::string key = CPXSceneInfo::MakeCellKey(static_cast<int>(r), static_cast<int>(c));
            scene.m_mapRxCells[key] = CellDeviceName(cell);
            scene.m_mapRxSources[key] = TextOf(cell, "txName");
        }
    }
    LogCellsOutsideGrid(outside, "rxArray", scene);
}

void CJsonDataManager::ReadTxListArray(const Json::Value& element, CPXSceneInfo& scene)
{
    scene.m_mapTxCells.clear();
    const Json::Value* rows = ListOf(element, "txListArray", kSceneDocument, scene.m_strName);
    if (rows == nullptr)
        return;
    int outside = 0;
    for (Json::ArrayIndex r = 0; r < rows->size(); ++r)
    {
        const Json::Value& row = (*rows)[r];
        if (IsSkippedRow(row, r, "txListArray", scene))
            continue;
        for (Json::ArrayIndex c = 0; c < row.size(); ++c)
        {
            const Json::Value& cell = row[c];
            if (cell.empty())
                continue;
            const Json::Value* devices = ListOf(cell, "devices", kSceneDocument, scene.m_strName);
            if (devices == nullptr)
                continue;
            if (!scene.HoldsCell(r, c))
            {
                ++outside;
                continue;
            }
            const std::string key = CPXSceneInfo::MakeCellKey(static_cast<int>(r), static_cast<int>(c));
            for (const Json::Value& device : *devices)
            {
                if (device.empty())
                    continue;
                // The first device of a cell wins.
                scene.m_mapTxCells.emplace(key, CellDeviceName(device));
            }
        }
    }
    LogCellsOutsideGrid(outside, "txListArray", scene);
}

void CJsonDataManager::ReadWallConfigList(const Json::Value& element, CPXSceneInfo& scene)
{
    scene.m_vecWallConfig.clear();
    const Json::Value* list = ListOf(element, "vwConfigList", kSceneDocument, scene.m_strName);
    if (list == nullptr)
        return;
    for (const Json::Value& entry : *list)
    {
        VideoWallConfig config;
        config.name = TextOf(entry, "name");
        if (config.name.empty())
            continue;
        config.row_count = NumberOf(entry, "row_count", 0);
        config.col_count = NumberOf(entry, "col_count", 0);
        config.pos_row = NumberOf(entry, "pos_row", 0);
        config.pos_col = NumberOf(entry, "pos_col", 0);
        // The views draw and hit-test a window from these four numbers: one that
        // is not wholly on the grid, or covers no cell, would be drawn off the
        // wall and overflow their arithmetic.
        if (!scene.HoldsWindow(config))
        {
            CLogFile::GetInstance()->Write(
                "%s: window \"%s\" of %s (row %d, column %d, %d x %d) is not inside its %d x %d grid; left out",
                kSceneDocument, config.name.c_str(), scene.m_strName.c_str(), config.pos_row, config.pos_col,
                config.row_count, config.col_count, scene.m_nRows, scene.m_nCols);
            continue;
        }
        scene.m_vecWallConfig.push_back(config);
    }
}
