#include "FileSystem/qvFileIdentity.h"

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::string inodeKey(const struct stat& info) {
    return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The first count components as written, for the kernel to resolve: "lnk/.." is the folder above the
// link's target, not the folder holding the link.
std::string folderText(bool absolute, const std::vector<std::string>& parts, size_t count) {
    std::string text = absolute ? "/" : "";
    for (size_t i = 0; i < count; ++i)
        text += (i == 0 ? "" : "/") + parts[i];
    return text.empty() ? "." : text;
}

// The deepest existing folder, then the rest of the path. Folders still missing are made as plain
// folders, so "." and ".." below the existing one apply to the text; a ".." above it is the kernel's.
std::string missingKey(const std::string& path) {
    const bool absolute = path.front() == '/';
    const std::vector<std::string> parts = components(path);
    size_t existing = parts.empty() ? 0 : parts.size() - 1;
    struct stat info {};
    while (existing > 0 && ::stat(folderText(absolute, parts, existing).c_str(), &info) != 0)
        --existing;
    std::string folder = folderText(absolute, parts, existing);
    std::vector<std::string> rest;
    for (size_t i = existing; i < parts.size(); ++i) {
        if (parts[i] == "..") {
            if (rest.empty())
                folder += "/..";
            else
                rest.pop_back();
        } else if (parts[i] != ".") {
            rest.push_back(parts[i]);
        }
    }
    if (::stat(folder.c_str(), &info) != 0)
        return "path " + path;
    std::string key = inodeKey(info);
    for (const std::string& part : rest)
        key += "/" + part;
    return key;
}

} // namespace

qvFileIdentity::qvFileIdentity(const qvUtf8String& path, LastLink last) {
    if (path.Str().empty())
        return;
    struct stat info {};
    const int found = last == LastLink::Follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    m_key = found == 0 ? inodeKey(info) : missingKey(path.Str());
}
