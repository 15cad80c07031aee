/*
 * Checks the trace lines that qvMutex sends to the global logger. The fixture activates g_logger
 * at the lowest level, reads the messages back from its file, and switches it off afterwards
 * because the logger is shared by the whole process.
 */
#include "Utils/qvMutex.h"

#include "Utils/qvLogging.h"
#include "qvConfig/QvConfig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

class qvMutexTest : public testing::Test {
protected:
    void SetUp() override {
        g_config.setBuildValues();
        g_logger.activateFileLogging(QV_LOG_TRACE, "Dunmarrow_mutex.log", QV_APP_ENUM(QV_APP_DESKTOP),
                                     "2.3.3", nullptr, true);
    }
    void TearDown() override { g_logger.desactivateFileLogging(); }

    // The messages of the lines written after the header.
    std::vector<std::string> messages() const {
        std::ifstream in(home.path() +
                         "/Library/Application Support/Tessivane/Dunmarrow/Logs/Dunmarrow_mutex.log");
        std::vector<std::string> found;
        for (std::string line; std::getline(in, line);) {
            // The padded file field selects the mutex's own lines and skips the header. The marker
            // is 18 characters long (two bars, 15 for the name, one blank), so what remains is the
            // function name and the message.
            if (line.find("|qvMutex        | ") != std::string::npos) {
                found.push_back(line.substr(line.find("|qvMutex        | ") + 18));
            }
        }
        return found;
    }

    dmtest::ScopedHome home;
};

} // namespace

TEST_F(qvMutexTest, LockAndUnlockAreTracedAndTryLockIsNot) {
    qvMutex mutex("queue");
    mutex.lock("producer");
    EXPECT_FALSE(mutex.try_lock());
    mutex.unlock();
    ASSERT_TRUE(mutex.try_lock());
    mutex.unlock();
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"lock|Mutex queue producer locked", "unlock|Mutex queue unlocked",
                                        "unlock|Mutex queue unlocked"}));
}

TEST_F(qvMutexTest, LockLineIsWrittenBeforeTheWait) {
    qvMutex mutex("frames");
    // try_lock leaves no trace, so the first message to appear must come from the waiting thread.
    ASSERT_TRUE(mutex.try_lock());
    std::thread waiter([&mutex] {
        mutex.lock("waiter");
        mutex.unlock();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The waiter starts at an unknown moment, hence the polling; the deadline keeps a missing line
    // from hanging the test.
    while (messages().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The mutex is still held here, so "locked" in the log records the request and not the moment
    // of acquiring it.
    EXPECT_EQ(messages(), (std::vector<std::string>{"lock|Mutex frames waiter locked"}));
    mutex.unlock();
    waiter.join();
}
