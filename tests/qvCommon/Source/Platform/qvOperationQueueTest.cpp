/*
 * Checks that the queue runs operations one after another away from the calling thread, and that
 * both an explicit wait and the queue's destructor let queued work finish. The operations write
 * into a list owned by the test.
 */
#include "Platform/qvOperationQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Records the order of runs and the thread each ran on.
class RecordingOperation : public qvOperation {
public:
    RecordingOperation(int id, std::vector<int>& order, std::mutex& mutex)
        : m_id(id), m_order(order), m_mutex(mutex) {}

    // Written without the mutex, so read it only once the queue has been waited for.
    std::thread::id ranOn;

protected:
    void main() override {
        // The pause makes it likely that work is still pending when the test starts to wait, so a
        // wait that returns early shows up.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ranOn = std::this_thread::get_id();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_order.push_back(m_id);
    }

private:
    int m_id;
    std::vector<int>& m_order;
    std::mutex& m_mutex;
};

} // namespace

TEST(qvOperationQueue, RunsOperationsInOrderOnAWorkerThreadAndWaitsForThem) {
    // Declared before the queue and so destroyed after it, since operations keep references to
    // both.
    std::vector<int> order;
    std::mutex mutex;
    std::vector<std::shared_ptr<RecordingOperation>> operations;
    qvOperationQueue queue;
    for (int i = 0; i < 4; ++i) {
        operations.push_back(std::make_shared<RecordingOperation>(i, order, mutex));
        queue.addOperation(operations.back());
    }
    queue.waitUntilAllOperationsAreFinished();

    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    for (const auto& operation : operations) {
        EXPECT_TRUE(operation->isFinished());
        EXPECT_NE(operation->ranOn, std::this_thread::get_id());
    }
}

TEST(qvOperationQueue, WaitOnAnEmptyQueueReturnsAndDestructionFinishesQueuedWork) {
    std::vector<int> order;
    std::mutex mutex;
    auto operation = std::make_shared<RecordingOperation>(7, order, mutex);
    {
        qvOperationQueue queue;
        queue.waitUntilAllOperationsAreFinished();
        queue.addOperation(operation);
    }
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(order, std::vector<int>{7});
}
