#pragma once
// The installation's groups in the order the settings pages list them: by sequence
// number, and by name where numbers are equal. Any thread (the store locks itself).
#include <string>
#include <vector>

std::vector<std::string> GroupNamesInOrder();
