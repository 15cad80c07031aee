#include "FileSystem/qvAtomicFileWriter.h"

#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvFileSync.h"
#include "FileSystem/qvLeftoverFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNameAttempts = 100;

std::atomic<unsigned> g_temporaryCounter{0};

bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why target takes no written file: no name, a folder, or a device, FIFO or socket that the rename would
// replace with a regular file.
int targetRefusal(const std::string& target) {
    if (target.empty())
        return ENOENT;
    if (isFolder(target))
        return EISDIR;
    return qvFileSystem::isExistingSpecialFile(target) ? EEXIST : 0;
}

} // namespace

qvAtomicFileWriter::qvAtomicFileWriter(const qvUtf8String& target, Kind kind)
    : m_target(target.c_str()), m_kind(kind) {}

qvAtomicFileWriter::~qvAtomicFileWriter() {
    discard();
}

bool qvAtomicFileWriter::open() {
    const int refused = targetRefusal(m_target);
    if (refused != 0) {
        fail(refused);
        return false;
    }
    for (int attempt = 0; attempt < kNameAttempts && m_fd < 0; ++attempt) {
        m_temporary = temporaryCandidate();
        // 0666 lets the umask give the permissions of any new file.
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (m_fd < 0) {
        fail(errno);
        m_temporary.clear();
        return false;
    }
    qvLeftoverFiles::lockWhileWriting(m_fd);
    return true;
}

bool qvAtomicFileWriter::write(const char* data, size_t size) {
    if (m_fd < 0) {
        fail(EBADF);
    }
    while (!m_failed && size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            fail(n < 0 ? errno : EIO);
            break;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return !m_failed;
}

bool qvAtomicFileWriter::commit() {
    if (m_fd < 0 || m_failed) {
        fail(EBADF);
        discard();
        return false;
    }
    // The data reaches the disk before the name that publishes it, and the name before the run goes on.
    const bool output = m_kind == Kind::Output;
    int error = output ? qvFileSync::syncDescriptor(m_fd) : 0;
    if (::close(m_fd) != 0 && error == 0)
        error = errno;
    m_fd = -1;
    if (error == 0 && std::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        fail(error);
        discard();
        return false;
    }
    m_temporary.clear();
    error = output ? qvFileSync::syncFolderOf(m_target) : 0;
    if (error != 0)
        fail(error);
    return error == 0;
}

void qvAtomicFileWriter::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
    m_failed = true;
}

void qvAtomicFileWriter::fail(int error) {
    m_failed = true;
    if (m_error == 0) {
        m_error = error;
    }
}

std::string qvAtomicFileWriter::temporaryCandidate() const {
    return temporarySibling(m_target);
}

// A short name, so that a target whose name is near the length limit still gets a sibling. The process
// id in it lets a later run tell a leftover of a killed run (qvLeftoverFiles).
std::string qvAtomicFileWriter::temporarySibling(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    return folder + qvLeftoverFiles::ownPrefix(qvLeftoverFiles::kWritePrefix) +
           std::to_string(g_temporaryCounter++);
}
