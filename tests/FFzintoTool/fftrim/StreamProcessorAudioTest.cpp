/*
 * Checks how the audio processor cuts decoded frames to the kept range. The fixture opens the WAV
 * medium and a WAV output context to build the processor, but the tests hand prepareFrame frames
 * of their own, in which each sample's value tells its channel and position. The tests can
 * therefore see which samples were kept, besides the new count and timestamp. The processor
 * remembers through finished that the end was reached, so the order of calls matters.
 */
#include "fftrim/StreamProcessorAudio.h"

#include "support/EngineRun.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// An audio processor over the 48 kHz WAV fixture (time base 1/48000) that keeps 1.0 s to 2.0 s.
class AudioFrames : public testing::Test {
protected:
    AVFormatContext* input = nullptr;
    AVFormatContext* output = nullptr;
    dmtest::JsonDocument result{cJSON_CreateObject()};
    std::unique_ptr<StreamProcessor::Audio> audio;
    AVFrame* frame = av_frame_alloc();

    void SetUp() override {
        ASSERT_EQ(
            avformat_open_input(&input, dmtest::testMedia(dmtest::Media::Wav).c_str(), nullptr, nullptr), 0);
        ASSERT_GE(avformat_find_stream_info(input, nullptr), 0);
        ASSERT_GE(avformat_alloc_output_context2(&output, nullptr, "wav", nullptr), 0);
        AVStream* outputStream = avformat_new_stream(output, nullptr);
        ASSERT_GE(avcodec_parameters_copy(outputStream->codecpar, input->streams[0]->codecpar), 0);
        outputStream->time_base = input->streams[0]->time_base;
        // At 48 kHz the range runs from sample 48000, which is kept, to sample 96000, which is
        // not.
        const StreamTrimParameters trim{0, 1.0, 2.0};
        audio = std::make_unique<StreamProcessor::Audio>(&trim, input->streams[0], output, outputStream,
                                                         result.get());
    }

    void TearDown() override {
        // The processor goes first, as it was built on streams that the two contexts own.
        audio.reset();
        av_frame_free(&frame);
        avformat_free_context(output);
        avformat_close_input(&input);
    }

    // A 1024-sample frame whose sample n of channel c holds n + 10000 c.
    void makeFrame(AVSampleFormat format, int channels, int64_t pts) {
        av_frame_unref(frame);
        // Format, layout and sample count must be set before av_frame_get_buffer, which sizes the
        // planes from them.
        frame->format = format;
        av_channel_layout_default(&frame->ch_layout, channels);
        frame->nb_samples = 1024;
        frame->sample_rate = 48000;
        ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
        const bool planar = av_sample_fmt_is_planar(format);
        for (int c = 0; c < channels; ++c) {
            for (int n = 0; n < 1024; ++n) {
                // Planar formats have one plane per channel. Packed ones interleave all channels
                // in plane 0, where sample n of channel c is at n * channels + c.
                int16_t* samples = reinterpret_cast<int16_t*>(frame->extended_data[planar ? c : 0]);
                samples[planar ? n : n * channels + c] = static_cast<int16_t>(n + 10000 * c);
            }
        }
        frame->pts = pts;
        frame->pkt_dts = pts;
        frame->pkt_duration = 1024;
    }

    int16_t sample(int channel, int index) const {
        const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format));
        const int channels = frame->ch_layout.nb_channels;
        const int16_t* samples = reinterpret_cast<const int16_t*>(frame->extended_data[planar ? channel : 0]);
        return samples[planar ? index : index * channels + channel];
    }
};

} // namespace

TEST_F(AudioFrames, TheFrameHoldingTheStartKeepsItsSamplesFromTheStart) {
    for (const AVSampleFormat format : {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P}) {
        // The frame starts 100 samples before the cut, so 1024 - 100 = 924 remain. The first one
        // kept is number 100, and the last one of channel 1 holds 10000 + 100 + 923 = 11023.
        makeFrame(format, 2, 48000 - 100);
        ASSERT_TRUE(audio->prepareFrame(frame)) << format;
        EXPECT_EQ(frame->nb_samples, 924);
        EXPECT_EQ(frame->pts, 0) << "the output starts exactly at the cut";
        EXPECT_EQ(frame->pkt_duration, 0);
        EXPECT_EQ(sample(0, 0), 100);
        EXPECT_EQ(sample(1, 0), 10100);
        EXPECT_EQ(sample(1, 923), 11023);
    }
}

TEST_F(AudioFrames, TheFrameHoldingTheEndKeepsItsSamplesBeforeTheEnd) {
    // The frame covers samples 95000 to 96023. The 1000 before 96000 stay, and the timestamp
    // counts from the cut: 95000 - 48000 = 47000.
    makeFrame(AV_SAMPLE_FMT_S16, 1, 96000 - 1000);
    ASSERT_TRUE(audio->prepareFrame(frame));
    EXPECT_EQ(frame->nb_samples, 1000);
    EXPECT_EQ(frame->pts, 47000);
    EXPECT_EQ(sample(0, 999), 999);
    // Cutting a frame at the end does not finish the stream; the next frame, which starts at the
    // end, does.
    EXPECT_EQ(audio->finished, 0);

    makeFrame(AV_SAMPLE_FMT_S16, 1, 96000);
    EXPECT_FALSE(audio->prepareFrame(frame));
    EXPECT_EQ(audio->finished, 1);
    // 60000 lies inside the kept range, so this frame is refused only because finished is set.
    makeFrame(AV_SAMPLE_FMT_S16, 1, 60000);
    EXPECT_FALSE(audio->prepareFrame(frame)) << "nothing follows the end";
}

TEST_F(AudioFrames, FramesWithNothingToKeepAreDropped) {
    // Covers samples 46975 to 47998, so it ends one sample earlier than the next frame, whose last
    // sample is 47999.
    makeFrame(AV_SAMPLE_FMT_S16, 1, 48000 - 1025);
    EXPECT_FALSE(audio->prepareFrame(frame)) << "ends before the start";
    makeFrame(AV_SAMPLE_FMT_S16, 1, 48000 - 1024);
    EXPECT_FALSE(audio->prepareFrame(frame)) << "ends exactly at the start: every sample is cut";
    // This timestamp is inside the range, which leaves the missing samples as the only reason to
    // drop the frame.
    makeFrame(AV_SAMPLE_FMT_S16, 1, 50000);
    frame->nb_samples = 0;
    frame->pkt_duration = 0;
    EXPECT_FALSE(audio->prepareFrame(frame)) << "a frame without samples";
    // Frames dropped before the start, or for being empty, must not end the stream.
    EXPECT_EQ(audio->finished, 0);
}
