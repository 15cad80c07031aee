/*
 * Checks what the two exception types store and what they print. Messages are built from a format,
 * with FFmpeg's text for an error code added when one is given, and Exception2 also keeps the
 * file, line and function passed to it. Printed forms go through the FFmpeg log, where
 * AvLogCapture collects them as pairs of level and text.
 */
#include "fftrim/Exception.h"

#include "fftrim/Exception2.h"
#include "fftrim/Messages.h"
#include "support/AvLogCapture.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/error.h>
}

TEST(Exception, MessagesWithAndWithoutFFmpegErrorText) {
    EXPECT_EQ(Exception("Unknown action: %s", "x").message, "Unknown action: x");
    EXPECT_EQ(Exception(AVERROR(ENOENT), "avformat_open_input() on input file %s.", "a.mov").message,
              "avformat_open_input() on input file a.mov. AvError: No such file or directory");
    const Exception2 placed("/work/src/Render.cpp", 41, "Render", AVERROR_EOF, "av_read_frame()");
    EXPECT_EQ(placed.message, "av_read_frame() AvError: End of file");
    EXPECT_EQ(placed.file, "Render.cpp");
    EXPECT_EQ(placed.line, 41);
    EXPECT_EQ(placed.function, "Render");
    // The folder is cut at backslashes too, and an int after the format is a plain argument, not
    // an error code.
    EXPECT_EQ(Exception2("C:\\src\\Flush.cpp", 9, "flush", "plain %i", 3).file, "Flush.cpp");
}

TEST(Exception, PrintedFormNamesThePlaceOfTheThrow) {
    dmtest::AvLogCapture log;
    Exception2("x/Trimmer.cpp", 7, "Render", AVERROR_EOF, "av_read_frame()").StdOut();
    Exception("plain %s", "message").StdOut();
    try {
        throw Exception2("Decoder.cpp", 5, "GetFrame", "receive");
    } catch (...) {
        // With a null format the place of the call is still printed, after the caught exception's
        // own entry.
        StdOutCurrentException("fftrim.cpp", 9, "fftrimMain", nullptr);
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {16, "av_read_frame() AvError: End of file\r\n[Trimmer.cpp, 7, Render()]\r\n"},
        {16, "plain message\r\n"},
        {16, "receive\r\n[Decoder.cpp, 5, GetFrame()]\r\n"},
        {16, " => \r\n[fftrim.cpp, 9, fftrimMain()]\r\n"}};
    EXPECT_EQ(log.entries, expected);
}
