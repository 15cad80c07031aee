#include "FileSystem/qvFileSync.h"

#include "FileSystem/qvLeftoverFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

int syncPath(const std::string& path, int flags) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return errno;
    const int synced = qvFileSync::syncDescriptor(fd);
    close(fd);
    return synced;
}

} // namespace

int qvFileSync::syncDescriptor(int fd) {
    int result = 0;
    do {
        result = fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0 || errno == EINVAL ? 0 : errno;
}

int qvFileSync::syncFile(const std::string& path) {
    return syncPath(path, O_NOFOLLOW | O_NONBLOCK);
}

int qvFileSync::syncFolderOf(const std::string& path) {
    const int error = syncPath(qvLeftoverFiles::folderOf(path), O_DIRECTORY);
    // A folder that takes files but may not be read cannot be opened to be synced: the rename stands.
    return error == EACCES ? 0 : error;
}
