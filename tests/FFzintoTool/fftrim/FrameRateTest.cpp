/*
 * Sets the three rates of a single reused stream to each case in turn and compares what
 * streamFrameRate returns. A rate with a zero numerator counts as unknown and the next source is
 * tried. The time base comes last and is inverted, so 1001/30000 gives 30000/1001.
 */
#include "fftrim/FrameRate.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

struct FrameRateCase {
    const char* label;
    AVMediaType type;
    AVRational average;
    AVRational realBase;
    AVRational timeBase;
    AVRational expected;
};

} // namespace

// An Avid MXF can leave its average rate unknown (0/0) while its timecode needs a rate.
TEST(FrameRate, TheAverageElseTheRealBaseRateElseTheTimeBase) {
    const FrameRateCase cases[] = {
        {"the average rate", AVMEDIA_TYPE_VIDEO, {25, 1}, {50, 1}, {1, 12800}, {25, 1}},
        {"an unknown average: the real base rate", AVMEDIA_TYPE_VIDEO, {0, 0}, {25, 1}, {1, 12800}, {25, 1}},
        {"no rate at all: the time base", AVMEDIA_TYPE_VIDEO, {0, 0}, {0, 0}, {1001, 30000}, {30000, 1001}},
        {"a zero average is no rate", AVMEDIA_TYPE_VIDEO, {0, 1}, {24, 1}, {1, 24}, {24, 1}},
        {"audio has no frame rate", AVMEDIA_TYPE_AUDIO, {0, 0}, {0, 0}, {1, 48000}, {0, 0}},
        {"nothing known", AVMEDIA_TYPE_VIDEO, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    };
    AVFormatContext* context = avformat_alloc_context();
    ASSERT_NE(context, nullptr);
    AVStream* stream = avformat_new_stream(context, nullptr);
    ASSERT_NE(stream, nullptr);
    for (const FrameRateCase& c : cases) {
        stream->codecpar->codec_type = c.type;
        stream->avg_frame_rate = c.average;
        stream->r_frame_rate = c.realBase;
        stream->time_base = c.timeBase;
        const AVRational rate = streamFrameRate(stream);
        // Numerator and denominator are compared separately because 0/0, the result when nothing
        // is known, has no value to compare.
        EXPECT_EQ(rate.num, c.expected.num) << c.label;
        EXPECT_EQ(rate.den, c.expected.den) << c.label;
    }
    // This frees the stream too, as it belongs to the context.
    avformat_free_context(context);
}
