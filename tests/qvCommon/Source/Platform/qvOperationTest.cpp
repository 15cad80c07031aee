/*
 * Drives an operation directly, without a queue: start runs main on the spot, and a cancelled
 * operation skips main yet still counts as finished.
 */
#include "Platform/qvOperation.h"

#include <gtest/gtest.h>

namespace {

class CountingOperation : public qvOperation {
public:
    int runs = 0;
    bool executingInside = false;

protected:
    void main() override {
        ++runs;
        // Sampled inside main because the state is already over when start returns.
        executingInside = isExecuting();
    }
};

} // namespace

TEST(qvOperation, StartRunsMainOnceAndFinishes) {
    CountingOperation operation;
    EXPECT_FALSE(operation.isFinished());
    operation.start();
    EXPECT_EQ(operation.runs, 1);
    EXPECT_TRUE(operation.executingInside);
    EXPECT_FALSE(operation.isExecuting());
    EXPECT_TRUE(operation.isFinished());
}

TEST(qvOperation, CancelledBeforeStartNeverRunsMainButFinishes) {
    CountingOperation operation;
    operation.cancel();
    operation.start();
    EXPECT_TRUE(operation.isCancelled());
    EXPECT_EQ(operation.runs, 0);
    EXPECT_TRUE(operation.isFinished());
}
