/*
 * Checks a worker that runs queued tasks one after another on its own thread. A task is queued by
 * the address of the pointer to it, and the worker looks at that pointer only when the task's turn
 * comes. The tests use a gate to hold a running task in place, which lets them change or drop what
 * is queued behind it without depending on timing.
 */
#include "Manager/qvParallelWorker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using testing::ElementsAre;

// Records its number and thread in a shared log when it runs; it may block until released.
class RecordingTask : public qvParallelWorker_Task {
public:
    RecordingTask(int number, std::vector<int>& order, std::mutex& mutex)
        : m_number(number), m_order(order), m_mutex(mutex) {}

    // Started is raised before the gate is waited on, so a test can tell that the task has left
    // the queue and is now held. The number is logged after the gate opens, under the shared
    // mutex.
    void Work() override {
        started = true;
        started.notify_all();
        if (m_gate != nullptr)
            m_gate->wait(false);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_order.push_back(m_number);
        thread = std::this_thread::get_id();
    }

    std::atomic<bool>* m_gate = nullptr;
    std::atomic<bool> started{false};
    std::thread::id thread;

private:
    int m_number;
    std::vector<int>& m_order;
    std::mutex& m_mutex;
};

class qvParallelWorkerTest : public testing::Test {
protected:
    std::vector<int> order;
    std::mutex mutex;

    // Returns a copy made under the lock, as the worker may still be adding to the list.
    std::vector<int> ran() {
        std::lock_guard<std::mutex> lock(mutex);
        return order;
    }
};

TEST_F(qvParallelWorkerTest, TasksRunInOrderOnTheWorkersOwnThread) {
    RecordingTask first(1, order, mutex);
    RecordingTask second(2, order, mutex);
    RecordingTask third(3, order, mutex);
    qvParallelWorker_Task* tasks[] = {&first, &second, &third};
    qvParallelWorker worker;
    // The loop variable is a reference, so &task is the address of the array slot. A plain copy
    // would give the worker the address of a variable that is gone after the loop.
    for (qvParallelWorker_Task*& task : tasks)
        worker.addTask(&task);
    // Tasks run in order, so waiting for the last one covers the first two.
    third.waitFinished();
    EXPECT_THAT(ran(), ElementsAre(1, 2, 3));
    EXPECT_NE(first.thread, std::this_thread::get_id());
    EXPECT_EQ(first.thread, third.thread);
    EXPECT_TRUE(third.m_isFinished);
    EXPECT_FALSE(third.m_isRunning);
    EXPECT_FALSE(worker.ThereIsATask());
}

TEST_F(qvParallelWorkerTest, FinishAllTasksRunsTheQueueAndSkipsClearedEntries) {
    std::atomic<bool> gate{false};
    RecordingTask blocking(1, order, mutex);
    blocking.m_gate = &gate;
    RecordingTask skipped(2, order, mutex);
    RecordingTask last(3, order, mutex);
    qvParallelWorker_Task* tasks[] = {&blocking, &skipped, &last};
    qvParallelWorker worker;
    for (qvParallelWorker_Task*& task : tasks)
        worker.addTask(&task);
    blocking.started.wait(false);
    // The first task is still held, so the worker has not looked at this slot yet. It finds null
    // there later and moves on.
    tasks[1] = nullptr;
    gate = true;
    gate.notify_all();
    worker.FinishAllTasks();
    EXPECT_THAT(ran(), ElementsAre(1, 3));
    // Finishing also joins the thread, after the last task has run.
    EXPECT_FALSE(worker.m_thread.joinable());
}

TEST_F(qvParallelWorkerTest, TheDestructorDropsTheTasksStillQueued) {
    std::atomic<bool> gate{false};
    RecordingTask blocking(1, order, mutex);
    blocking.m_gate = &gate;
    RecordingTask dropped(2, order, mutex);
    qvParallelWorker_Task* tasks[] = {&blocking, &dropped};
    auto worker = std::make_unique<qvParallelWorker>();
    worker->addTask(&tasks[0]);
    blocking.started.wait(false);
    worker->addTask(&tasks[1]);
    // The running task is let go only once the destructor asked the worker to stop.
    qvParallelWorker* stopping = worker.get();
    // The raw pointer is used because reset clears the unique_ptr before the destructor runs. The
    // worker stays alive meanwhile, as its destructor waits for the held task.
    std::thread release([&gate, stopping] {
        while (!stopping->StopWork())
            std::this_thread::yield();
        gate = true;
        gate.notify_all();
    });
    worker.reset();
    release.join();
    EXPECT_THAT(ran(), ElementsAre(1));
}

TEST_F(qvParallelWorkerTest, FinishingAnEmptyWorkerEndsAtOnce) {
    qvParallelWorker worker;
    worker.FinishAllTasks();
    EXPECT_FALSE(worker.m_thread.joinable());
    // Finishing lets the queue run out and does not raise the stop request that the destructor
    // uses.
    EXPECT_FALSE(worker.StopWork());
}

} // namespace
