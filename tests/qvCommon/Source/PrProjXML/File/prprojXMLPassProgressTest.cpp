#include "PrProjXML/File/prprojXMLPassProgress.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// A pass over a file that is still being written, driven step by step.
class PassProgressTest : public testing::Test {
protected:
    prprojXMLGrowingFile xml;
    std::vector<float> printed;
    prprojXMLPassProgress progress{xml, [this](float share) { printed.push_back(share); }};
};

TEST_F(PassProgressTest, ValuesWaitForTheWholeSizeThenFlowAtOnce) {
    xml.publish(3);
    progress(1);
    progress(3);
    EXPECT_TRUE(printed.empty());
    xml.publish(7);
    xml.finish(QvResult::success());
    progress(6);
    // Computed as a float division by the float size, in reading order.
    EXPECT_EQ(printed, (std::vector<float>{1.0f / 7.0f, 3.0f / 7.0f, 6.0f / 7.0f}));
    progress(7);
    EXPECT_EQ(printed.back(), 1.0f);
}

// Steps of every width, up to a file of more than 4 GiB, come back as they were.
TEST_F(PassProgressTest, HeldPositionsOfAnySizeComeBackExactly) {
    const std::vector<uint64_t> positions = {0,     1,          128,        200,       16384,
                                             70000, 5000000000, 5000000001, 9999999999};
    for (const uint64_t position : positions)
        progress(position);
    xml.publish(9999999999);
    xml.finish(QvResult::success());
    progress(9999999999);
    std::vector<float> expected;
    for (const uint64_t position : positions)
        expected.push_back(static_cast<float>(position) / static_cast<float>(9999999999));
    expected.push_back(1.0f);
    EXPECT_EQ(printed, expected);
}

TEST_F(PassProgressTest, TheEndOfThePassReleasesTheHeldValues) {
    const QvResult result = progress.run([this] {
        progress(2);
        xml.publish(4);
        xml.finish(QvResult::success());
        return QvResult::error("pass failed");
    });
    EXPECT_EQ(result.messageText(), "pass failed");
    EXPECT_EQ(printed, std::vector<float>{0.5f});
}

TEST_F(PassProgressTest, AnEmptyFileIsAtZero) {
    xml.finish(QvResult::success());
    progress(0);
    EXPECT_EQ(printed, std::vector<float>{0.0f});
}

// The pass over what a failed writer left says nothing: the writer's error is the result.
TEST_F(PassProgressTest, AFailedWritingWinsOverThePassAndDropsTheValues) {
    const auto failingPasses = {
        std::function<QvResult()>([] { return QvResult::success(); }),
        std::function<QvResult()>([] { return QvResult::error("Impossible to read Input XML Stream"); }),
        std::function<QvResult()>([]() -> QvResult { throw std::runtime_error("bad line"); }),
    };
    xml.publish(10);
    progress(5);
    xml.finish(QvResult::error("not a good archive"));
    progress(10);
    for (const auto& pass : failingPasses)
        EXPECT_EQ(progress.run([&] { return pass(); }).messageText(), "not a good archive");
    EXPECT_TRUE(printed.empty());
}

TEST_F(PassProgressTest, AnExceptionOfAPassOverACompleteFileLeavesAfterTheHeldValues) {
    EXPECT_THROW(progress.run([this]() -> QvResult {
        progress(1);
        xml.publish(2);
        xml.finish(QvResult::success());
        throw std::runtime_error("bad line");
    }),
                 std::runtime_error);
    EXPECT_EQ(printed, std::vector<float>{0.5f});
}

} // namespace
