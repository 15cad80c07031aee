/*
 * Tells whether a folder path still leads where it did at construction, comparing device and inode
 * first and resolving the path only when they differ.
 */
#include "Copy/CheckedFolder.h"

#include "FileSystem/qvResolvedPath.h"

#include <sys/stat.h>

CheckedFolder::CheckedFolder(std::string folder, std::string leadsTo)
    : m_folder(std::move(folder)), m_leadsTo(std::move(leadsTo)), m_found(numbers()) {}

std::optional<std::pair<dev_t, ino_t>> CheckedFolder::numbers() const {
    struct stat info {};
    if (::stat(m_folder.c_str(), &info) != 0)
        return std::nullopt;
    return std::make_pair(info.st_dev, info.st_ino);
}

bool CheckedFolder::leadsWhereChecked() {
    const std::optional<std::pair<dev_t, ino_t>> now = numbers();
    // Two empty values compare equal, so a missing folder must go on to the path check.
    if (now && now == m_found)
        return true;
    if (qvResolvedPath(m_folder).text() != m_leadsTo)
        return false;
    m_found = now;
    return true;
}
