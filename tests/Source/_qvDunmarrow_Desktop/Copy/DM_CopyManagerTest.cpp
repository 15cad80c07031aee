/*
 * Checks the life of one copy operation run on a queue: which state and result code it shows when
 * its delegate is called, on which thread that happens, and what is left on disk. The tests go
 * through runCopy, which builds an operation with a recording delegate, runs it on a queue of its
 * own and returns both once the queue is done. The delegate writes its fields during the run and
 * the tests read them only after the wait, so they need no lock.
 */
#include "Copy/DM_CopyManager.h"

#include "Platform/qvOperationQueue.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Records what the operation looked like when each message arrived.
class RecordingDelegate : public DM_CopyOperationDelegate {
public:
    std::vector<std::string> events;
    std::thread::id thread;
    // Makes the delegate cancel from inside the start callback, when the operation has begun but
    // still reports state 0.
    bool cancelOnStart = false;

    void copyOperationWillStart(DM_CopyManager& operation) override {
        thread = std::this_thread::get_id();
        events.push_back("start state " + std::to_string(operation.state()));
        if (cancelOnStart) {
            operation.cancel();
        }
    }
    void copyOperationDidFinish(DM_CopyManager& operation) override {
        events.push_back("finish state " + std::to_string(operation.state()) + " code " +
                         std::to_string(operation.resultCode()));
    }
};

struct CopyRun {
    std::shared_ptr<DM_CopyManager> operation;
    std::shared_ptr<RecordingDelegate> delegate;
};

CopyRun runCopy(const std::string& from, const std::string& to, bool cancelOnStart = false,
                bool cancelBefore = false) {
    CopyRun run{std::make_shared<DM_CopyManager>(from, to), std::make_shared<RecordingDelegate>()};
    run.delegate->cancelOnStart = cancelOnStart;
    run.operation->setDelegate(run.delegate);
    if (cancelBefore) {
        run.operation->cancel();
    }
    // Stdout is captured for the whole run and dropped, so progress lines stay out of the test
    // output.
    testing::internal::CaptureStdout();
    qvOperationQueue queue;
    queue.addOperation(run.operation);
    queue.waitUntilAllOperationsAreFinished();
    testing::internal::GetCapturedStdout();
    return run;
}

} // namespace

TEST(DM_CopyManager, ASuccessfulCopyGoesThroughItsStatesOnTheWorkerThread) {
    dmtest::TempDir dir;
    std::ofstream(dir.file("src")) << "data";
    const CopyRun run = runCopy(dir.file("src"), dir.file("dst"));

    EXPECT_EQ(run.delegate->events, (std::vector<std::string>{"start state 0", "finish state 2 code 0"}));
    EXPECT_NE(run.delegate->thread, std::this_thread::get_id());
    EXPECT_EQ(run.operation->systemError(), 0);
    EXPECT_EQ(access(dir.file("dst").c_str(), F_OK), 0);
    EXPECT_EQ(DM_CopyManager::flags(), 0xC000Fu);
}

TEST(DM_CopyManager, FailureAndCancellationEndInStateThreeWithCodeMinusOne) {
    dmtest::TempDir dir;
    std::ofstream(dir.file("src")) << "data";

    // The source exists and the folder "missing" does not, so the ENOENT below comes from the
    // destination.
    const CopyRun failed = runCopy(dir.file("src"), dir.file("missing/dst"));
    EXPECT_EQ(failed.delegate->events, (std::vector<std::string>{"start state 0", "finish state 3 code -1"}));
    EXPECT_EQ(failed.operation->systemError(), ENOENT);

    // A cancel during the start gives the same two events as a failure, and no destination file
    // may be left behind.
    const CopyRun cancelled = runCopy(dir.file("src"), dir.file("dst"), true);
    EXPECT_EQ(cancelled.delegate->events,
              (std::vector<std::string>{"start state 0", "finish state 3 code -1"}));
    EXPECT_NE(access(dir.file("dst").c_str(), F_OK), 0);
}

TEST(DM_CopyManager, AnOperationCancelledBeforeItRunsNeverPassesForACopy) {
    dmtest::TempDir dir;
    std::ofstream(dir.file("src")) << "data";
    // The last argument cancels before the queue gets the operation. The delegate is then never
    // called and the state stays new, yet the operation counts as finished; only the code -1 tells
    // a caller that nothing was copied.
    const CopyRun run = runCopy(dir.file("src"), dir.file("dst"), false, true);
    EXPECT_TRUE(run.delegate->events.empty());
    EXPECT_EQ(run.operation->state(), DM_CopyManager::kStateNew);
    EXPECT_EQ(run.operation->resultCode(), -1);
    EXPECT_TRUE(run.operation->isFinished());
}
