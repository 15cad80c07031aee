/*
 * Keeps a task's running and finished flags under one mutex, so that waiters sleep until the run's
 * end is recorded.
 */
#include "Manager/qvParallelWorker_Task.h"

void qvParallelWorker_Task::Work_Before() {
    std::lock_guard<std::mutex> lock(m_finishedMutex);
    m_isRunning = true;
    m_isFinished = false;
}

void qvParallelWorker_Task::Work_After() {
    {
        std::lock_guard<std::mutex> lock(m_finishedMutex);
        m_isFinished = true;
        m_isRunning = false;
    }
    m_finishedCondition.notify_all();
}

void qvParallelWorker_Task::waitFinished() {
    std::unique_lock<std::mutex> lock(m_finishedMutex);
    // The predicate lets a wait begun after the finish return at once.
    m_finishedCondition.wait(lock, [this] { return m_isFinished; });
}
