#pragma once

#include "Utils/QvLogSite.h"
#include "Utils/qvMutex.h"

#include <chrono>
#include <cstdint>
#include <mutex>

inline void zkBlockingLock(qvMutex& mutex) {
    mutex.lock("");
}

inline void zkBlockingLock(std::mutex& mutex) {
    mutex.lock();
}

// Takes the mutex without a line when it is free; otherwise logs the wait and how long it took in
// microseconds under the locking code's log site.
template <typename Mutex>
void lockAndLogWait(Mutex& mutex, const char* label, const QvLogSite& site) {
    if (mutex.try_lock())
        return;
    const uintptr_t address = reinterpret_cast<uintptr_t>(&mutex);
    site.log(QV_LOG_INFO, " MU", address, " No try_lock ", label, " Will wait for it !");
    const auto start = std::chrono::steady_clock::now();
    zkBlockingLock(mutex);
    const auto waited =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    site.log(QV_LOG_INFO, " MU", address, " ", label, " lock dt ", waited.count(), " us");
}

// Holds a mutex taken by lockAndLogWait until the end of the scope.
template <typename Mutex>
class zkWaitLock {
public:
    zkWaitLock(Mutex& mutex, const char* label, const QvLogSite& site) : m_mutex(mutex) {
        lockAndLogWait(mutex, label, site);
    }
    ~zkWaitLock() { m_mutex.unlock(); }
    zkWaitLock(const zkWaitLock&) = delete;
    zkWaitLock& operator=(const zkWaitLock&) = delete;

private:
    Mutex& m_mutex;
};
