#include "FileSystem/qvAtomicFileWriter.h"

#include "FileSystem/qvFileSync.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvLeftoverFiles.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    // A short name, so that a target whose name is near the length limit still gets a sibling.
    if (!m_temporary.createFile(qvLeftoverFiles::folderOf(m_target), qvLeftoverFiles::kWritePrefix)) {
        fail(errno);
        return false;
    }
    return true;
}

bool qvAtomicFileWriter::write(const char* data, size_t size) {
    if (!m_temporary.isOpen()) {
        fail(EBADF);
    }
    while (!m_failed && size > 0) {
        const ssize_t n = ::write(m_temporary.fd(), data, size);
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
    if (!m_temporary.isOpen() || m_failed) {
        fail(EBADF);
        discard();
        return false;
    }
    // The data reaches the disk before the name that publishes it, and the name before the run goes on.
    const bool output = m_kind == Kind::Output;
    int error = output ? qvFileSync::syncDescriptor(m_temporary.fd()) : 0;
    if (error == 0)
        error = m_temporary.renameOver(m_target);
    if (error != 0) {
        fail(error);
        discard();
        return false;
    }
    error = output ? qvFileSync::syncFolderOf(m_target) : 0;
    if (error != 0)
        fail(error);
    return error == 0;
}

void qvAtomicFileWriter::discard() {
    m_temporary.remove();
    m_failed = true;
}

void qvAtomicFileWriter::fail(int error) {
    m_failed = true;
    if (m_error == 0) {
        m_error = error;
    }
}
