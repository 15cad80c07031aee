#pragma once

#include "Platform/qvOperation.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// The stand-in for NSOperationQueue: runs its operations one after another, in the order they were
// added, on a worker thread of its own. The destructor waits for the operations still queued.
class qvOperationQueue {
public:
    qvOperationQueue() = default;
    ~qvOperationQueue();
    qvOperationQueue(const qvOperationQueue&) = delete;
    qvOperationQueue& operator=(const qvOperationQueue&) = delete;

    void addOperation(std::shared_ptr<qvOperation> operation);
    // Blocks until every operation added so far has finished.
    void waitUntilAllOperationsAreFinished();

private:
    void run();
    bool idle() const { return m_pending.empty() && !m_busy; }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<qvOperation>> m_pending;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_worker;
};
