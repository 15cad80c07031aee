#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dmtest {

// A JSON pointer and the JSON text of its new value; "" removes the member.
using JsonEdit = std::pair<std::string, std::string>;

// The JSON file at basePath with the edits applied in order, pretty-printed; throws on a bad value.
std::string editedJsonFile(const std::string& basePath, const std::vector<JsonEdit>& edits);

} // namespace dmtest
