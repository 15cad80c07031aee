/*
 * Feeds a single thread from a list guarded by one mutex. Callers append entries and wake the
 * thread; WorkLoop gets them one by one from takeNextTask and runs each outside the lock, so
 * adding is possible while a task runs. The two end flags are set under the same mutex and
 * followed by a notify, so a sleeping thread wakes to see them before Join waits for it.
 */
#include "Manager/qvParallelWorker.h"

#include "Utils/QvLogSite.h"

#include <exception>

qvParallelWorker::qvParallelWorker() {
    // Started once every member, the mutex included, is constructed.
    m_thread = std::thread([this] { WorkLoop(); });
}

qvParallelWorker::~qvParallelWorker() {
    {
        std::lock_guard<std::mutex> lock(m_tasksMutex);
        m_stopWork = true;
    }
    m_newTaskCondition.notify_all();
    Join();
}

void qvParallelWorker::addTask(qvParallelWorker_Task** task) {
    {
        std::lock_guard<std::mutex> lock(m_tasksMutex);
        m_tasks.push_back(task);
    }
    m_newTaskCondition.notify_all();
}

void qvParallelWorker::FinishAllTasks() {
    {
        std::lock_guard<std::mutex> lock(m_tasksMutex);
        m_finishAllTasks = true;
    }
    m_newTaskCondition.notify_all();
    Join();
}

void qvParallelWorker::Join() {
    // A thread cannot join itself, so a call made from inside a task returns without waiting; a
    // repeated call finds nothing left to join.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool qvParallelWorker::StopWork() {
    std::lock_guard<std::mutex> lock(m_tasksMutex);
    return m_stopWork;
}

bool qvParallelWorker::ThereIsATask() {
    std::lock_guard<std::mutex> lock(m_tasksMutex);
    return !m_tasks.empty();
}

bool qvParallelWorker::takeNextTask(qvParallelWorker_Task*& task) {
    std::unique_lock<std::mutex> lock(m_tasksMutex);
    while (true) {
        // Finishing outranks stopping: with both flags set and two entries queued, both are still
        // handed out before false is returned.
        if ((m_stopWork && !m_finishAllTasks) || (m_finishAllTasks && m_tasks.empty()))
            return false;
        if (!m_tasks.empty())
            break;
        m_newTaskCondition.wait(lock);
    }
    qvParallelWorker_Task** entry = m_tasks.front();
    m_tasks.pop_front();
    // The caller's pointer is read only now, so it must stay valid while its entry is queued.
    task = entry != nullptr ? *entry : nullptr;
    return true;
}

void qvParallelWorker::WorkLoop() {
    qvParallelWorker_Task* task = nullptr;
    while (takeNextTask(task)) {
        if (task == nullptr)
            continue;
        task->Work_Before();
        // Nothing leaves the worker's thread: a task that throws still finishes for its waiters.
        try {
            task->Work();
        } catch (const std::exception& error) {
            QvLogSite("Source/Manager/qvParallelWorker", "WorkLoop")
                .log(QV_LOG_ERR, "Exception raised in a worker task : ", error.what());
        } catch (...) {
            QvLogSite("Source/Manager/qvParallelWorker", "WorkLoop")
                .log(QV_LOG_ERR, "Unknown exception raised in a worker task");
        }
        task->Work_After();
    }
}
