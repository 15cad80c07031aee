#include "FileSystem/qvFileIdentity.h"

#include "FileSystem/qvFileSystem.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The components of an absolute path with "." and ".." applied on the text.
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts, size_t count) {
    std::string path;
    for (size_t i = 0; i < count; ++i)
        path += "/" + parts[i];
    return path.empty() ? "/" : path;
}

// The deepest existing folder resolved through its links, then the rest of the path as written: a file
// still to be created under a linked folder gets the same text as under the folder itself.
std::string normalisedPath(const std::string& path) {
    const std::vector<std::string> parts = components(qvFileSystem::getAbsolutePath(path).Str());
    for (size_t kept = parts.size(); kept > 0; --kept) {
        char resolved[PATH_MAX];
        if (::realpath(joined(parts, kept).c_str(), resolved) == nullptr)
            continue;
        std::string text = resolved == std::string("/") ? "" : resolved;
        for (size_t i = kept; i < parts.size(); ++i)
            text += "/" + parts[i];
        return text.empty() ? "/" : text;
    }
    return joined(parts, parts.size());
}

} // namespace

qvFileIdentity::qvFileIdentity(const qvUtf8String& path) {
    if (path.Str().empty())
        return;
    struct stat info {};
    m_key = ::stat(path.c_str(), &info) == 0
                ? "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino)
                : "path " + normalisedPath(path.Str());
}
