/*
 * Works out, for a folder, its file system, where its mount point ends in the path, and a key that
 * ignores letter case below that point. It climbs to the root by recursion and builds each answer
 * from the folder above, caching every level in m_folders.
 */
#include "FileSystem/qvCaseBlindFolders.h"

#include "FileSystem/qvCaseFolding.h"
#include "FileSystem/qvLeftoverFiles.h"

#include <sys/stat.h>

namespace {

// Device and inode identify the mount point however its path is spelled, so letter case above it
// plays no part in the key.
qvCaseBlindFolders::Folder mountPoint(const std::string& folder, const struct stat& info) {
    return {info.st_dev, folder.size(), std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino)};
}

} // namespace

qvCaseBlindFolders::Folder qvCaseBlindFolders::below(const Folder& above, const std::string& folder) const {
    return {above.device, above.mountPointLength,
            above.looseKey + "/" + qvCaseFolding::loose(folder.substr(folder.rfind('/') + 1))};
}

const qvCaseBlindFolders::Folder& qvCaseBlindFolders::of(const std::string& folder) {
    const auto known = m_folders.find(folder);
    if (known != m_folders.end())
        return known->second;
    struct stat info {};
    const bool exists = ::stat(folder.c_str(), &info) == 0;
    Folder found;
    if (folder == "/" || folder.find('/') == std::string::npos) {
        found = mountPoint(folder, info);
    } else {
        const Folder& above = of(qvLeftoverFiles::folderOf(folder));
        // A change of device marks a mount point and starts a new key. With /Volumes/Card mounted
        // as device 5, inode 2, the folder /Volumes/Card/DCIM gets length 13 and key "5:2/dcim".
        found = !exists || above.device == info.st_dev ? below(above, folder) : mountPoint(folder, info);
    }
    // References into an unordered_map survive later insertions, so callers may keep the result
    // while other folders are added.
    return m_folders.emplace(folder, std::move(found)).first->second;
}
