/*
 * Wraps one read-only descriptor that is either a regular file or -1, a state settled in the
 * constructor. read() moves the descriptor's own position, while readAt() passes its offset to
 * pread and leaves that position alone. Both retry calls interrupted by a signal.
 */
#include "PrProjXML/File/prprojXMLInputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

prprojXMLInputFile::prprojXMLInputFile(const qvUtf8String& path)
    : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    // Non-blocking so that a FIFO cannot hold the open; only a regular file is a project or its XML.
    struct stat info {};
    // The type is checked on the open descriptor, not on the path, so the answer holds for the
    // file that will be read. O_NONBLOCK has done its work by then and is removed.
    if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) ||
                      ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
        ::close(m_fd);
        m_fd = -1;
    }
}

prprojXMLInputFile::~prprojXMLInputFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// stat follows symbolic links, so a link to this file matches too.
bool prprojXMLInputFile::isSameFileAs(const qvUtf8String& path) const {
    struct stat own {};
    struct stat other {};
    return m_fd >= 0 && ::fstat(m_fd, &own) == 0 && ::stat(path.c_str(), &other) == 0 &&
           own.st_dev == other.st_dev && own.st_ino == other.st_ino;
}

int64_t prprojXMLInputFile::size() const {
    struct stat info {};
    return m_fd >= 0 && ::fstat(m_fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

ssize_t prprojXMLInputFile::read(unsigned char* buffer, size_t size) {
    ssize_t n;
    do {
        n = ::read(m_fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

// pread may deliver less than asked, so the loop goes on from where it stopped. On false, the
// start of the buffer may already be overwritten; a size of 0 succeeds without a call.
bool prprojXMLInputFile::readAt(unsigned char* buffer, size_t size, uint64_t offset) const {
    while (size > 0) {
        const ssize_t n = ::pread(m_fd, buffer, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}
