/*
 * Table-driven checks of timecode arithmetic: a start label is moved forward by a trim offset in
 * seconds at a given frame rate and compared as text. They cover carries, the wrap at midnight,
 * drop-frame labels, wide frame fields and inputs that leave the label as it was.
 */
#include "fftrim/Timecode.h"

#include "support/AvLogCapture.h"

#include <gtest/gtest.h>

namespace {

struct ShiftCase {
    const char* text;
    double seconds;
    AVRational rate;
    const char* shifted;
};

} // namespace

TEST(Timecode, ShiftsByTheTrimStart) {
    // Seconds become frames through the rate: 0.96 s at 25/1 is 24 frames, so the label ends in
    // :24. In the drop-frame row from 00:00:59;00, 60 frames are added: 30 reach the minute, which
    // opens at ;02, and 30 more give 00:01:01;02.
    const ShiftCase cases[] = {
        {"01:00:00:00", 10.0, {25, 1}, "01:00:10:00"},
        {"01:00:00:00", 0.96, {25, 1}, "01:00:00:24"},
        {"10:00:00:00", 0.48, {25, 1}, "10:00:00:12"},
        {"00:00:00:00", 2.0, {24, 1}, "00:00:02:00"},
        {"00:59:59:24", 0.04, {25, 1}, "01:00:00:00"},
        {"23:59:59:24", 0.04, {25, 1}, "00:00:00:00"},
        // Drop-frame: labels ;00 and ;01 do not exist in minutes that are not multiples of ten.
        {"00:00:59;29", 1001.0 / 30000, {30000, 1001}, "00:01:00;02"},
        {"00:00:59;00", 60 * 1001.0 / 30000, {30000, 1001}, "00:01:01;02"},
        {"00:09:59;29", 1001.0 / 30000, {30000, 1001}, "00:10:00;00"},
        {"00:00:59;59", 1001.0 / 60000, {60000, 1001}, "00:01:00;04"},
        {"00:00:00;00", 2.0, {30000, 1001}, "00:00:02;00"},
        // More than 99 frames per second need more digits.
        {"00:00:00:00", 0.5, {240, 1}, "00:00:00:120"},
        {"00:00:00:00", 0.999, {2000, 1}, "00:00:00:1998"},
        // Without a usable rate the text stays.
        {"01:00:00:00", 10.0, {0, 1}, "01:00:00:00"},
        {"01:00:00:00", 10.0, {25, 0}, "01:00:00:00"},
    };
    for (const ShiftCase& c : cases) {
        EXPECT_EQ(Timecode::recalculateTimecode(c.text, c.seconds, c.rate), c.shifted)
            << c.text << " + " << c.seconds << " s at " << c.rate.num << "/" << c.rate.den;
    }
}

TEST(Timecode, FrameNumbersBeyondFourDigitsAreRefused) {
    dmtest::AvLogCapture log;
    // 0.5 s at 30000 frames per second is frame 15000, five digits, so the input text comes back
    // unchanged.
    EXPECT_EQ(Timecode::recalculateTimecode("00:00:00:00", 0.5, {30000, 1}), "00:00:00:00");
    // Stops the test before entries[0] is read from an empty log.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0],
              std::make_pair(16, std::string("Invalid timecode structure! frames number: 15000\n")));
}

TEST(Timecode, NewTimecodesStartAtZero) {
    EXPECT_EQ(Timecode::zeroTimecode({25, 1}), "00:00:00:00");
    EXPECT_EQ(Timecode::zeroTimecode({30000, 1001}), "00:00:00;00");
    EXPECT_EQ(Timecode::zeroTimecode({60000, 1001}), "00:00:00;00");
    // 24000/1001 is fractional too, yet keeps the colon of non-drop labels.
    EXPECT_EQ(Timecode::zeroTimecode({24000, 1001}), "00:00:00:00");
}
