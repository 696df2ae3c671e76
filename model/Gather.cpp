/*
 * Keeps numbered names in a map ordered by name and works out the order by number afresh on each
 * request.
 */
#include "Gather.h"

#include <algorithm>

void CGather::AddIfAbsent(const std::string& name, int value)
{
    m_mapItems.emplace(name, value);
}

bool CGather::Contains(const char* name) const
{
    // The null test must come first, since count builds a std::string from the pointer.
    return name != nullptr && m_mapItems.count(name) != 0;
}

bool CGather::Contains(const std::string& name) const
{
    return m_mapItems.count(name) != 0;
}

bool CGather::Lookup(const std::string& name, int& value) const
{
    auto it = m_mapItems.find(name);
    if (it == m_mapItems.end())
        return false;
    value = it->second;
    return true;
}

std::vector<std::string> CGather::GetNamesBySequence() const
{
    // With the number first, pair comparison sorts by number, then name: b=2, a=2, c=1 gives c, a,
    // b.
    std::vector<std::pair<int, std::string>> items;
    for (const auto& item : m_mapItems)
        items.emplace_back(item.second, item.first);
    std::sort(items.begin(), items.end());
    std::vector<std::string> names;
    for (const auto& item : items)
        names.push_back(item.second);
    return names;
}
