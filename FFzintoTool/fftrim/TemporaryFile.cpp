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

bool TemporaryFile::commit() {
    if (m_path.empty() || std::rename(m_path.c_str(), m_target.c_str()) != 0) {
        discard();
        return false;
    }
    m_path.clear();
    return true;
}

void TemporaryFile::discard() {
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
        m_path.clear();
    }
}
