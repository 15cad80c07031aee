/*
 * Checks the message helpers on which the exceptions' printed form rests: formatting, FFmpeg error
 * texts, file names without folders and output at a log level. Output is caught by AvLogCapture,
 * so each expected entry pairs FFmpeg's numeric level (32 info, 24 warning, 16 error) with the
 * text and its line end.
 */
#include "fftrim/Messages.h"

#include "support/AvLogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace {

using Entries = std::vector<std::pair<int, std::string>>;

} // namespace

TEST(Messages, LevelsMapToFFmpegLevelsWithALineEnd) {
    dmtest::AvLogCapture log;
    StdOut(LogLevel::Info, "info %i", 1);
    StdOut(LogLevel::Warning, "warning %s", "w");
    // StdOutText takes no format, so its percent signs must come out unchanged.
    StdOutText(LogLevel::Error, "100% plain %s");
    // A value outside the enum loses nothing: one error entry reports the level, then the text
    // itself follows as an error.
    StdOut(static_cast<LogLevel>(7), "odd");
    const Entries expected = {{32, "info 1\r\n"},
                              {24, "warning w\r\n"},
                              {16, "100% plain %s\r\n"},
                              {16, "Unknown LogLevel: 7\r\n"},
                              {16, "odd\r\n"}};
    EXPECT_EQ(log.entries, expected);
}

TEST(Messages, FormatsToTheExactLength) {
    // Long enough to show that the result is not cut to a small fixed buffer.
    const std::string longText(5000, 'x');
    EXPECT_EQ(Format("%s|%d", longText.c_str(), 42), longText + "|42");
    EXPECT_EQ(Format("%s", ""), "");
}

TEST(Messages, FFmpegErrorTexts) {
    EXPECT_EQ(GetAvError(AVERROR_EOF), "End of file");
    EXPECT_EQ(GetAvError(AVERROR(ENOENT)), "No such file or directory");
    EXPECT_EQ(GetAvError(-123456789), "-no description found-");
}

TEST(Messages, FileNamesWithoutFolders) {
    EXPECT_STREQ(getFileName("/a/b/Trimmer.cpp"), "Trimmer.cpp");
    EXPECT_STREQ(getFileName("C:\\src\\Trimmer.cpp"), "Trimmer.cpp");
    EXPECT_STREQ(getFileName("Trimmer.cpp"), "Trimmer.cpp");
}

TEST(Messages, CurrentExceptionIsPrintedWithThePlaceOfTheCall) {
    dmtest::AvLogCapture log;
    try {
        throw std::runtime_error("out of luck");
    } catch (...) {
        StdOutCurrentException("/src/Trimmer.cpp", 12, "cleanup", "step %i", 2);
    }
    try {
        // An int is no std::exception and has no message to print, so a fixed text takes its
        // place.
        throw 5;
    } catch (...) {
        StdOutCurrentException("Decoder.cpp", 3, "~Decoder", nullptr);
    }
    const Entries expected = {{16, "out of luck\r\n"},
                              {16, " => step 2\r\n[Trimmer.cpp, 12, cleanup()]\r\n"},
                              {16, "Exception of unknown type.\r\n"},
                              {16, " => \r\n[Decoder.cpp, 3, ~Decoder()]\r\n"}};
    EXPECT_EQ(log.entries, expected);
}
