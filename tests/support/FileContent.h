#pragma once

#include <string>

namespace dmtest {

// The whole content of a file; throws, naming the path, when it is missing or cannot be read, so the
// test fails there rather than on an empty text.
std::string readFile(const std::string& path);
// Replaces the file's content; throws, naming the path, when it cannot be written.
void writeFile(const std::string& path, const std::string& content);

} // namespace dmtest
