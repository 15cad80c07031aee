/*
 * Reads, writes and lists files and folders for test checks. The two recursive walks hand regular
 * files to the same reader, so a file that can't be read ends them with its exception instead of
 * leaving a gap in the map. Nothing is shared between calls.
 */
#include "support/FileContent.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace dmtest {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    // On Linux a stream can open a folder too and would then yield an empty text, hence the second
    // test.
    if (!in.is_open() || !std::filesystem::is_regular_file(path, error)) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\n\nb\n" gives "a", "" and "b"; an empty text gives no lines.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Flushing here brings out a failed open or write; the destructor would swallow it.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator's order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> folderFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // A link to a folder counts as a folder, and the walk doesn't enter it.
        if (!entry.is_directory())
            files[std::filesystem::relative(entry.path(), folder).string()] = readFile(entry.path().string());
    }
    return files;
}

std::map<std::string, std::string> folderTree(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Lexically: fs::relative would resolve a link and name its target instead.
        const std::string name = entry.path().lexically_relative(folder).string();
        // Links come first because the other two tests follow them.
        if (entry.is_symlink())
            tree[name] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
        else if (entry.is_directory())
            tree[name] = "<folder>";
        else if (entry.is_regular_file())
            tree[name] = readFile(entry.path().string());
        else
            tree[name] = "<other>";
    }
    return tree;
}

} // namespace dmtest
