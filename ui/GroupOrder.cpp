#include "ui/GroupOrder.h"
#include "model/JsonDataManager.h"
#include <algorithm>
#include <utility>

std::vector<std::string> GroupNamesInOrder() {
    CGather groups;
    CJsonDataManager::GetInstance()->GetGroupList(groups);
    // The gather is ordered by name, so a stable sort by number keeps names in order
    // among equal numbers.
    std::vector<std::pair<std::string, int>> items(groups.GetItems().begin(), groups.GetItems().end());
    std::stable_sort(items.begin(), items.end(),
                     [](const std::pair<std::string, int>& a, const std::pair<std::string, int>& b) { return a.second < b.second; });
    std::vector<std::string> names;
    names.reserve(items.size());
    for (const auto& item : items) names.push_back(item.first);
    return names;
}
