#pragma once

#include "String/qvUtf8String.h"

#include <mutex>

// A named mutex that traces its locking at level TRACE.
class qvMutex {
public:
    explicit qvMutex(const qvUtf8String& mutexName);
    qvMutex(const qvMutex&) = delete;
    qvMutex& operator=(const qvMutex&) = delete;

    // The trace line records the request: it is written before the wait.
    void lock(const qvUtf8String& caller);
    void unlock();
    bool try_lock();

private:
    qvUtf8String name;
    std::mutex mutex;
};
