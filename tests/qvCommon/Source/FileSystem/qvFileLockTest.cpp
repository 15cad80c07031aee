#include "FileSystem/qvFileLock.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(qvFileLock, ASecondHolderWaitsUntilTheFirstLetsGo) {
    dmtest::TempDir dir;
    qvFileLock first(dir.file("run.lock"));
    ASSERT_FALSE(first.lock().isError);
    EXPECT_TRUE(first.isLocked());

    std::atomic<bool> secondHolds = false;
    std::thread waiter([&] {
        qvFileLock second(dir.file("run.lock"));
        EXPECT_FALSE(second.lock().isError);
        secondHolds = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(secondHolds);
    first.unlock();
    waiter.join();

    EXPECT_TRUE(secondHolds);
    EXPECT_FALSE(first.isLocked());
}

TEST(qvFileLock, ALockFileThatCannotBeCreatedIsAnError) {
    dmtest::TempDir dir;
    qvFileLock lock(dir.file("missing/run.lock"));

    const QvResult result = lock.lock();

    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.messageText().rfind("Impossible to open lock file " + dir.file("missing/run.lock"), 0),
              0u);
    EXPECT_FALSE(lock.isLocked());
}

} // namespace
