/*
 * Checks that a lock on a path shuts out a second holder until the first lets go, and that a lock
 * file which cannot be opened gives an error. The waiting test holds the lock in the main thread
 * while another thread blocks in its own lock() call.
 */
#include "FileSystem/qvFileLock.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// A lock file, created on first use, and a folder, locked as it is.
TEST(qvFileLock, ASecondHolderWaitsUntilTheFirstLetsGo) {
    dmtest::TempDir dir;
    for (const std::string& path : {dir.file("run.lock"), dir.path()}) {
        qvFileLock first(path);
        ASSERT_FALSE(first.lock().isError) << path;
        EXPECT_TRUE(first.isLocked());

        std::atomic<bool> secondHolds = false;
        std::thread waiter([&] {
            qvFileLock second(path);
            EXPECT_FALSE(second.lock().isError);
            secondHolds = true;
        });
        // Gives the waiter time to reach lock(); a lock that let both in would normally have set
        // the flag by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(secondHolds) << path;
        first.unlock();
        waiter.join();

        EXPECT_TRUE(secondHolds) << path;
        EXPECT_FALSE(first.isLocked());
    }
    // Locking the folder added no entry, and unlocking did not remove the lock file.
    EXPECT_EQ(dmtest::folderEntries(dir.path()), std::vector<std::string>{"run.lock"});
}

TEST(qvFileLock, ALockFileThatCannotBeCreatedIsAnError) {
    dmtest::TempDir dir;
    qvFileLock lock(dir.file("missing/run.lock"));

    const QvResult result = lock.lock();

    EXPECT_TRUE(result.isError);
    // rfind from position 0 tests only the start, so the message may go on with a reason.
    EXPECT_EQ(result.messageText().rfind("Impossible to open lock file " + dir.file("missing/run.lock"), 0),
              0u);
    EXPECT_FALSE(lock.isLocked());
}

} // namespace
