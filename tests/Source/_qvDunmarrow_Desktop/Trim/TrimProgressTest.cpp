/*
 * Checks the progress lines printed while clips are trimmed. An accepted update, given as a
 * percentage or as a frame number, changes the frames done for one action, and the line then shows
 * the percentage over all actions together. The tests build a list from bare frame ranges, feed it
 * updates and compare the captured stream with the exact text expected. The last test does this
 * from several threads that share one counter and one stream.
 */
#include "Trim/TrimProgress.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

TrimActionList actionsOf(const std::vector<std::pair<uint64_t, uint64_t>>& ranges) {
    auto actions = std::make_shared<std::vector<std::shared_ptr<TrimAction>>>();
    for (const auto& [start, end] : ranges) {
        auto action = std::make_shared<TrimAction>();
        action->startFrame = start;
        action->endFrame = end;
        actions->push_back(action);
    }
    return actions;
}

std::string trimProgressLine(uint64_t index, const std::string& progress) {
    return "<<{\"currentFileIndex\": " + std::to_string(index) + ",\"progress\": " + progress + "}>>\n";
}

} // namespace

TEST(TrimProgress, CountsWholeFramesOverAllActions) {
    std::ostringstream out;
    TrimProgress progress(actionsOf({{0, 10}, {100, 130}}), out);
    EXPECT_EQ(progress.totalFrames(), 40u);
    progress.updateProgressBRAW(0, 100.0f);
    progress.updateProgressBRAW(1, 50.0f);
    // 10 frames, then 10 + 15 of 40; 55 % of 10 frames counts as 5.
    progress.updateProgressBRAW(0, 55.0f);
    EXPECT_EQ(out.str(), trimProgressLine(0, "25") + trimProgressLine(1, "62.5") + trimProgressLine(0, "50"));
}

TEST(TrimProgress, R3DFramesFollowTheFloatRule) {
    std::ostringstream out;
    // The list is kept here because TrimProgress writes each action's own progress back into these
    // shared objects, which the last check reads.
    const TrimActionList actions = actionsOf({{20, 30}});
    TrimProgress progress(actions, out);
    std::string expected;
    // (frame - 20 + 1) / 10 in float: 0.7f and 0.9f are just below, so 7 and 9 frames count as 6 and 8.
    for (const char* percent : {"10", "20", "30", "40", "50", "60", "60", "80", "80", "100"})
        expected += trimProgressLine(0, percent);
    for (uint64_t frame = 20; frame < 30; ++frame)
        progress.updateProgressR3D(0, frame);
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ((*actions)[0]->progress, 1.0f);
}

TEST(TrimProgress, ActionsEndingBeforeTheyStartCountNothing) {
    std::ostringstream out;
    TrimProgress progress(actionsOf({{50, 10}, {0, 4}}), out);
    // The range 50 to 10 adds 0 frames. A plain unsigned subtraction would wrap to a huge total
    // and hold every percentage near 0.
    EXPECT_EQ(progress.totalFrames(), 4u);
    progress.updateProgressBRAW(0, 100.0f);
    progress.updateProgressR3D(0, 60);
    progress.updateProgressBRAW(1, 100.0f);
    EXPECT_EQ(out.str(), trimProgressLine(0, "0") + trimProgressLine(0, "0") + trimProgressLine(1, "100"));
}

TEST(TrimProgress, NoActionGoesAboveItsOwnFrames) {
    std::ostringstream out;
    TrimProgress progress(actionsOf({{0, 10}, {0, 10}}), out);
    // 250 % of 10 frames would be 25; it is held at 10, so 10 of 20 gives 50. Frame 5000 is held
    // in the same way and brings the total to 20 of 20.
    progress.updateProgressBRAW(0, 250.0f);
    progress.updateProgressR3D(1, 5000);
    EXPECT_EQ(out.str(), trimProgressLine(0, "50") + trimProgressLine(1, "100"));
}

TEST(TrimProgress, ZeroFramesPrintZeroAndOutsideIndexesAreRefused) {
    std::ostringstream out;
    // An empty list has no index 0, so its update prints nothing. The 7 to 7 action does exist and
    // prints 0 without a division by zero, while index 3 is refused: one line in all.
    TrimProgress empty(actionsOf({}), out);
    empty.updateProgressBRAW(0, 100.0f);
    TrimProgress zero(actionsOf({{7, 7}}), out);
    zero.updateProgressBRAW(0, 100.0f);
    zero.updateProgressR3D(3, 7);
    EXPECT_EQ(out.str(), trimProgressLine(0, "0"));
}

TEST(TrimProgress, LinesFromManyThreadsNeverInterleave) {
    std::ostringstream out;
    TrimProgress progress(actionsOf({{0, 1000}, {0, 1000}, {0, 1000}, {0, 1000}}), out);
    std::vector<std::thread> threads;
    for (uint64_t index = 0; index < 4; ++index) {
        threads.emplace_back([&progress, index] {
            for (uint64_t frame = 0; frame < 1000; ++frame)
                progress.updateProgressR3D(index, frame);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    static const std::regex framed(R"(<<\{"currentFileIndex": [0-3],"progress": [0-9.e+]+\}>>)");
    std::istringstream lines(out.str());
    size_t count = 0;
    std::string last;
    for (std::string text; std::getline(lines, text); ++count) {
        ASSERT_TRUE(std::regex_match(text, framed)) << text;
        last = text;
    }
    EXPECT_EQ(count, 4000u);
    // The last line must show 100. If a thread counted its frame and printed only after another
    // had gone further, a smaller figure could end the output.
    EXPECT_NE(last.find("\"progress\": 100}"), std::string::npos) << last;
}
