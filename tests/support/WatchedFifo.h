#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace dmtest {

// A FIFO made for a test and watched, so that a test of a program that would block on it fails instead
// of hanging: once `patience` has passed, a reader still waiting on it is let go (a writer opens and
// closes it, the reader sees the end of the file) and released() says so.
class WatchedFifo {
public:
    explicit WatchedFifo(std::string path, std::chrono::seconds patience = std::chrono::seconds(20));
    ~WatchedFifo();
    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    const std::string& path() const { return m_path; }
    // Stops watching; true when a reader had been blocked on the FIFO and was let go.
    bool released();

private:
    void watch(std::chrono::seconds patience);

    std::string m_path;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_released = false;
    std::thread m_watcher;
};

} // namespace dmtest
