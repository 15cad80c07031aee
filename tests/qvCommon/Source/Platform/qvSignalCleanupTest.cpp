#include "Platform/qvSignalCleanup.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The wait status of a child process that runs body (which installs the clean-ups for that process
// only) and then waits a while for a signal to end it; it exits with 0 when none did.
int statusOfCleanupChild(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

void appendCleanupStep(const std::string& file, const std::string& line) {
    std::ofstream(file, std::ios::app) << line << "\n";
}

TEST(qvSignalCleanupTest, TheCleanupsOfThatMomentRunLastFirstThenTheSignalEndsTheProcess) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const dmtest::TempDir dir;
        const std::string steps = dir.file("steps");
        const int status = statusOfCleanupChild([&] {
            qvSignalCleanup::install();
            static qvSignalCleanup first([&] { appendCleanupStep(steps, "first"); });
            static qvSignalCleanup second([&] { appendCleanupStep(steps, "second"); });
            {
                const qvSignalCleanup gone([&] { appendCleanupStep(steps, "gone"); });
            }
            kill(getpid(), signal);
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
        EXPECT_EQ(dmtest::readFile(steps), "second\nfirst\n") << strsignal(signal);
    }
}

// A change made while holding is seen whole by the clean-up, never half.
TEST(qvSignalCleanupTest, ASignalWaitsWhileAChangeIsHeld) {
    const dmtest::TempDir dir;
    const std::string steps = dir.file("steps");
    const int status = statusOfCleanupChild([&] {
        qvSignalCleanup::install();
        const std::unique_lock<std::recursive_mutex> held = qvSignalCleanup::hold();
        kill(getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        appendCleanupStep(steps, "change");
        static qvSignalCleanup undo([&] { appendCleanupStep(steps, "undone"); });
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(dmtest::readFile(steps), "change\nundone\n");
}

// A process started with a signal ignored (under nohup, say) keeps ignoring it.
TEST(qvSignalCleanupTest, ASignalIgnoredAtTheStartStaysIgnored) {
    const dmtest::TempDir dir;
    const std::string steps = dir.file("steps");
    const int status = statusOfCleanupChild([&] {
        std::signal(SIGHUP, SIG_IGN);
        qvSignalCleanup::install();
        static qvSignalCleanup cleanup([&] { appendCleanupStep(steps, "cleanup"); });
        kill(getpid(), SIGHUP);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(dmtest::exists(steps));
}

} // namespace
