#pragma once
// CRuntimeStore: what the binary protocol tells about the installation at run time: device
// records, the scene table with the scene names, and sensor records. One process-wide
// instance, never freed. It has no lock: the binary client's receive thread is its only
// writer after creation, and the wall view only reads the device list.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct BXDeviceRecord {
    uint32_t handle = 0;          // passed on by the device parameter reply
    std::wstring receiverText;    // receiver name shown by the overlay list
    std::wstring devName;         // lookup key, compared exactly
    int32_t devId = 0;
    int32_t devType = 0;
    int32_t altId1 = 0;
    int32_t altId2 = 0;
    std::wstring ownedText;
};

struct BXSensorRecord {
    static const size_t kNameChars = 64;   // terminator included
    wchar_t DevName[kNameChars] = {};
    int32_t DevId = 0;
    int32_t DevType = 0;
    int32_t AlarmType = 0;
    int32_t IsAlarm = 0;
    int32_t IsAction = 0;
    int32_t AlarmCondition = 0;
    std::wstring ActionOP;

    // Stores at most 63 characters and the terminator; a longer name is cut, never
    // written past the field, and never split inside a surrogate pair.
    void SetDevName(const std::wstring& name);
};

// The form a device name takes inside a sensor record, so lookups compare like with like.
std::wstring BXSensorNameKey(const std::wstring& name);

class CRuntimeStore {
public:
    static CRuntimeStore* GetInstance();

    // Devices of type 0x1005, 0x5001 and 0x8004 answer to their alternative ids as well.
    const BXDeviceRecord* FindDevice(const std::wstring& name, int32_t id) const;
    // Nothing in the client adds device records yet; the wall view and tests use this.
    void AddDevice(const BXDeviceRecord& record);
    size_t DeviceCount() const { return m_devices.size(); }

    // Scene numbers 1-255 with a non-zero table entry belong to the project.
    bool IsSceneInProject(uint32_t number) const;
    // Nothing in the client marks scenes yet; tests use this to stand in for a project.
    void MarkSceneInProject(uint32_t number);
    // A non-empty text replaces the number's name; an empty one removes it.
    void SetSceneName(const std::wstring& text, uint32_t number);
    bool GetSceneName(uint32_t number, std::wstring* out) const;
    const std::map<uint32_t, std::wstring>& SceneNames() const { return m_sceneNames; }

    // The last record with that name, id and alarm type, or null.
    const BXSensorRecord* FindSensor(const std::wstring& name, int32_t devId, int32_t alarmType) const;
    // Keeps one record per (name, id, alarm type): overwrites the first match or appends.
    void UpsertSensor(const BXSensorRecord& record);
    size_t SensorCount() const { return m_sensors.size(); }
    const BXSensorRecord& SensorAt(size_t i) const { return *m_sensors.at(i); }

    void Reset();

private:
    CRuntimeStore();

    uint32_t m_sceneTable[256];
    std::vector<std::unique_ptr<BXDeviceRecord>> m_devices;
    std::map<uint32_t, std::wstring> m_sceneNames;
    std::vector<std::unique_ptr<BXSensorRecord>> m_sensors;
};
