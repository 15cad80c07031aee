#include "fftrim/TemporaryFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNameAttempts = 100;
// The file's name in its folder: short, so that the path grows by the folder's name only.
constexpr const char* kFileName = "file";

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Whether name, relative to the folder atFd, still names the open file fd (links not followed).
bool namesDescriptor(int atFd, const char* name, int fd) {
    struct stat named {};
    struct stat held {};
    return fstatat(atFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// fsync of an open file or folder: 0 or the errno value; one that takes no sync (EINVAL) counts as synced.
int syncError(int fd) {
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0 || errno == EINVAL ? 0 : errno;
}

int syncFolderError(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int error = syncError(fd);
    ::close(fd);
    return error;
}

// The new folder, locked: a cleaner of another run that took it for a leftover before it was locked holds
// it now, and removes it. Where the file system takes no lock, the process id alone tells a leftover.
bool lockNew(int fd, const std::string& folder) {
    return (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) &&
           namesDescriptor(AT_FDCWD, folder.c_str(), fd);
}

} // namespace

bool TemporaryFile::create() {
    discard();
    if (m_target.empty()) {
        errno = ENOENT;
        return false;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string folder = folderOf(m_target) + "/.fftrim-" + std::to_string(getpid()) + "-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr) {
            return false;
        }
        const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folderFd < 0 || !lockNew(folderFd, folder)) {
            if (folderFd >= 0) {
                ::close(folderFd);
            }
            continue;
        }
        // 0666 lets the umask give the permissions of any new file.
        const int fileFd =
            ::openat(folderFd, kFileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fileFd < 0) {
            const int error = errno;
            ::rmdir(folder.c_str());
            ::close(folderFd);
            errno = error;
            return false;
        }
        m_folder = folder;
        m_folderFd = folderFd;
        m_fileFd = fileFd;
        m_path = folder + "/" + kFileName;
        return true;
    }
    errno = EEXIST;
    return false;
}

bool TemporaryFile::isInPlace() const {
    return m_fileFd >= 0 && namesDescriptor(AT_FDCWD, m_folder.c_str(), m_folderFd) &&
           namesDescriptor(m_folderFd, kFileName, m_fileFd);
}

// The data reaches the disk before the name that publishes it, and the name before the run goes on.
bool TemporaryFile::commit() {
    if (!isInPlace() || syncError(m_fileFd) != 0 ||
        ::renameat(m_folderFd, kFileName, AT_FDCWD, m_target.c_str()) != 0) {
        discard();
        return false;
    }
    const bool closed = ::close(m_fileFd) == 0;
    m_fileFd = -1;
    discard();
    // A folder that takes files but may not be read cannot be opened to be synced: the rename stands.
    const int error = syncFolderError(folderOf(m_target));
    return closed && (error == 0 || error == EACCES);
}

void TemporaryFile::discard() {
    if (m_fileFd >= 0) {
        ::close(m_fileFd);
    }
    if (m_folderFd >= 0) {
        // Only the folder made goes: another in its place is not this run's.
        if (namesDescriptor(AT_FDCWD, m_folder.c_str(), m_folderFd)) {
            ::unlinkat(m_folderFd, kFileName, 0);
            ::rmdir(m_folder.c_str());
        }
        ::close(m_folderFd);
    }
    m_fileFd = -1;
    m_folderFd = -1;
    m_folder.clear();
    m_path.clear();
}
