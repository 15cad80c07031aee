#include "FileSystem/qvLeftoverFiles.h"

#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvLockedEntry.h"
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
#include <sys/stat.h>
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

// A descriptor of the entry to try its lock on: a folder as a folder, a file for writing where this user
// may (some network file systems grant an exclusive lock to a writer only); -1 with errno when it cannot
// be opened.
int openToLock(int folderFd, const std::string& name, bool folder) {
    if (folder)
        return openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int fd = openat(folderFd, name.c_str(), O_RDWR | flags);
    if (fd >= 0 || errno == ENOENT || errno == ELOOP)
        return fd;
    return openat(folderFd, name.c_str(), O_RDONLY | flags);
}

// Whether the entry of an ended run is a leftover: its lock taken, and held in leftover.fd for the caller,
// or, for an entry that no run locks, none needed. What keeps it otherwise is logged.
bool lockLeftover(const std::string& folder, qvLeftoverFiles::Leftover& leftover, const struct stat& entry) {
    if (!S_ISREG(entry.st_mode) && !leftover.folder)
        return true;
    leftover.fd = openToLock(leftover.folderFd, leftover.name, leftover.folder);
    if (leftover.fd >= 0 && flock(leftover.fd, LOCK_EX | LOCK_NB) == 0)
        return qvLockedEntry::namesDescriptor(leftover.folderFd, leftover.name, leftover.fd);
    const int error = errno;
    if (error == EWOULDBLOCK) {
        QV_LOG(QV_LOG_INFO,
               "Kept a temporary entry that a running process holds : " << folder << "/" << leftover.name);
    } else if (error != ENOENT && error != ELOOP) {
        QV_LOG(QV_LOG_WARN, "Kept a temporary entry whose lock cannot be tried : "
                                << folder << "/" << leftover.name << " : " << std::strerror(error));
    }
    return false;
}

// Removes the leftover, a folder with everything in it; empty or why it could not be removed.
std::string removed(const std::string& path, const qvLeftoverFiles::Leftover& leftover) {
    if (leftover.folder) {
        const QvResult result = removeFolderRecursif(path, 0, true);
        return result.isError ? result.messageText() : std::string();
    }
    if (unlinkat(leftover.folderFd, leftover.name.c_str(), 0) == 0 || errno == ENOENT)
        return std::string();
    return std::strerror(errno);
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

void qvLeftoverFiles::visitInFolder(const qvUtf8String& folder, const char* prefix, const Visit& visit) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir)
        return;
    const int folderFd = dirfd(dir.get());
    while (const dirent* found = readdir(dir.get())) {
        Leftover leftover{folderFd, found->d_name, -1, false};
        const pid_t owner = ownerOf(leftover.name, prefix);
        struct stat entry {};
        if (owner == 0 || isProcessRunning(owner) ||
            fstatat(folderFd, leftover.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        leftover.folder = S_ISDIR(entry.st_mode);
        if (lockLeftover(folder.Str(), leftover, entry))
            visit(leftover);
        if (leftover.fd >= 0)
            close(leftover.fd);
    }
}

size_t qvLeftoverFiles::removeInFolder(const qvUtf8String& folder, const char* prefix, Entries entries) {
    size_t count = 0;
    visitInFolder(folder, prefix, [&](const Leftover& leftover) {
        if (leftover.folder && entries == Entries::Files)
            return;
        const std::string path = folder.Str() + "/" + leftover.name;
        const std::string failure = removed(path, leftover);
        if (failure.empty()) {
            QV_LOG(QV_LOG_INFO, "Removed leftover of a stopped run : " << path);
            ++count;
        } else {
            QV_LOG(QV_LOG_WARN, "Impossible to remove leftover " << path << " : " << failure);
        }
    });
    return count;
}

std::vector<std::string> qvLeftoverFiles::findInFolder(const qvUtf8String& folder, const char* prefix) {
    std::vector<std::string> names;
    visitInFolder(folder, prefix, [&names](const Leftover& leftover) { names.push_back(leftover.name); });
    return names;
}

size_t qvLeftoverFiles::removeBeside(const std::vector<qvUtf8String>& paths, const char* prefix,
                                     Entries entries) {
    size_t removed = 0;
    for (const std::string& folder : foldersOf(paths))
        removed += removeInFolder(folder, prefix, entries);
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
