/*
 * Measures real sleeps with qvChrono, using lower bounds for slept time because a sleep may
 * overrun.
 */
#include "Utils/qvChrono.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

TEST(QvChrono, ReadsZeroUntilStarted) {
    qvChrono chrono;
    std::this_thread::sleep_for(2ms);
    EXPECT_EQ(chrono.getLatestSpanMicro(false), 0);
    // Asking for a restart does not start an unstarted chrono: it still reads zero after the next
    // sleep.
    EXPECT_EQ(chrono.getLatestSpanMicro(true), 0);
    std::this_thread::sleep_for(2ms);
    EXPECT_EQ(chrono.getLatestSpanNano(false), 0);
}

TEST(QvChrono, RestartMeasuresConsecutiveIntervals) {
    qvChrono chrono;
    chrono.start();
    std::this_thread::sleep_for(20ms);
    // Passing true restarts the span, so the second reading excludes the 20 ms sleep.
    const int64_t first = chrono.getLatestSpanMicro(true);
    const int64_t second = chrono.getLatestSpanMicro(false);
    EXPECT_GE(first, 20000);
    EXPECT_LT(second, first);
    std::this_thread::sleep_for(5ms);
    EXPECT_GE(chrono.getLatestSpanNano(false), 5000000);
}
