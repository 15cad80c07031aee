/*
 * Logs through QvLogSite into a LogCapture and checks the layout of the line, that a message part
 * given as a callable is not run when the level is filtered out, and that error() both logs its
 * text and returns it in a QvResult.
 */
#include "Utils/QvLogSite.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The "|"-separated fields of a log line: elapsed, level, thread, file, function, message.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    size_t begin = 0;
    // Stops after five separators, so a "|" inside the message stays in the sixth field. A line
    // with fewer separators gives fewer fields, which the size check in the test catches.
    for (size_t end = line.find('|'); fields.size() < 5 && end != std::string::npos;
         end = line.find('|', begin)) {
        fields.push_back(line.substr(begin, end - begin));
        begin = end + 1;
    }
    fields.push_back(line.substr(begin));
    return fields;
}

} // namespace

TEST(QvLogSite, LinesNameTheSiteAndJoinTextsAndIntegers) {
    dmtest::LogCapture capture(QV_LOG_INFO);
    // The folder and extension do not appear in the line: this path is logged as "Clip", padded
    // with spaces.
    const QvLogSite site("Source/Manager/Clip.cpp", "openAndInit");
    // The trailing lambda is called by log() and its returned text is joined like the other parts.
    site.log(QV_LOG_WARN, "clip ", qvUtf8String("A001"), std::string(" frame "), int64_t{-7}, " of ",
             size_t{42}, [] { return qvUtf8String(" (late)"); });

    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<std::string> fields = fieldsOf(lines[0]);
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[1], "WARN");
    EXPECT_EQ(fields[3], "Clip           ");
    EXPECT_EQ(fields[4], " openAndInit");
    EXPECT_EQ(fields[5], "clip A001 frame -7 of 42 (late)");
}

TEST(QvLogSite, NothingIsBuiltBelowTheLevel) {
    dmtest::LogCapture capture(QV_LOG_ERR);
    const QvLogSite site(__FILE__, "quiet");
    bool built = false;
    // The flag is set only if the lambda runs, so it shows that the work was skipped and not
    // merely the output.
    site.log(QV_LOG_INFO, "never ", [&built] {
        built = true;
        return std::string("built");
    });
    EXPECT_FALSE(built);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(QvLogSite, ErrorLogsTheMessageAndReturnsIt) {
    dmtest::LogCapture capture(QV_LOG_ERR);
    const QvResult result = QvLogSite(__FILE__, "convert").error("Impossible to open Input XML Stream");
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.messageText(), "Impossible to open Input XML Stream");
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Impossible to open Input XML Stream"});
}
