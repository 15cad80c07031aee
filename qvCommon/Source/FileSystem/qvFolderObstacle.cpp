#include "FileSystem/qvFolderObstacle.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

std::string qvFolderObstacle::of(const qvUtf8String& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return std::strerror(ENOTDIR);
    // A read-only file system refuses even the superuser.
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return std::strerror(errno);
    struct statvfs space {};
    if (statvfs(folder.c_str(), &space) != 0)
        return std::string();
    // The superuser may still write into the blocks kept for it; a file system that tells no size at all
    // (some network and user-space ones) is not taken for full.
    const fsblkcnt_t free = geteuid() == 0 ? space.f_bfree : space.f_bavail;
    return space.f_blocks > 0 && free == 0 ? std::strerror(ENOSPC) : std::string();
}
