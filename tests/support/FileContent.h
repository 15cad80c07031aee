#pragma once

#include <string>

namespace dmtest {

// The whole content of a file, or "" when it cannot be read.
std::string readFile(const std::string& path);
// Replaces the file's content; throws when it cannot be written.
void writeFile(const std::string& path, const std::string& content);

} // namespace dmtest
