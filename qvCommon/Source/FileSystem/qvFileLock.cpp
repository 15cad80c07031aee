/*
 * Holds an flock for as long as m_fd is open: lock() stores the descriptor once the lock is
 * obtained, and unlock() or the destructor closes it.
 */
#include "FileSystem/qvFileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

qvFileLock::qvFileLock(qvUtf8String path) : m_path(std::move(path)) {}

qvFileLock::~qvFileLock() {
    unlock();
}

QvResult qvFileLock::lock() {
    // Opening the file again while holding it would make flock wait for this object's own lock.
    if (isLocked())
        return QvResult::success();
    int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A folder cannot be opened for writing, and flock needs no write access.
    if (fd < 0 && errno == EISDIR)
        fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QvResult::error("Impossible to open lock file " + m_path.Str() + " : " + std::strerror(errno));
    int locked;
    do {
        // A signal can interrupt the wait, which then starts again.
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Kept because close may change errno before the message is built.
        const int error = errno;
        ::close(fd);
        return QvResult::error("Impossible to lock file " + m_path.Str() + " : " + std::strerror(error));
    }
    m_fd = fd;
    return QvResult::success();
}

void qvFileLock::unlock() {
    if (!isLocked())
        return;
    // Closing the only descriptor of the open file releases its lock.
    ::close(m_fd);
    m_fd = -1;
}
