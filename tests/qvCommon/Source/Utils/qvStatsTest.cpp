/*
 * Takes qvStats through start, addStat and finish, and checks the figures that finish computes,
 * the text built from them, and counting from several threads.
 */
#include "Utils/qvStats.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(QvStats, MeanDeviationAndText) {
    qvStats stats;
    stats.start(false);
    for (uint64_t v : {2, 4, 4, 4, 5, 5, 7, 9}) {
        stats.addStat(v);
    }
    stats.finish();
    EXPECT_EQ(stats.minValue, 2u);
    EXPECT_EQ(stats.maxValue, 9u);
    EXPECT_DOUBLE_EQ(stats.mean, 5.0);
    // The squared distances from 5 add up to 32; divided by all 8 samples that is 4, whose root is
    // 2.
    EXPECT_DOUBLE_EQ(stats.standardDeviation, 2.0);
    EXPECT_EQ(stats.toString(1.0, false), "[2.000000 ; 5.000000 \xC2\xB1 2.000000 ; 9.000000 ] #8");
    // The factor 0.5 turns 5 into 2.5, shown as 3, and 9 into 4.5, shown as 5.
    EXPECT_EQ(stats.toString(0.5, true), "[1 ; 3 \xC2\xB1 1 ; 5 ] #8"); // halves away from zero
}

TEST(QvStats, FinishRunsOnceAndEmptyGivesMinusOne) {
    qvStats stats;
    EXPECT_EQ(stats.toString(1.0, false), " No stat recorded ");
    stats.finish();
    EXPECT_EQ(stats.mean, -1.0);
    EXPECT_EQ(stats.standardDeviation, -1.0);
    // A sample added after finish changes nothing until start begins a new round.
    stats.addStat(10);
    stats.finish();
    EXPECT_EQ(stats.mean, -1.0);

    stats.start(false);
    EXPECT_EQ(stats.count, 0u);
    EXPECT_EQ(stats.minValue, qvStats::kUnset);
    EXPECT_EQ(stats.mean, -1.0); // kept until the next finish
    stats.addStat(10);
    stats.finish();
    EXPECT_EQ(stats.mean, 10.0);
}

TEST(QvStats, ThreadSafeCountsEverySample) {
    qvStats stats;
    stats.start(true);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&stats] {
            for (uint64_t i = 1; i <= 1000; ++i) {
                stats.addStat(i);
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    stats.finish();
    EXPECT_EQ(stats.count, 4000u);
    // The numbers 1 to 1000 sum to 500500, once per thread.
    EXPECT_EQ(stats.sum, 4u * 500500u);
    EXPECT_DOUBLE_EQ(stats.mean, 500.5);
}
