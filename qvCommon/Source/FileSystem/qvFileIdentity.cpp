#include "FileSystem/qvFileIdentity.h"

#include "FileSystem/qvResolvedPath.h"

#include <string>
#include <sys/stat.h>

namespace {

std::string inodeKey(const struct stat& info) {
    return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// The deepest existing folder, then the rest of the path.
std::string missingKey(const std::string& path) {
    const qvResolvedPath resolved(path);
    struct stat info {};
    if (::stat(resolved.existing().c_str(), &info) != 0)
        return "path " + path;
    std::string key = inodeKey(info);
    for (const std::string& part : resolved.missing())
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
