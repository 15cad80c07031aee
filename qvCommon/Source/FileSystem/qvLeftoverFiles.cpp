#include "FileSystem/qvLeftoverFiles.h"

#include "Utils/qvLogging.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The process id written after the prefix, or 0 when the name is not of that form.
pid_t ownerOf(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos || dash == prefix.size() || dash - prefix.size() > 9)
        return 0;
    const std::string digits = name.substr(prefix.size(), dash - prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return static_cast<pid_t>(std::stol(digits));
}

// A file still locked by a writer (on another machine sharing the folder, say) is not a leftover.
bool isLockedByWriter(int folderFd, const std::string& name) {
    const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return locked;
}

bool isLeftover(int folderFd, const std::string& name, const char* prefix) {
    const pid_t owner = ownerOf(name, prefix);
    return owner != 0 && !qvLeftoverFiles::isProcessRunning(owner) && !isLockedByWriter(folderFd, name);
}

} // namespace

std::string qvLeftoverFiles::ownPrefix(const char* prefix) {
    return prefix + std::to_string(getpid()) + "-";
}

void qvLeftoverFiles::lockWhileWriting(int fd) {
    // Not every file system locks; the process id alone then tells a leftover.
    flock(fd, LOCK_EX | LOCK_NB);
}

bool qvLeftoverFiles::isProcessRunning(pid_t pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH);
}

size_t qvLeftoverFiles::removeInFolder(const qvUtf8String& folder, const char* prefix) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir)
        return 0;
    const int folderFd = dirfd(dir.get());
    size_t removed = 0;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (!isLeftover(folderFd, name, prefix))
            continue;
        if (unlinkat(folderFd, name.c_str(), 0) == 0) {
            QV_LOG(QV_LOG_INFO, "Removed leftover of a stopped run : " << folder << "/" << name);
            ++removed;
        } else if (errno != ENOENT) {
            QV_LOG(QV_LOG_WARN, "Impossible to remove leftover " << folder << "/" << name << " : "
                                                                 << std::strerror(errno));
        }
    }
    return removed;
}

std::vector<std::string> qvLeftoverFiles::findInFolder(const qvUtf8String& folder, const char* prefix) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    while (dir) {
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr)
            break;
        if (isLeftover(dirfd(dir.get()), entry->d_name, prefix))
            names.emplace_back(entry->d_name);
    }
    return names;
}

size_t qvLeftoverFiles::removeBeside(const std::vector<qvUtf8String>& paths, const char* prefix) {
    size_t removed = 0;
    for (const std::string& folder : foldersOf(paths))
        removed += removeInFolder(folder, prefix);
    return removed;
}

std::string qvLeftoverFiles::folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::set<std::string> qvLeftoverFiles::foldersOf(const std::vector<qvUtf8String>& paths) {
    std::set<std::string> folders;
    for (const qvUtf8String& path : paths)
        folders.insert(folderOf(path.Str()));
    return folders;
}
