#pragma once

#include <map>
#include <string>
#include <vector>

// A named set with one sequence number per name, ordered byte-wise by name.
// Plain value type: no lock of its own, the owner guards it.
class CGather
{
public:
    // Filed for an entry that gives no name; the largest int sorts it last.
    static constexpr const char* kOthersName = "Others";
    static constexpr int kOthersSequence = 2147483647;

    CGather() = default;
    CGather(const CGather&) = default;
    CGather& operator=(const CGather&) = default;
    virtual ~CGather() = default;

    // The first value given for a name wins, also against a smaller one.
    void AddIfAbsent(const std::string& name, int value);

    // A null name is never present.
    bool Contains(const char* name) const;
    bool Contains(const std::string& name) const;

    // Writes the name's number to value; false (value untouched) when absent.
    bool Lookup(const std::string& name, int& value) const;

    void RemoveAll() { m_mapItems.clear(); }
    bool IsEmpty() const { return m_mapItems.empty(); }
    size_t GetCount() const { return m_mapItems.size(); }

    const std::map<std::string, int>& GetItems() const { return m_mapItems; }

    // The names in ascending order of their numbers, names of one number in byte-wise order:
    // the order of the location list, the same at every start whatever order the node used.
    std::vector<std::string> GetNamesBySequence() const;

private:
    std::map<std::string, int> m_mapItems;
};
