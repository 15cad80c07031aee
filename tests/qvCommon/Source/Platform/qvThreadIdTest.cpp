/*
 * Checks that thread ids are those of the kernel, where on Linux the main thread carries the
 * process id.
 */
#include "Platform/qvThreadId.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

TEST(qvThreadId, IsTheSystemWideIdOfTheCallingThread) {
    const uint64_t mainId = qvThreadId::current();
    EXPECT_EQ(mainId, static_cast<uint64_t>(getpid()));
    uint64_t otherId = 0;
    std::thread([&otherId] { otherId = qvThreadId::current(); }).join();
    EXPECT_NE(otherId, 0u);
    EXPECT_NE(otherId, mainId);
}
