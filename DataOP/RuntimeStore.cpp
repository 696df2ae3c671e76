/*
 * Keeps devices, sensors, scene flags and scene names in memory behind one shared instance.
 * Lookups scan the records in the order they were added and return pointers into the store, which
 * stay valid while further records are added but not past Reset. Sensor names go through
 * BXSensorNameKey both when stored by SetDevName and when searched, so an overlong name still
 * finds its shortened record.
 */
#include "DataOP/RuntimeStore.h"
#include <cstring>
#include <cwchar>

namespace {
bool HasAltIds(int32_t type) { return type == 0x1005 || type == 0x5001 || type == 0x8004; }
}  // namespace

std::wstring BXSensorNameKey(const std::wstring& name) {
    size_t n = name.size();
    // One place stays free for the closing NUL.
    const size_t max = BXSensorRecord::kNameChars - 1;
    if (n > max) {
        n = max;
        // A high surrogate whose partner would be cut off goes too.
        if (name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF) --n;
    }
    std::wstring key = name.substr(0, n);
    // The field is a C string: whatever follows an embedded NUL is not part of it.
    size_t nul = key.find(L'\0');
    if (nul != std::wstring::npos) key.resize(nul);
    return key;
}

void BXSensorRecord::SetDevName(const std::wstring& name) {
    std::wstring key = BXSensorNameKey(name);
    // Clears the whole field first, so the copied key is always terminated and no rest of a longer
    // old name remains.
    wmemset(DevName, 0, kNameChars);
    wmemcpy(DevName, key.data(), key.size());
}

CRuntimeStore* CRuntimeStore::GetInstance() {
    // Created on first use and held by pointer, so no destructor runs for it at program exit.
    static CRuntimeStore* s_instance = new CRuntimeStore();
    return s_instance;
}

CRuntimeStore::CRuntimeStore() { Reset(); }

// The first match wins, even through an alternative id: a 0x1005 record with altId1 7 hides a
// later one of the same name with devId 7.
const BXDeviceRecord* CRuntimeStore::FindDevice(const std::wstring& name, int32_t id) const {
    for (const auto& d : m_devices) {
        if (d->devName != name) continue;
        if (d->devId == id) return d.get();
        if (HasAltIds(d->devType) && (d->altId1 == id || d->altId2 == id)) return d.get();
    }
    return nullptr;
}

void CRuntimeStore::AddDevice(const BXDeviceRecord& record) {
    m_devices.push_back(std::make_unique<BXDeviceRecord>(record));
}

bool CRuntimeStore::IsSceneInProject(uint32_t number) const {
    return number > 0 && number < 256 && m_sceneTable[number] != 0;
}

void CRuntimeStore::MarkSceneInProject(uint32_t number) {
    if (number > 0 && number < 256) m_sceneTable[number] = 1;
}

// Empty text removes the entry, so GetSceneName then returns false and leaves its output
// untouched.
void CRuntimeStore::SetSceneName(const std::wstring& text, uint32_t number) {
    if (text.empty())
        m_sceneNames.erase(number);
    else
        m_sceneNames[number] = text;
}

bool CRuntimeStore::GetSceneName(uint32_t number, std::wstring* out) const {
    auto it = m_sceneNames.find(number);
    if (it == m_sceneNames.end()) return false;
    *out = it->second;
    return true;
}

const BXSensorRecord* CRuntimeStore::FindSensor(const std::wstring& name, int32_t devId, int32_t alarmType) const {
    const std::wstring key = BXSensorNameKey(name);
    const BXSensorRecord* found = nullptr;
    for (const auto& s : m_sensors)
        if (key == s->DevName && s->DevId == devId && s->AlarmType == alarmType) found = s.get();
    return found;
}

void CRuntimeStore::UpsertSensor(const BXSensorRecord& record) {
    for (auto& s : m_sensors) {
        if (wcscmp(s->DevName, record.DevName) == 0 && s->DevId == record.DevId && s->AlarmType == record.AlarmType) {
            *s = record;
            return;
        }
    }
    m_sensors.push_back(std::make_unique<BXSensorRecord>(record));
}

void CRuntimeStore::Reset() {
    memset(m_sceneTable, 0, sizeof(m_sceneTable));
    m_devices.clear();
    m_sceneNames.clear();
    m_sensors.clear();
}
