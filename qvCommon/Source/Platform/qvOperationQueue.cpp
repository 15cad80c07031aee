/*
 * Feeds queued operations to a single worker thread, which starts with the first addOperation()
 * and then lives until the destructor. One mutex guards the pending list and both flags, and one
 * condition variable wakes the worker as well as the threads waiting for it.
 */
#include "Platform/qvOperationQueue.h"

#include <utility>

qvOperationQueue::~qvOperationQueue() {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Stopping is set only once the queue is idle, so run() finds nothing pending and returns.
        m_changed.wait(lock, [this] { return idle(); });
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void qvOperationQueue::addOperation(std::shared_ptr<qvOperation> operation) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.push_back(std::move(operation));
        if (!m_worker.joinable()) {
            m_worker = std::thread(&qvOperationQueue::run, this);
        }
    }
    m_changed.notify_all();
}

void qvOperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return idle(); });
}

void qvOperationQueue::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_pending.empty()) {
            return;
        }
        std::shared_ptr<qvOperation> operation = std::move(m_pending.front());
        m_pending.pop_front();
        m_busy = true;
        // Unlocked so that operations can be added during start(); m_busy keeps idle() false
        // meanwhile.
        lock.unlock();
        operation->start();
        // Dropped before the lock is retaken, so a destructor triggered here runs outside the
        // mutex and before waiters wake.
        operation.reset();
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}
