#include "fftrim/TemporaryFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kNameAttempts = 100;

std::atomic<unsigned> g_counter{0};

std::string candidate(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    return folder + ".fftrim-" + std::to_string(getpid()) + "-" + std::to_string(g_counter++);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// fsync of the file or folder at path: 0 or the errno value; one that takes no sync (EINVAL) counts as
// synced.
int syncError(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) {
        return errno;
    }
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    const int error = result == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

bool TemporaryFile::create() {
    discard();
    if (m_target.empty()) {
        return false;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string path = candidate(m_target);
        // 0666 lets the umask give the permissions of any new file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_path = path;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// The data reaches the disk before the name that publishes it, and the name before the run goes on.
bool TemporaryFile::commit() {
    if (m_path.empty() || syncError(m_path, 0) != 0 || std::rename(m_path.c_str(), m_target.c_str()) != 0) {
        discard();
        return false;
    }
    m_path.clear();
    // A folder that takes files but may not be read cannot be opened to be synced: the rename stands.
    const int error = syncError(folderOf(m_target), O_DIRECTORY);
    return error == 0 || error == EACCES;
}

void TemporaryFile::discard() {
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
        m_path.clear();
    }
}
