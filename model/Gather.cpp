#include "Gather.h"

void CGather::AddIfAbsent(const std::string& name, int value)
{
    m_mapItems.emplace(name, value);
}

bool CGather::Contains(const char* name) const
{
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
