/*
 * Wraps a std::mutex and sends each lock request and release through QV_LOG, the release before it
 * happens; try_lock leaves no trace.
 */
#include "Utils/qvMutex.h"

#include "Utils/qvLogging.h"

qvMutex::qvMutex(const qvUtf8String& mutexName) : name(mutexName) {}

void qvMutex::lock(const qvUtf8String& caller) {
    QV_LOG(QV_LOG_TRACE, "Mutex " << name << " " << caller << " locked");
    mutex.lock();
}

void qvMutex::unlock() {
    QV_LOG(QV_LOG_TRACE, "Mutex " << name << " unlocked");
    mutex.unlock();
}

bool qvMutex::try_lock() {
    return mutex.try_lock();
}
