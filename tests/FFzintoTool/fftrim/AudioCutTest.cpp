#include "support/DecodedMedia.h"
#include "support/EngineRun.h"
#include "support/FileContent.h"
#include "support/MediaProbe.h"
#include "support/ProgramStream.h"
#include "support/TempDir.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using dmtest::Media;

// The AAC encoder's priming samples, which Matroska cannot hide.
constexpr long kAacPriming = 1024;
// How far an impulse may move through decoding and re-encoding.
constexpr long kSmearing = 2;
constexpr long kSamplesPerFrame = 48000 / 25;

struct AudioCutCase {
    const char* label;
    Media media;
    const char* timeMode;
    const char* members;
    const char* extension;
    // The input's first and last kept samples.
    long first;
    long last;
    // Samples before the first kept one in the decoded output: the priming that the container cannot hide.
    long priming;
    // The codec's frame: the decoder gives whole ones.
    long frame = 1024;
};

// The output's audio stream duration in its time base (1/48000 for these outputs), -1 when it has none.
long audioDuration(const std::string& path) {
    for (const dmtest::StreamProbe& stream : dmtest::probeMedia(path).streams) {
        if (stream.type == "audio") {
            return stream.duration == INT64_MIN ? -1 : static_cast<long>(stream.duration);
        }
    }
    return -2;
}

// The input's impulses between first and last, counted from first and moved by priming.
std::vector<long> expectedImpulses(long first, long last, long priming) {
    std::vector<long> positions;
    for (long p = dmtest::kFirstImpulse; p <= last; p += dmtest::kImpulseSpacing) {
        if (p >= first) {
            positions.push_back(p - first + priming);
        }
    }
    return positions;
}

void expectImpulsesAt(const std::vector<long>& found, const std::vector<long>& expected, const char* label) {
    ASSERT_EQ(found.size(), expected.size()) << label;
    for (size_t i = 0; i < found.size(); ++i) {
        if (std::labs(found[i] - expected[i]) > kSmearing) {
            ADD_FAILURE() << label << ": impulse " << i << " at " << found[i] << " instead of "
                          << expected[i];
            return;
        }
    }
}

// How far from its place an impulse's peak is looked for.
constexpr long kPeakRadius = 100;
// What counts as an impulse after a lossy codec (the impulse media's are 0.8), and how close two may be.
constexpr float kPeakLevel = 0.2f;
constexpr long kPeakGap = 200;
// How far an impulse's amplitude may stray from the one of FFmpeg's re-encode of the same samples.
constexpr float kAmplitudeTolerance = 0.2f;
// The end of a re-encode that its own end may have changed.
constexpr long kReferenceTail = 2048;

// FFmpeg's own re-encode with the codec arguments of the input's audio from sample first on (count samples,
// or 0.2 s with count 0), decoded from the input's beginning and written as the engine's output is (so that
// the container keeps or hides the encoder's priming as it does there): what re-encoding alone leaves of
// the samples after a cut.
std::vector<float> reencodedFrom(const std::string& input, long first, long count,
                                 const std::vector<std::string>& codec, const std::string& path) {
    std::string trim = "atrim=start_sample=" + std::to_string(first);
    if (count > 0) {
        trim += ":end_sample=" + std::to_string(first + count);
    }
    std::vector<std::string> args = {"-i", input, "-map", "0:a:0", "-af", trim + ",asetpts=PTS-STARTPTS"};
    if (count == 0) {
        args.insert(args.end(), {"-t", "0.2"});
    }
    args.push_back("-c:a");
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(path);
    dmtest::runFfmpeg(args);
    return dmtest::decodedAudio(path);
}

// The output holds the impulses of FFmpeg's re-encode of the same samples (up to the re-encode's tail), the
// ones right after the cut included: each in the same place with about the same amplitude, and no other.
void expectImpulsesAsReencoded(const std::vector<float>& output, const std::vector<float>& reference,
                               const std::string& label) {
    const long until = static_cast<long>(reference.size()) - kReferenceTail;
    const auto peaksBefore = [until](const std::vector<float>& samples) {
        std::vector<dmtest::Peak> peaks = dmtest::peaksAbove(samples, kPeakLevel, kPeakGap);
        while (!peaks.empty() && peaks.back().position >= until) {
            peaks.pop_back();
        }
        return peaks;
    };
    const std::vector<dmtest::Peak> expected = peaksBefore(reference);
    const std::vector<dmtest::Peak> found = peaksBefore(output);
    ASSERT_FALSE(expected.empty()) << label;
    ASSERT_EQ(found.size(), expected.size())
        << label << ": the first impulse at "
        << (found.empty() ? std::string("none") : std::to_string(found.front().position)) << " ("
        << (found.empty() ? 0.0f : found.front().magnitude) << ") where re-encoding has it at "
        << expected.front().position << " (" << expected.front().magnitude << ")";
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_LE(std::labs(found[i].position - expected[i].position), kSmearing)
            << label << ": impulse " << i << " at " << found[i].position << " instead of "
            << expected[i].position;
        EXPECT_NEAR(found[i].magnitude, expected[i].magnitude, kAmplitudeTolerance * expected[i].magnitude)
            << label << ": impulse " << i << " at " << expected[i].position;
    }
}

// A request of one of the cases below, with its main stream.
template <typename Case>
std::string audioCutRequest(const Case& c, const std::string& output) {
    return dmtest::requestJson("trim", c.timeMode, dmtest::testMedia(c.media),
                               "\"OutputFile\": " + dmtest::jsonText(output) + ", " + c.members);
}

struct CutStartCase {
    const char* label;
    Media media;
    const char* timeMode;
    const char* members;
    const char* extension;
    // The ffmpeg tool's encoder arguments that re-encode as the engine does: the input's codec at its bit
    // rate (AAC at 128 kbit/s at least).
    std::vector<std::string> codec;
    // The input's first kept sample; for a frame trim from a picture (fromPicture) the one that plays
    // with that picture.
    long first;
};

// A frame trim's first kept sample: the one that plays with the picture where the trim starts.
constexpr long fromPicture(long picture) {
    return -1 - picture;
}
constexpr long kFromPicture12 = fromPicture(12);
// The encoders as the engine runs them on the test media.
const std::vector<std::string> kAac128 = {"aac", "-b:a", "128k"};
const std::vector<std::string> kMp2 = {"mp2"};
const std::vector<std::string> kMp3 = {"libmp3lame"};
const std::vector<std::string> kVorbis = {"libvorbis"};
const std::vector<std::string> kOpus = {"libopus"};

// The input's first kept sample of the case.
template <typename Case>
long firstKept(const Case& c) {
    return c.first < 0
               ? dmtest::audioSampleAtPicture(dmtest::testMedia(c.media), static_cast<int>(-1 - c.first))
               : c.first;
}

struct StartShape {
    const char* label;
    const char* timeMode;
    const char* members;
    // The input's first and last kept samples.
    long first;
    long last;
};

struct StartCodec {
    const char* label;
    Media media;
    const char* extension;
};

struct KeptSamplesCase {
    std::string label;
    Media media;
    const char* timeMode;
    const char* members;
    const char* extension;
    // The input's first and last kept samples.
    long first;
    long last;
};

// The MP3 encoder's delay (LAME's own and its decoder's): an MP3's decoded samples start after it, and
// Matroska cannot mark it.
constexpr long kMp3Priming = 1105;

// Each case's output holds the impulses of its kept samples in place, declares its audio, and its video,
// as long as they are, and decodes to at least them and, when decodedPast is not 0, fewer than
// decodedPast more.
void expectTracksOfKeptSamples(const dmtest::EngineRun& run, std::span<const KeptSamplesCase> cases,
                               const std::vector<std::string>& outputs, long decodedPast) {
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const KeptSamplesCase& c = cases[i];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), std::vector<std::string>{})
            << c.label;
        const std::vector<float> samples = dmtest::decodedAudio(outputs[i]);
        expectImpulsesAt(dmtest::impulsePositions(samples), expectedImpulses(c.first, c.last, 0),
                         c.label.c_str());
        const long kept = c.last - c.first + 1;
        EXPECT_GE(static_cast<long>(samples.size()), kept) << c.label;
        if (decodedPast != 0) {
            EXPECT_LT(static_cast<long>(samples.size()), kept + decodedPast) << c.label;
        }
        EXPECT_EQ(audioDuration(outputs[i]), kept) << c.label;
        for (const dmtest::StreamProbe& stream : dmtest::probeMedia(outputs[i]).streams) {
            if (stream.type == "video") {
                EXPECT_DOUBLE_EQ(stream.seconds, static_cast<double>(kept) / 48000) << c.label;
            }
        }
    }
}

} // namespace

// Re-encoded audio starts with the input's sample at the cut: nothing is inserted at the cut, so every
// impulse keeps its distance from the cut.
TEST(AudioCut, ReEncodedAudioKeepsEverySamplePosition) {
    const AudioCutCase cases[] = {
        {"frames 13 to 50 to MOV (from frame 12)", Media::ImpulseMov, "frame",
         "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 50", "mov",
         12 * kSamplesPerFrame, 61 * kSamplesPerFrame - 1, 0},
        {"frames 13 to 50 to MP4", Media::ImpulseMov, "frame",
         "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 50", "mp4",
         12 * kSamplesPerFrame, 61 * kSamplesPerFrame - 1, 0},
        {"frames 13 to 50 to Matroska", Media::ImpulseMov, "frame",
         "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 50", "mkv",
         12 * kSamplesPerFrame, 61 * kSamplesPerFrame - 1, kAacPriming},
        {"0.5 s to 1.5 s to M4A", Media::ImpulseM4a, "sample",
         "\"MainStreamIndex\": 0, \"StartTime\": 0.5, \"EndTime\": 1.5", "m4a", 24000, 71999, 0},
        {"samples 30000 to 77999 to MOV", Media::ImpulseM4a, "sample",
         "\"MainStreamIndex\": 0, \"StartMainStreamSampleIndex\": 30000, \"EndMainStreamSampleIndex\": 77999",
         "mov", 30000, 77999, 0},
        {"0.5 s to 1.5 s to Matroska", Media::ImpulseM4a, "sample",
         "\"MainStreamIndex\": 0, \"StartTime\": 0.5, \"EndTime\": 1.5", "mkv", 24000, 71999, kAacPriming},
        {"MP2, its samples converted for the encoder: frames 13 to 20 to MOV", Media::Mp2Mov, "frame",
         "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 20", "mov",
         12 * kSamplesPerFrame, 25 * kSamplesPerFrame - 1, 0, 1152},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, audioCutRequest<AudioCutCase>, outputs);
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const AudioCutCase& c = cases[i];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), std::vector<std::string>{})
            << c.label;
        const std::vector<float> samples = dmtest::decodedAudio(outputs[i]);
        expectImpulsesAt(dmtest::impulsePositions(samples), expectedImpulses(c.first, c.last, c.priming),
                         c.label);
        // The decoder gives whole frames; MOV and MP4 say where the last one really ends.
        const long kept = c.last - c.first + 1;
        EXPECT_GE(static_cast<long>(samples.size()), kept + c.priming) << c.label;
        EXPECT_LT(static_cast<long>(samples.size()), kept + c.priming + c.frame) << c.label;
        const long duration = audioDuration(outputs[i]);
        if (c.priming == 0) {
            EXPECT_EQ(duration, kept) << c.label;
        } else {
            EXPECT_EQ(duration, -1) << c.label;
        }
    }
}

// Decoding starts the codec's pre-roll before the cut (AAC's overlapping transforms, MP2's synthesis
// filter, MP3's bit reservoir, Vorbis's overlapping windows) and reads the packets before the cut that a
// reader seeking by file position puts before the video's start: the impulses right after the cut come out
// as FFmpeg's re-encode of the same samples leaves them. Where the container times packets coarser than a
// sample (Matroska and FLV in milliseconds, AVI by whole MP3 packets), each frame is placed on the codec's
// frame boundaries: at 44.1 kHz most AAC frames begin between two milliseconds, and the first frame decoded
// after the seek for a cut at 1.943 s, placed by its time alone, lay 28 samples before its place. Decoded
// from the packet holding the cut, or after it, they were gone, weak or moved. H.264 read from AVI is cut
// beside its first kept picture where the ffmpeg tool shows it, at its DTS: where the ffmpeg tool's writer
// started the video after MP3's encoder delay, an empty frame follows the first picture, and the sound was
// cut a frame late (two from the first GOP).
TEST(AudioCut, TheSamplesRightAfterTheCutDecodeAsInTheWholeStream) {
    const char* const frames13To52 =
        "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 52";
    const char* const frames49To70 =
        "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 49, \"EndMainStreamFrameIndex\": 70";
    const CutStartCase cases[] = {
        {"AAC, 5 samples after sample 14495, to M4A", Media::ImpulseM4a, "sample",
         "\"MainStreamIndex\": 0, \"StartMainStreamSampleIndex\": 14495, \"EndMainStreamSampleIndex\": 33694",
         "m4a", kAac128, 14495},
        {"AAC, 5 samples after sample 28895, to MOV", Media::ImpulseM4a, "sample",
         "\"MainStreamIndex\": 0, \"StartMainStreamSampleIndex\": 28895, \"EndMainStreamSampleIndex\": 47999",
         "mov", kAac128, 28895},
        {"AAC, frames 5 to 30 from the first GOP, to MP4", Media::ImpulseMov, "frame",
         "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 5, \"EndMainStreamFrameIndex\": 30", "mp4",
         kAac128, 0},
        {"AAC, frames 5 to 30 from the first GOP, to MOV", Media::ImpulseMov, "frame",
         "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 5, \"EndMainStreamFrameIndex\": 30", "mov",
         kAac128, 0},
        {"MP2, 5 samples after sample 19295 in the first half of its frame, to MOV", Media::Mp2Mov, "sample",
         "\"MainStreamIndex\": 1, \"StartMainStreamSampleIndex\": 19295, \"EndMainStreamSampleIndex\": 38494",
         "mov", kMp2, 19295},
        {"AAC in Matroska, frames 13 to 52, to Matroska", Media::AacMkv, "frame", frames13To52, "mkv",
         kAac128, kFromPicture12},
        {"AAC in Matroska, frames 13 to 52, to MP4", Media::AacMkv, "frame", frames13To52, "mp4", kAac128,
         kFromPicture12},
        {"AAC in FLV, frames 13 to 52, to MP4", Media::AacFlv, "frame", frames13To52, "mp4", kAac128,
         kFromPicture12},
        {"AAC at 44.1 kHz in Matroska, frames 49 to 70, to Matroska", Media::Aac44Mkv, "frame", frames49To70,
         "mkv", kAac128, fromPicture(48)},
        {"AAC at 44.1 kHz in FLV, frames 49 to 70, to MP4", Media::Aac44Flv, "frame", frames49To70, "mp4",
         kAac128, fromPicture(48)},
        {"MP3 in MOV, frames 13 to 52, to MOV", Media::Mp3Mov, "frame", frames13To52, "mov", kMp3,
         kFromPicture12},
        {"MP3 in MPEG-TS, frames 13 to 52, to MOV", Media::Mp3Ts, "frame", frames13To52, "mov", kMp3,
         kFromPicture12},
        {"Vorbis in WebM, frames 13 to 52, to WebM", Media::VorbisWebm, "frame", frames13To52, "webm",
         kVorbis, kFromPicture12},
        {"MP3 in AVI, samples 25000 to 72999, to MP3", Media::Mp3Avi, "sample",
         "\"MainStreamIndex\": 1, \"StartMainStreamSampleIndex\": 25000, \"EndMainStreamSampleIndex\": 72999",
         "mp3", kMp3, 25000},
        {"MP3 in AVI, frames 3 to 20 from the first GOP, to MOV", Media::Mp3Avi, "frame",
         "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 3, \"EndMainStreamFrameIndex\": 20", "mov",
         kMp3, fromPicture(0)},
        {"MP3 in AVI, frames 24 to 60, to MOV", Media::Mp3Avi, "frame",
         "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 24, \"EndMainStreamFrameIndex\": 60", "mov",
         kMp3, fromPicture(24)},
        {"MP3 in AVI, frames 36 to 70, to AVI", Media::Mp3Avi, "frame",
         "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 36, \"EndMainStreamFrameIndex\": 70", "avi",
         kMp3, fromPicture(36)},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, audioCutRequest<CutStartCase>, outputs);
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const CutStartCase& c = cases[i];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), std::vector<std::string>{})
            << c.label;
        const std::vector<float> reference =
            reencodedFrom(dmtest::testMedia(c.media), firstKept(c), 0, c.codec,
                          dir.file("reference" + std::to_string(i) + "." + c.extension));
        expectImpulsesAsReencoded(dmtest::decodedAudio(outputs[i]), reference, c.label);
    }
}

// The first AC-3 or MP2 packet holds the encoder's delay, which the decoder drops: times and sample
// indices count the samples the decoder gives, so a start inside that first frame keeps every impulse in
// its place (it came out 213 or 280 samples early, and a sample index there was not found).
TEST(AudioCut, AStartInsideTheFirstFrameCountsTheSamplesTheDecoderGives) {
    const StartShape shapes[] = {
        {"frames 5 to 30, from the first GOP", "frame",
         "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 5, \"EndMainStreamFrameIndex\": 30", 0,
         37 * kSamplesPerFrame - 1},
        {"only an end time", "sample", "\"MainStreamIndex\": 1, \"EndTime\": 1.0", 0, 47999},
        {"from 10 ms", "sample", "\"MainStreamIndex\": 1, \"StartTime\": 0.01, \"EndTime\": 1.0", 480, 47999},
        {"samples 50 to 47999", "sample",
         "\"MainStreamIndex\": 1, \"StartMainStreamSampleIndex\": 50, \"EndMainStreamSampleIndex\": 47999",
         50, 47999},
    };
    const StartCodec codecs[] = {{"AC-3 in MP4 to MOV", Media::Ac3ImpulseMp4, "mov"},
                                 {"MP2 in MOV to MP4", Media::Mp2Mov, "mp4"}};
    std::vector<KeptSamplesCase> cases;
    for (const StartCodec& codec : codecs) {
        for (const StartShape& shape : shapes) {
            cases.push_back({std::string(codec.label) + ", " + shape.label, codec.media, shape.timeMode,
                             shape.members, codec.extension, shape.first, shape.last});
        }
    }
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, audioCutRequest<KeptSamplesCase>, outputs);
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const KeptSamplesCase& c = cases[i];
        const std::vector<std::string> errors = dmtest::memberTexts(run.result(static_cast<int>(i)), "Error");
        EXPECT_EQ(errors, std::vector<std::string>{}) << c.label;
        if (!errors.empty()) {
            continue;
        }
        expectImpulsesAt(dmtest::impulsePositions(dmtest::decodedAudio(outputs[i])),
                         expectedImpulses(c.first, c.last, 0), c.label.c_str());
    }
}

// AC-3's and MP2's encoders keep their delay's last samples when drained: silence after the last sample
// pushes them out, and the packets end with it, so the track is as long as the request (AC-3 lost up to
// 256 samples, or added up to 1280 of silence). Each makes the encoder's last frame keep requested samples.
TEST(AudioCut, TheTrackEndsWithTheLastRequestedSample) {
    const KeptSamplesCase cases[] = {
        {"AC-3, 72000 samples to 10 samples after an impulse, to MOV", Media::Ac3ImpulseMp4, "sample",
         "\"MainStreamIndex\": 1, \"StartMainStreamSampleIndex\": 4910, \"EndMainStreamSampleIndex\": 76909",
         "mov", 4910, 76909},
        {"AC-3, 72030 samples to 10 samples after an impulse, to MOV", Media::Ac3ImpulseMp4, "sample",
         "\"MainStreamIndex\": 1, \"StartMainStreamSampleIndex\": 4880, \"EndMainStreamSampleIndex\": 76909",
         "mov", 4880, 76909},
        {"MP2, 72480 samples to 10 samples after an impulse, to MP4", Media::Mp2Mov, "sample",
         "\"MainStreamIndex\": 1, \"StartMainStreamSampleIndex\": 4430, \"EndMainStreamSampleIndex\": 76909",
         "mp4", 4430, 76909},
        {"AC-3, frames 13 to 20 (12 to 24), to MP4", Media::Ac3ImpulseMp4, "frame",
         "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 20", "mp4",
         12 * kSamplesPerFrame, 25 * kSamplesPerFrame - 1},
        {"MP2, frames 13 to 20 (12 to 24), to MOV", Media::Mp2Mov, "frame",
         "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 20", "mov",
         12 * kSamplesPerFrame, 25 * kSamplesPerFrame - 1},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, audioCutRequest<KeptSamplesCase>, outputs);
    // AC-3 and MP2 decode to the silence given to their encoders too.
    expectTracksOfKeptSamples(run, cases, outputs, 0);
}

// A DVD LPCM packet is timed by the first frame that begins inside it, after the end of the frame before:
// the stream is decoded from its first packet and each frame placed where the one before it ended, so that
// a cut by sample indices keeps every impulse in place. Decoded from the packet holding the cut, 24-bit
// LPCM came out as noise: its decoder carries an incomplete group of samples over from the packet before.
// 5.1 comes out as "5.1(side)", the same channels in the layout the encoder takes (it failed to open).
TEST(AudioCut, DvdLpcmIsCutOnTheRequestedSample) {
    const char* const samples30000To77999 =
        "\"MainStreamIndex\": 1, \"StartMainStreamSampleIndex\": 30000, \"EndMainStreamSampleIndex\": 77999";
    const KeptSamplesCase cases[] = {
        {"16-bit stereo to MPEG-PS", Media::LpcmImpulseVob, "sample", samples30000To77999, "mpg", 30000,
         77999},
        {"24-bit mono to VOB", Media::Lpcm24ImpulseVob, "sample", samples30000To77999, "vob", 30000, 77999},
        {"16-bit 5.1 to MPEG-PS", Media::Lpcm51ImpulseVob, "sample", samples30000To77999, "mpg", 30000,
         77999},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, audioCutRequest<KeptSamplesCase>, outputs);
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const KeptSamplesCase& c = cases[i];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), std::vector<std::string>{})
            << c.label;
        const std::vector<float> samples = dmtest::decodedAudio(outputs[i]);
        expectImpulsesAt(dmtest::impulsePositions(samples), expectedImpulses(c.first, c.last, 0),
                         c.label.c_str());
        EXPECT_EQ(static_cast<long>(samples.size()), c.last - c.first + 1) << c.label;
    }
}

namespace {

// Cuts the DVD LPCM of the medium (its stream 1) from sample first to sample last into output.
dmtest::EngineRun cutDvdLpcmSamples(const std::string& input, const std::string& output, long first,
                                    long last) {
    return dmtest::runEngine(dmtest::requestJson(
        "trim", "sample", input,
        "\"OutputFile\": " + dmtest::jsonText(output) +
            ", \"MainStreamIndex\": 1, \"StartMainStreamSampleIndex\": " + std::to_string(first) +
            ", \"EndMainStreamSampleIndex\": " + std::to_string(last)));
}

int audioBitsOf(const std::string& path) {
    for (const dmtest::StreamProbe& stream : dmtest::probeMedia(path).streams) {
        if (stream.type == "audio") {
            return stream.bitsPerSample;
        }
    }
    return 0;
}

} // namespace

// 20-bit DVD LPCM comes out as 24-bit, its header saying so, holding the input's samples unchanged: FFmpeg's
// encoder writes 16 or 24 bits, and the output's header said 20 bits over 24-bit samples.
TEST(AudioCut, TwentyBitDvdLpcmComesOutAs24BitHoldingItsSamples) {
    const std::string& input = dmtest::testMedia(Media::Lpcm20ImpulseVob);
    const dmtest::TempDir dir;
    const std::string output = dir.file("out.vob");
    const dmtest::EngineRun run = cutDvdLpcmSamples(input, output, 30000, 77999);
    ASSERT_EQ(run.code, 0);
    ASSERT_EQ(dmtest::memberTexts(run.result(0), "Error"), std::vector<std::string>{});
    EXPECT_EQ(audioBitsOf(input), 20);
    EXPECT_EQ(audioBitsOf(output), 24);
    const auto samplesOf = [](const std::string& path) {
        return dmtest::ffmpegOutput({"-i", path, "-map", "0:a:0", "-f", "s32le", "-"});
    };
    const size_t bytesPerSample = 2 * sizeof(int32_t);
    EXPECT_TRUE(samplesOf(output) == samplesOf(input).substr(30000 * bytesPerSample, 48000 * bytesPerSample));
}

// A program stream's packs declare the rate of the multiplex from the bit rates of the streams it carries: a
// 20-bit DVD LPCM trim's declare the bit rate of the 24-bit LPCM that the encoder writes, so that the rate
// covers the bytes the packs carry each second (taken from the 20-bit input, it fell 15% short of them).
TEST(AudioCut, TwentyBitDvdLpcmTrimDeclaresTheMultiplexRateOfItsSound) {
    const dmtest::TempDir dir;
    const std::string output = dir.file("out.vob");
    const dmtest::EngineRun run =
        cutDvdLpcmSamples(dmtest::testMedia(Media::Lpcm20ImpulseVob), output, 0, 47999);
    ASSERT_EQ(run.code, 0);
    ASSERT_EQ(dmtest::memberTexts(run.result(0), "Error"), std::vector<std::string>{});
    const std::string bytes = dmtest::readFile(output);
    const std::vector<int> rates = dmtest::packMuxRates(bytes);
    ASSERT_FALSE(rates.empty());
    EXPECT_EQ(std::count(rates.begin(), rates.end(), rates.front()), static_cast<long>(rates.size()));
    // One second of sound; the rate counts 50 bytes a second, and the writer adds 5% and 10 kbit/s to the
    // streams' bit rates for the headers.
    const long carried = static_cast<long>(bytes.size());
    EXPECT_GE(rates.front() * 50L, carried);
    EXPECT_LE(rates.front() * 50L, carried * 11 / 10);
}

namespace {

// Where a cut of the input's samples first to last puts the input's impulses among them, each gap in the
// sound after the first kept sample kept as silence.
std::vector<long> impulsesKeptAcrossGaps(const std::string& input, long first, long last,
                                         const std::vector<dmtest::SoundGap>& gaps) {
    std::vector<long> kept;
    for (const long p : dmtest::impulsePositions(dmtest::decodedAudio(input))) {
        if (p >= first && p <= last) {
            kept.push_back(p - first + dmtest::gapSamplesBefore(p, gaps) -
                           dmtest::gapSamplesBefore(first, gaps));
        }
    }
    return kept;
}

} // namespace

// The sample indices of DVD LPCM count its decoded samples; a cut across a gap in its sound keeps the gap,
// as silence between the samples before and after it, so that every impulse keeps its place (the sound
// after the gap came out 9600 samples early), also the one in the packet that the first frame after the
// gap times, which ends the frame before the gap.
TEST(AudioCut, DvdLpcmKeepsAGapInTheSound) {
    const long first = 120000;
    const long last = 167999;
    const std::string& input = dmtest::testMedia(Media::LpcmGapImpulseVob);
    const dmtest::TempDir dir;
    const std::string output = dir.file("out.vob");
    const dmtest::EngineRun run = cutDvdLpcmSamples(input, output, first, last);
    ASSERT_EQ(run.code, 0);
    ASSERT_EQ(dmtest::memberTexts(run.result(0), "Error"), std::vector<std::string>{});
    const std::vector<long> expected =
        impulsesKeptAcrossGaps(input, first, last, {{dmtest::kSoundGapAt, dmtest::kSoundGap}});
    const std::vector<float> samples = dmtest::decodedAudio(output);
    expectImpulsesAt(dmtest::impulsePositions(samples), expected, "across the gap");
    EXPECT_EQ(static_cast<long>(samples.size()), last - first + 1 + dmtest::kSoundGap);
}

namespace {

struct GapCutCase {
    const char* label;
    Media media;
    const char* extension;
    // The main stream, and the input's first and last kept samples.
    int stream;
    long first;
    long last;
    std::vector<dmtest::SoundGap> gaps;
    // How far an impulse may lie from its place.
    long slack = kSmearing;
};

std::string gapCutRequest(const GapCutCase& c, const std::string& output) {
    return dmtest::requestJson("trim", "sample", dmtest::testMedia(c.media),
                               "\"OutputFile\": " + dmtest::jsonText(output) +
                                   ", \"MainStreamIndex\": " + std::to_string(c.stream) +
                                   ", \"StartMainStreamSampleIndex\": " + std::to_string(c.first) +
                                   ", \"EndMainStreamSampleIndex\": " + std::to_string(c.last));
}

// Each case's output holds the input's impulses from its first to its last kept sample where the gaps in the
// sound after the first put them, and is as long as those samples and gaps.
void expectGapCuts(const dmtest::EngineRun& run, std::span<const GapCutCase> cases,
                   const std::vector<std::string>& outputs) {
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const GapCutCase& c = cases[i];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), std::vector<std::string>{})
            << c.label;
        const std::vector<long> expected =
            impulsesKeptAcrossGaps(dmtest::testMedia(c.media), c.first, c.last, c.gaps);
        const std::vector<float> samples = dmtest::decodedAudio(outputs[i]);
        const std::vector<long> found = dmtest::impulsePositions(samples);
        ASSERT_EQ(found.size(), expected.size()) << c.label;
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_LE(std::labs(found[k] - expected[k]), c.slack)
                << c.label << ": impulse " << k << " at " << found[k] << " instead of " << expected[k];
        }
        // MOV, M4A and Ogg declare the track's length (Vorbis decodes past it); the other outputs decode to
        // it.
        const std::string extension = c.extension;
        const bool declared = extension == "mov" || extension == "m4a" || extension == "ogg";
        const long length = declared ? audioDuration(outputs[i]) : static_cast<long>(samples.size());
        const long kept = c.last - c.first + 1 + dmtest::gapSamplesBefore(c.last, c.gaps) -
                          dmtest::gapSamplesBefore(c.first, c.gaps);
        EXPECT_LE(std::labs(length - kept), c.slack) << c.label << ": " << length << " samples";
    }
}

} // namespace

// A gap in the sound of any codec (a jump in its times) stays a gap in a cut across it: silence of its length
// is encoded, so that each impulse after it keeps its place, and sample indices count the samples decoded
// (the gap is not counted). The sound after a gap came out early by the gap's length. The silence is encoded
// a second at most at a time, as often as the gap needs: the sound after a gap of 1.5 s kept its place. At a
// second gap in DVD LPCM, the packet that holds the end of the writer's frame before it is split where the
// writer's frames begin as learnt after the first gap, which is no whole number of frames long. Matroska
// places a frame after a gap off the codec's frame boundaries to within half a millisecond, as its time says,
// and a jump of a few milliseconds in its times is a gap too. A frame that Ogg's reader times by the end of
// its packet, where Vorbis changes its block size, follows the frame before: no gap.
TEST(AudioCut, AGapInTheSoundStaysAGap) {
    const std::vector<dmtest::SoundGap> gaps(std::begin(dmtest::kSoundGaps), std::end(dmtest::kSoundGaps));
    const long halfMillisecond = 24;
    const GapCutCase cases[] = {
        {"AAC in MP4 across gaps of 0.2 s and 1 s, to MOV", Media::AacGapsMp4, "mov", 1, 20000, 100000, gaps},
        {"AAC in Matroska across gaps of 0.2 s and 1 s, to MOV", Media::AacGapsMkv, "mov", 1, 20000, 100000,
         gaps, halfMillisecond + kSmearing},
        {"AC-3 in MPEG-TS across gaps of 0.2 s and 1 s, to MOV", Media::Ac3GapsTs, "mov", 1, 20000, 100000,
         gaps},
        {"PCM in Matroska across gaps of 0.2 s and 1 s, to MOV", Media::PcmGapsMkv, "mov", 1, 20000, 100000,
         gaps, halfMillisecond + kSmearing},
        {"PCM in Matroska across a gap of 5 ms, to MOV",
         Media::PcmShortGapMkv,
         "mov",
         1,
         20000,
         100000,
         {dmtest::kShortSoundGap},
         halfMillisecond + kSmearing},
        {"AAC in M4A across a gap of 1.5 s, to M4A",
         Media::AacLongGapM4a,
         "m4a",
         0,
         40000,
         100000,
         {dmtest::kLongSoundGap}},
        {"DVD LPCM across a gap of 0.2 s and one of 48 writer's frames, to VOB",
         Media::LpcmTwoGapsVob,
         "vob",
         1,
         30000,
         120000,
         {std::begin(dmtest::kLpcmSoundGaps), std::end(dmtest::kLpcmSoundGaps)}},
        {"Vorbis in Ogg, no gap where its block size changes, to Ogg",
         Media::VorbisOgg,
         "ogg",
         0,
         20000,
         100000,
         {}},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, gapCutRequest, outputs);
    expectGapCuts(run, cases, outputs);
}

// A cut by sample indices that starts after a gap starts with the sample at the index, and ends with the one
// at its end index, where Matroska times the packets in milliseconds: the indices are placed on the codec's
// frame boundaries learnt from the stream's beginning, as the render places the frames. Placed by the rounded
// time of the frame after the gap, the cut started and ended up to half a millisecond off its samples (Opus
// 24 samples after them, Vorbis 16), every impulse early by as much.
TEST(AudioCut, ACutStartingAfterAGapStartsOnItsSample) {
    const std::vector<dmtest::SoundGap> gaps(std::begin(dmtest::kSoundGaps), std::end(dmtest::kSoundGaps));
    // The first gap lies at sample 26568 of the Opus and 26816 of the Vorbis.
    const GapCutCase cases[] = {
        {"Opus in WebM from 260 samples after a gap of 0.2 s, to WebM", Media::OpusGapsWebm, "webm", 1, 26828,
         57999, gaps},
        {"Vorbis in WebM from 260 samples after a gap of 0.2 s, to Ogg", Media::VorbisGapsWebm, "ogg", 1,
         27076, 57999, gaps},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, gapCutRequest, outputs);
    expectGapCuts(run, cases, outputs);
}

namespace {

struct LpcmEndMedium {
    const char* label;
    Media media;
    int channels;
};

struct LpcmEndCase {
    std::string label;
    Media media;
    const char* timeMode;
    std::string members;
    const char* extension;
    // The input's first kept sample, or fromPicture().
    long first;
    int channels;
};

// The case's first kept sample: a frame trim's is the one that plays with its first picture, timed as
// FFmpeg's tools time the pictures of a program stream.
long lpcmFirstKept(const LpcmEndCase& c) {
    if (c.first >= 0) {
        return c.first;
    }
    const std::string& input = dmtest::testMedia(c.media);
    const size_t picture = static_cast<size_t>(-1 - c.first);
    return dmtest::audioSampleAtTime(input, dmtest::timedPictures(input).at(picture).time);
}

// The samples of the medium's first audio stream as FFmpeg decodes them, every channel in 32 bits.
std::string lpcmSampleBytes(const std::string& path) {
    return dmtest::ffmpegOutput({"-i", path, "-map", "0:a:0", "-f", "s32le", "-"});
}

// The samples of the medium (see lpcmSampleBytes), decoded once in this test program.
const std::string& lpcmSamplesOf(Media media) {
    static std::map<Media, std::string> decoded;
    auto found = decoded.find(media);
    if (found == decoded.end()) {
        found = decoded.emplace(media, lpcmSampleBytes(dmtest::testMedia(media))).first;
    }
    return found->second;
}

// The output decodes to the input's samples (as lpcmSampleBytes gives them) from sample first to the end.
void expectLpcmSamplesFrom(const std::string& input, long first, int channels, const std::string& output,
                           const std::string& label) {
    const size_t frameBytes = sizeof(int32_t) * static_cast<size_t>(channels);
    const std::string kept = input.substr(static_cast<size_t>(first) * frameBytes);
    const std::string decoded = lpcmSampleBytes(output);
    EXPECT_EQ(decoded.size() / frameBytes, kept.size() / frameBytes) << label;
    const auto differs = std::mismatch(decoded.begin(), decoded.end(), kept.begin(), kept.end());
    EXPECT_TRUE(differs.first == decoded.end() && differs.second == kept.end())
        << label << ": the samples differ from sample "
        << static_cast<size_t>(differs.first - decoded.begin()) / frameBytes;
}

} // namespace

// A trim of DVD LPCM to its end holds the input's samples from the cut to its last one, and nothing more: no
// frame of the writer begins in the stream's last packet, which has no time of its own and is timed by the
// reader after the packet before, up to that packet's length after its first sample. Taken for a gap, up to
// 923 samples of silence came before its samples (in 16-bit mono at any length).
TEST(AudioCut, DvdLpcmTrimmedToItsEndKeepsItsLastSamples) {
    const LpcmEndMedium media[] = {{"16-bit stereo of 1 s", Media::LpcmStereoOneSecondVob, 2},
                                   {"16-bit stereo of 3 s", Media::LpcmStereoThreeSecondsVob, 2},
                                   {"16-bit mono of 2 s", Media::LpcmMonoTwoSecondsVob, 1},
                                   {"24-bit stereo of 4 s", Media::Lpcm24StereoImpulseVob, 2}};
    const StartShape shapes[] = {
        {"samples from 1000 on", "sample", "\"MainStreamIndex\": 1, \"StartMainStreamSampleIndex\": 1000",
         1000, 0},
        {"frames from 13 (12) on", "frame", "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 13",
         kFromPicture12, 0},
    };
    std::vector<LpcmEndCase> cases;
    for (const LpcmEndMedium& medium : media) {
        for (const StartShape& shape : shapes) {
            cases.push_back({std::string(medium.label) + ", " + shape.label, medium.media, shape.timeMode,
                             shape.members, "vob", shape.first, medium.channels});
        }
    }
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, audioCutRequest<LpcmEndCase>, outputs);
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const LpcmEndCase& c = cases[i];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), std::vector<std::string>{})
            << c.label;
        expectLpcmSamplesFrom(lpcmSamplesOf(c.media), lpcmFirstKept(c), c.channels, outputs[i], c.label);
    }
}

// FFmpeg's DVD LPCM encoder codes 20- and 24-bit 5.1 in groups of 4 samples of each channel, which no output
// format can end before their last sample. A trim by samples to the end whose samples fill whole groups holds
// the input's samples from the cut; one that leaves samples over fails, saying by how many samples it misses
// a whole group, and leaves no output, while the requests after it run. Given a last frame of fewer samples
// than a group, the encoder wrote past its packet and the engine crashed, leaving its staging folder and no
// response (from sample 32017 or 32018 of 2 s); given one of more, it dropped the samples over and the trim
// reported success (from sample 32013). A frame trim asks for no sample of the sound: it ends with the last
// whole group (at 29.97 fps, 1 sample before the pictures' end from frame 13 on).
TEST(AudioCut, DvdLpcmInGroupsEndsOnAWholeGroupOrFails) {
    const LpcmEndMedium media[] = {{"24-bit 5.1", Media::Lpcm24FiveOneImpulseVob, 6},
                                   {"20-bit 5.1", Media::Lpcm20FiveOneImpulseVob, 6}};
    const long group = 4;
    std::vector<LpcmEndCase> cases;
    for (const LpcmEndMedium& medium : media) {
        for (const long first : {32017L, 32018L, 32013L, 32016L}) {
            cases.push_back(
                {std::string(medium.label) + ", samples from " + std::to_string(first) + " on", medium.media,
                 "sample", "\"MainStreamIndex\": 1, \"StartMainStreamSampleIndex\": " + std::to_string(first),
                 "vob", first, medium.channels});
        }
    }
    cases.push_back({"24-bit 5.1 at 29.97 fps, frames from 13 (12) on", Media::Lpcm24FiveOneNtscVob, "frame",
                     "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 13", "vob", kFromPicture12, 6});
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, audioCutRequest<LpcmEndCase>, outputs);
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const LpcmEndCase& c = cases[i];
        const std::string& input = lpcmSamplesOf(c.media);
        const size_t frameBytes = sizeof(int32_t) * static_cast<size_t>(c.channels);
        const long samples = static_cast<long>(input.size() / frameBytes);
        const long first = lpcmFirstKept(c);
        const long over = (samples - first) % group;
        const std::vector<std::string> errors = dmtest::memberTexts(run.result(static_cast<int>(i)), "Error");
        if (over != 0 && std::string(c.timeMode) == "sample") {
            const std::string expected = "Audio stream 1 cannot end on the trim's last sample: its encoder "
                                         "(pcm_dvd) takes whole groups of " +
                                         std::to_string(group) + " samples, and the trim leaves " +
                                         std::to_string(over) + " over (end it " + std::to_string(over) +
                                         " earlier or " + std::to_string(group - over) + " later).";
            EXPECT_EQ(errors, std::vector<std::string>{expected}) << c.label;
            EXPECT_FALSE(std::filesystem::exists(outputs[i])) << c.label;
            continue;
        }
        EXPECT_EQ(errors, std::vector<std::string>{}) << c.label;
        expectLpcmSamplesFrom(input.substr(0, static_cast<size_t>(samples - over) * frameBytes), first,
                              c.channels, outputs[i], c.label);
    }
    dmtest::expectNoTemporaryFiles(dir.path());
}

// A trim that runs to the input's end, with no end or one past it, keeps what the input declares: the
// samples that remain of the main stream (the last AAC packet of the 3 s MOV declares 640 of the 1024
// samples its frame decodes to), and in frame mode no audio past the video: the track declared those 384
// samples more, 8 ms past the video. An intact MP3 trimmed past its end failed as if it were cut.
TEST(AudioCut, ATrimToTheEndDeclaresWhatRemains) {
    // The MP3's decoded samples start after the encoder's delay: 1.0 s is its sample 46895.
    const KeptSamplesCase cases[] = {
        {"AAC from 1.0 s to 3.5 s, past its end, to M4A", Media::ImpulseMov, "sample",
         "\"MainStreamIndex\": 1, \"StartTime\": 1.0, \"EndTime\": 3.5", "m4a", 48000, 143999},
        {"AAC from 1.0 s without an end, to MOV", Media::ImpulseMov, "sample",
         "\"MainStreamIndex\": 1, \"StartTime\": 1.0", "mov", 48000, 143999},
        {"MP3 from 1.0 s to 3.5 s, past its end, to MOV", Media::ImpulseMp3, "sample",
         "\"MainStreamIndex\": 0, \"StartTime\": 1.0, \"EndTime\": 3.5", "mov", 48000 - kMp3Priming, 143999},
        {"AAC, frames from 13 without an end (from 12), to MP4", Media::ImpulseMov, "frame",
         "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 13", "mp4", 12 * kSamplesPerFrame, 143999},
    };
    // The largest frame of these codecs, MP3's: the decoder gives whole ones.
    constexpr long kLargestFrame = 1152;
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, audioCutRequest<KeptSamplesCase>, outputs);
    expectTracksOfKeptSamples(run, cases, outputs, kLargestFrame);
}

namespace {

struct RequestedSamplesCase {
    const char* label;
    Media media;
    const char* timeMode;
    const char* members;
    const char* extension;
    std::vector<std::string> codec;
    long first;
    // The samples requested, and the encoder's priming that the output keeps before them.
    long kept;
    long priming;
};

struct ElementaryShape {
    const char* label;
    const char* members;
    // Where the trim starts, in seconds (0: from the beginning).
    double from;
};

struct ElementaryFile {
    const char* label;
    Media media;
    const char* extension;
    std::vector<std::string> codec;
};

struct ElementaryCase {
    std::string label;
    Media media;
    const char* timeMode;
    const char* members;
    const char* extension;
    std::vector<std::string> codec;
    double from;
};

} // namespace

// Encoders count their frames, priming and padding in samples: counted in Matroska's milliseconds, libopus
// and libmp3lame marked all but 20 or 24 samples of every packet as padding, and the outputs decoded to
// about 2000 samples. Each output decodes to the requested samples (after the MP3 encoder's priming), as
// FFmpeg's re-encode of them.
TEST(AudioCut, MatroskaOutputsDecodeToTheRequestedSamples) {
    const char* const frames13To60 =
        "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 60";
    const RequestedSamplesCase cases[] = {
        {"Opus in WebM, samples 20000 to 114999", Media::OpusWebm, "sample",
         "\"MainStreamIndex\": 1, \"StartMainStreamSampleIndex\": 20000, \"EndMainStreamSampleIndex\": "
         "114999",
         "mkv", kOpus, 20000, 95000, 0},
        {"Opus in WebM, frames 13 to 60 (12 to 60)", Media::OpusWebm, "frame", frames13To60, "mkv", kOpus,
         kFromPicture12, 49 * kSamplesPerFrame, 0},
        {"MP3 in Matroska, frames 13 to 60 (12 to 60)", Media::Mp3Mkv, "frame", frames13To60, "mkv", kMp3,
         kFromPicture12, 49 * kSamplesPerFrame, kMp3Priming},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run =
        dmtest::runPerCase(dir, cases, audioCutRequest<RequestedSamplesCase>, outputs);
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const RequestedSamplesCase& c = cases[i];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), std::vector<std::string>{})
            << c.label;
        const std::vector<float> samples = dmtest::decodedAudio(outputs[i]);
        EXPECT_EQ(static_cast<long>(samples.size()), c.kept + c.priming) << c.label;
        const std::vector<float> reference =
            reencodedFrom(dmtest::testMedia(c.media), firstKept(c), c.kept, c.codec,
                          dir.file("reference" + std::to_string(i) + "." + c.extension));
        expectImpulsesAsReencoded(samples, reference, c.label);
    }
}

// An elementary audio file starts with its first sample, and its reader seeks to no time before it: a trim
// from the beginning, or from within the codec's pre-roll of it, decodes from the first packet (it failed
// with "av_seek_frame() on stream 0, timestamp -324870 AvError: Operation not permitted").
TEST(AudioCut, ElementaryAudioFilesAreTrimmedFromTheirBeginning) {
    const ElementaryShape shapes[] = {
        {"from 10 ms", "\"MainStreamIndex\": 0, \"StartTime\": 0.01, \"EndTime\": 1.0", 0.01},
        {"only an end time", "\"MainStreamIndex\": 0, \"EndTime\": 1.0", 0},
        {"samples 0 to 47999",
         "\"MainStreamIndex\": 0, \"StartMainStreamSampleIndex\": 0, \"EndMainStreamSampleIndex\": 47999", 0},
    };
    const ElementaryFile files[] = {{"MP3", Media::ImpulseMp3, "mp3", {"libmp3lame", "-b:a", "128k"}},
                                    {"AAC with ADTS headers", Media::ImpulseAdts, "aac", kAac128},
                                    {"AC-3", Media::ImpulseAc3, "ac3", {"ac3"}},
                                    {"E-AC-3", Media::ImpulseEac3, "eac3", {"eac3"}},
                                    {"MP2", Media::ImpulseMp2, "mp2", kMp2}};
    std::vector<ElementaryCase> cases;
    for (const ElementaryFile& file : files) {
        for (const ElementaryShape& shape : shapes) {
            cases.push_back({std::string(file.label) + ", " + shape.label, file.media, "sample",
                             shape.members, file.extension, file.codec, shape.from});
        }
    }
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, audioCutRequest<ElementaryCase>, outputs);
    ASSERT_EQ(run.code, 0);
    // One re-encode serves the cases that keep the same samples.
    std::map<std::string, std::vector<float>> references;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const ElementaryCase& c = cases[i];
        const std::vector<std::string> errors = dmtest::memberTexts(run.result(static_cast<int>(i)), "Error");
        EXPECT_EQ(errors, std::vector<std::string>{}) << c.label;
        if (!errors.empty()) {
            continue;
        }
        const std::string& input = dmtest::testMedia(c.media);
        const long first = dmtest::audioSampleAtTime(input, c.from);
        const std::string name = "reference-" + std::to_string(first) + "." + c.extension;
        if (references.count(name) == 0) {
            references[name] = reencodedFrom(input, first, 0, c.codec, dir.file(name));
        }
        expectImpulsesAsReencoded(dmtest::decodedAudio(outputs[i]), references[name], c.label);
    }
}
