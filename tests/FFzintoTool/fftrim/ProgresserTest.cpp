/*
 * Checks the percentage that Progresser prints to standard output as JSON lines. The overall value
 * is the request's index plus its own fraction, divided by the number of requests and cut to a
 * whole percent.
 */
#include "fftrim/Progresser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string line(int index, int progress) {
    return "{{\"currentFileIndex\": " + std::to_string(index) +
           ", \"progress\": " + std::to_string(progress) + "}}\n";
}

// What one report prints, the throttle aside.
std::string printed(Progresser& progresser, int phase, float x) {
    progresser.nextTime = 0;
    testing::internal::CaptureStdout();
    progresser.OnFileProgress(phase, x);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(Progresser, AnalysisTakesNinetyPercentOfARequestsShare) {
    Progresser three(3);
    three.fileIndex = 1;
    EXPECT_EQ(printed(three, 1, 0.5f), line(1, 50)) << "a request without analysis uses its whole share";
    // Half of the analysis is 0.45 of the request: (1 + 0.45) / 3 gives 48.
    EXPECT_EQ(printed(three, 0, 0.5f), line(1, 48));
    EXPECT_TRUE(three.analysed);
    EXPECT_EQ(printed(three, 7, 0.9f), line(1, 48)) << "another phase repeats the last fraction";

    Progresser two(2);
    printed(two, 0, 1.0f);
    // After an analysis the other phase fills the last tenth: (0.9 + 0.05) / 2 is 47.5, printed as
    // 47.
    EXPECT_EQ(printed(two, 1, 0.5f), line(0, 47));
}

TEST(Progresser, LinesAreThrottledNotDeferred) {
    Progresser progresser(1);
    testing::internal::CaptureStdout();
    progresser.OnFileProgress(1, 0.25f);
    progresser.OnFileProgress(1, 0.75f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line(0, 25));
    // The throttled report is dropped entirely and does not even update the stored fraction.
    EXPECT_FLOAT_EQ(progresser.lastFraction, 0.25f);
}

TEST(Progresser, RunWithoutRequestsIsComplete) {
    Progresser empty(0);
    EXPECT_EQ(printed(empty, 1, 0.0f), line(0, 100));
    EXPECT_EQ(printed(empty, 0, 0.0f), line(0, 100));
}
