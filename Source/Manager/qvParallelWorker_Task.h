#pragma once

#include <condition_variable>
#include <mutex>

// One piece of work for qvParallelWorker. It stays its caller's; any thread may wait for it to finish.
class qvParallelWorker_Task {
public:
    qvParallelWorker_Task() = default;
    ~qvParallelWorker_Task() = default;
    qvParallelWorker_Task(const qvParallelWorker_Task&) = delete;
    qvParallelWorker_Task& operator=(const qvParallelWorker_Task&) = delete;

    virtual void Work() = 0;

    // Marks the task running (and not finished), so it may be queued again.
    void Work_Before();
    // Marks the task finished and wakes every waiter.
    void Work_After();
    void waitFinished();

    bool m_isFinished = false;
    bool m_isRunning = false;
    std::condition_variable m_finishedCondition;
    std::mutex m_finishedMutex;
};
