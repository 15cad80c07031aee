/*
 * Makes a FIFO and polls it from a thread of its own. After the deadline each pass tries to open
 * the FIFO for writing, which gives a blocked reader its end of file. The thread and its owner
 * share two atomic flags, one that stops the loop and one that reports a release.
 */
#include "support/WatchedFifo.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace dmtest {

WatchedFifo::WatchedFifo(std::string path, std::chrono::seconds patience) : m_path(std::move(path)) {
    if (::mkfifo(m_path.c_str(), 0644) != 0)
        throw std::runtime_error("cannot make the FIFO " + m_path);
    m_watcher = std::thread([this, patience] { watch(patience); });
}

WatchedFifo::~WatchedFifo() {
    released();
}

bool WatchedFifo::released() {
    m_stop = true;
    // The destructor calls this again after a test has, so a thread already joined is skipped.
    if (m_watcher.joinable())
        m_watcher.join();
    return m_released;
}

void WatchedFifo::watch(std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!m_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (std::chrono::steady_clock::now() < deadline)
            continue;
        // A non-blocking open for writing succeeds only while a reader has the FIFO open.
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            m_released = true;
            ::close(fd);
        }
    }
}

} // namespace dmtest
