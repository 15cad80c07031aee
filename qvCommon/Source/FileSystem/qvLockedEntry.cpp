/*
 * Creates temporary files and folders under names that carry this process's id, and keeps each one
 * locked through an open descriptor. createFile and createFolder supply the system call, and
 * create tries names until one is made, locked and confirmed to be still in place. The holder then
 * ends with renameOver, which publishes the entry under its final name, or with remove, which
 * deletes it. Both finish in release, which closes the descriptor and so gives up the lock.
 */
#include "FileSystem/qvLockedEntry.h"

#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvLeftoverFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kNameAttempts = 100;
constexpr size_t kRandomLetters = 8;

// Letters and digits only: the name stays short and valid on every file system.
bool randomPart(std::string& text) {
    static const char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    unsigned char bytes[kRandomLetters];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal; the loop
    // carries on from got until all eight are there.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno != EINTR)
            return false;
        got += n > 0 ? static_cast<size_t>(n) : 0;
    }
    text.clear();
    // sizeof counts the terminating zero, hence the - 1, which leaves 62 characters. A byte of 200
    // gives index 14, the letter e.
    for (const unsigned char byte : bytes)
        text += kLetters[byte % (sizeof kLetters - 1)];
    return true;
}

// A cleaner that took the new entry for a leftover before it was locked holds it now, and takes it out.
// Where the file system takes no lock at all, the process id alone tells a leftover.
bool lockNew(int fd) {
    return flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

} // namespace

// Tells whether the name still leads to the entry that fd has open, by device and inode. A name
// now taken by another entry sets EEXIST, so callers that pass errno on have a reason to report.
bool qvLockedEntry::namesDescriptor(int folderFd, const std::string& name, int fd) {
    struct stat named {};
    struct stat held {};
    if (fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || fstat(fd, &held) != 0)
        return false;
    if (named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        return true;
    errno = EEXIST;
    return false;
}

// Only closes the descriptor: an entry neither renamed nor removed stays on disk.
qvLockedEntry::~qvLockedEntry() {
    release();
}

// The source is left with -1 and an empty path, so its destructor does not close the descriptor
// that now belongs here.
qvLockedEntry::qvLockedEntry(qvLockedEntry&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)) {
    other.m_path.clear();
}

qvLockedEntry& qvLockedEntry::operator=(qvLockedEntry&& other) noexcept {
    if (this != &other) {
        // The entry held so far must be let go first, or its descriptor and lock would leak.
        release();
        m_path = std::move(other.m_path);
        other.m_path.clear();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

template <typename Make>
bool qvLockedEntry::create(const std::string& folder, const char* prefix, const std::string& suffix,
                           Make make) {
    release();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string random;
        if (!randomPart(random))
            return false;
        // For folder "/tmp", prefix ".qvtmp-" and process 4321 this gives "/tmp/.qvtmp-4321-" plus
        // eight random characters and the suffix.
        const std::string path = folder + "/" + qvLeftoverFiles::ownPrefix(prefix) + random + suffix;
        const int fd = make(path);
        // Only a name already in use is worth another attempt; other errors would repeat, and
        // their errno is left for the caller.
        if (fd < 0 && errno != EEXIST)
            return false;
        if (fd < 0)
            continue;
        // The lock comes first, then the name check: a cleaner may have removed the entry in
        // between, and a lock on a nameless file would protect nothing.
        if (lockNew(fd) && namesDescriptor(AT_FDCWD, path, fd)) {
            m_path = path;
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return false;
}

bool qvLockedEntry::createFile(const std::string& folder, const char* prefix, mode_t mode,
                               const std::string& suffix) {
    return create(folder, prefix, suffix, [mode](const std::string& path) {
        // O_EXCL makes an existing name fail with EEXIST, which create answers with a new name.
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    });
}

bool qvLockedEntry::createFolder(const std::string& folder, const char* prefix) {
    return create(folder, prefix, "", [](const std::string& path) {
        // mkdir returns no descriptor, so the folder is opened in a second step; mode 0700 keeps
        // other users out.
        if (::mkdir(path.c_str(), 0700) != 0)
            return -1;
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Taken out or replaced at once: another name.
        if (fd < 0)
            errno = EEXIST;
        return fd;
    });
}

bool qvLockedEntry::isInPlace() const {
    return m_fd >= 0 && namesDescriptor(AT_FDCWD, m_path, m_fd);
}

// The lock stays on until the rename is done.
int qvLockedEntry::renameOver(const std::string& target) {
    if (!isInPlace())
        return errno;
    if (std::rename(m_path.c_str(), target.c_str()) != 0)
        return errno;
    // The rename is done by now, but close can still report a delayed write error, which is passed
    // on.
    return release();
}

int qvLockedEntry::remove() {
    struct stat held {};
    // Another entry that has taken over the name is left alone.
    if (isInPlace() && fstat(m_fd, &held) == 0) {
        if (S_ISDIR(held.st_mode))
            removeFolderRecursif(m_path, 0, true);
        else
            ::unlink(m_path.c_str());
    }
    return release();
}

int qvLockedEntry::release() {
    // The descriptor is given up even when close fails, so it is never closed a second time.
    const int error = m_fd >= 0 && ::close(m_fd) != 0 ? errno : 0;
    m_fd = -1;
    m_path.clear();
    return error;
}
