#pragma once

#include "Manager/qvParallelWorker_Task.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

// One background thread that runs queued tasks first in first out. The tasks stay their callers': an
// entry points to the caller's pointer, and an entry whose pointer was set to null is skipped.
class qvParallelWorker {
public:
    qvParallelWorker();
    // Ends the thread without running the tasks still queued.
    ~qvParallelWorker();
    qvParallelWorker(const qvParallelWorker&) = delete;
    qvParallelWorker& operator=(const qvParallelWorker&) = delete;

    void addTask(qvParallelWorker_Task** task);
    // Runs every queued task, then ends the thread; returns once it ended.
    void FinishAllTasks();
    void Join();
    bool StopWork();
    bool ThereIsATask();

    bool m_stopWork = false;
    bool m_finishAllTasks = false;
    std::list<qvParallelWorker_Task**> m_tasks;
    std::thread m_thread;
    std::condition_variable m_newTaskCondition;
    std::mutex m_tasksMutex;

private:
    void WorkLoop();
    // The next task to run, null for a skipped entry; false when the thread is to end.
    bool takeNextTask(qvParallelWorker_Task*& task);
};
