#pragma once

#include <map>
#include <string>
#include <vector>

namespace dmtest {

// The whole content of a file; throws, naming the path, when it is missing or cannot be read, so the
// test fails there rather than on an empty text.
std::string readFile(const std::string& path);
// Whether `path` names an existing file or folder, links followed.
bool exists(const std::string& path);
// The lines of `text`, without their line ends.
std::vector<std::string> linesOf(const std::string& text);
// Every file below a folder by its path relative to it, with its content.
std::map<std::string, std::string> folderFiles(const std::string& folder);
// The names in a folder, sorted.
std::vector<std::string> folderEntries(const std::string& folder);
// Every entry under a folder, by its path relative to the folder, links not followed: a file's content,
// "<folder>" for a folder, "<link to TARGET>" for a link, "<other>" for anything else (a FIFO, a socket).
std::map<std::string, std::string> folderTree(const std::string& folder);
// Replaces the file's content; throws, naming the path, when it cannot be written.
void writeFile(const std::string& path, const std::string& content);

} // namespace dmtest
