/*
 * Runs the engine's sample-accurate "info" and "trim" requests against real media and checks what
 * comes back. Requests are built as JSON text and several are usually sent in one engine run,
 * whose results are then read by position, so the order of a test's requests and of its
 * expectations must match. Trimmed outputs are probed for streams, sample counts, durations and
 * metadata, or read byte by byte where the WAVE layout itself matters. The later tests build their
 * own broadcast WAV inputs from raw chunks, up to a take whose trimmed data no longer fits 32-bit
 * sizes. Those inputs and the expected outputs come from the same helpers, with just the time
 * reference changed between the two.
 */
#include "fftrim/TrimmerSample.h"

#include "support/EngineRun.h"
#include "support/FileContent.h"
#include "support/MediaProbe.h"
#include "support/TempDir.h"
#include "support/TestMedia.h"
#include "support/WaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using dmtest::Media;
using Texts = std::vector<std::string>;

// The members are JSON text without braces, put into the request as they stand. They may be empty,
// which one of the tests uses to ask for nothing.
std::string sampleInfo(Media media, const std::string& members) {
    return dmtest::requestJson("info", "sample", dmtest::testMedia(media), members);
}

// Here the members must not be empty: they follow "OutputFile" and a comma, so an empty text would
// leave that comma dangling in the JSON.
std::string sampleTrim(const std::string& input, const std::string& output, const std::string& members) {
    return dmtest::requestJson("trim", "sample", input,
                               "\"OutputFile\": " + dmtest::jsonText(output) + ", " + members);
}

std::string sampleTrim(Media media, const std::string& output, const std::string& members) {
    return sampleTrim(dmtest::testMedia(media), output, members);
}

// The stream index is part of the text, so this fits inputs whose video is stream 0. The DVD VOB
// has its video at stream 1 and spells out its own warning.
const std::string kVideoDropped = "Input file contains video stream 0 which is not supported in the given "
                                  "mode. The stream will be dropped.";

// One trim and what its output must look like. A case gives a sample count, a duration or both; -1
// turns the check in question off.
struct SampleTrimCase {
    const char* label;
    Media media;
    // JSON members added to the request after "OutputFile". Sample positions may go by either
    // spelling, trim_in_a and trim_out_a or StartMainStreamSampleIndex and
    // EndMainStreamSampleIndex.
    const char* members;
    const char* extension;
    const char* codec;
    // Samples decoded from the output, or -1 for AAC, decoded in whole frames past the end (AudioCut checks
    // its sample positions).
    int64_t samples;
    // The audio stream's duration in its time base, or -1 when not checked.
    int64_t duration;
    // The whole expected list in the order reported. An empty list means that the trim must give
    // no warning, so a new warning in the engine fails the cases here.
    Texts warnings;
};

} // namespace

// An end index names the last sample kept, so its time is where that sample ends: index 1999 gives
// 2000 / 48000 s, not 1999 / 48000 s. A start index gives the time at which its sample begins.
TEST(TrimmerSampleInfo, TimesOfTheRequestedSamples) {
    // Three requests in one run. The second passes its index as a JSON string, "48000", which must
    // be read like a number.
    const dmtest::EngineRun run = dmtest::runEngine(
        sampleInfo(Media::Wav, "\"StartMainStreamSampleIndex\": 1500, \"EndMainStreamSampleIndex\": 1999") +
        ", " + sampleInfo(Media::Wav, "\"trim_in_a\": \"48000\"") + ", " +
        sampleInfo(Media::Gop12Mov,
                   "\"StartMainStreamSampleIndex\": 1500, \"EndMainStreamSampleIndex\": 96000"));
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(dmtest::numberOf(run.result(0), "StartTime"), 1500.0 / 48000);
    EXPECT_EQ(dmtest::numberOf(run.result(0), "EndTime"), 2000.0 / 48000);
    EXPECT_EQ(dmtest::numberOf(run.result(1), "StartTime"), 1.0);
    // No end was asked for, and -1 stands for a time that is not set.
    EXPECT_EQ(dmtest::numberOf(run.result(1), "EndTime"), -1);
    // A null pointer from cJSON means that the member is not there at all, which is stricter than
    // an empty list of errors.
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(run.result(0), "Error"), nullptr);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(run.result(1), "Warning"), nullptr);

    // AAC decodes in frames of 1024 samples, its priming samples left out.
    EXPECT_DOUBLE_EQ(dmtest::numberOf(run.result(2), "StartTime"), 1500.0 / 48000);
    // The end index 96000 is kept too, hence 96001 samples. The AAC times are compared with
    // EXPECT_DOUBLE_EQ, which allows a few units in the last place, while the WAV times above must
    // match exactly.
    EXPECT_DOUBLE_EQ(dmtest::numberOf(run.result(2), "EndTime"), 96001.0 / 48000);
    EXPECT_EQ(dmtest::memberTexts(run.result(2), "Warning"),
              Texts{"The file contains video streams. In the given mode, they will be dropped."});
}

// Six requests that each fail in their own way, sent together to show that one failure does not
// keep the following requests from being answered.
TEST(TrimmerSampleInfo, RequestsThatCannotBeTimed) {
    const dmtest::EngineRun run = dmtest::runEngine(
        sampleInfo(Media::Wav, "\"EndMainStreamSampleIndex\": 1999") + ", " +
        sampleInfo(Media::Wav, "\"StartMainStreamSampleIndex\": 900000") + ", " +
        sampleInfo(Media::Wav, "\"StartMainStreamSampleIndex\": 10, \"EndMainStreamSampleIndex\": 10") +
        ", " + sampleInfo(Media::Wav, "") + ", " +
        sampleInfo(Media::ProResMov, "\"MainStreamIndex\": 0, \"trim_in_a\": 3") + ", " +
        sampleInfo(Media::Wav, "\"StartTime\": \"1.0\""));
    // The run still ends with code 0: a request that fails is reported in its own result, not
    // through the exit code.
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(dmtest::numberOf(run.result(0), "StartTime"), -1);
    // The end is timed even though the missing start makes the request fail, so a result with an
    // error can still carry a usable time.
    EXPECT_EQ(dmtest::numberOf(run.result(0), "EndTime"), 2000.0 / 48000);
    EXPECT_EQ(dmtest::memberTexts(run.result(0), "Error"), Texts{"startTime is not set."});
    // The WAV holds 3 s, or 144000 samples, so index 900000 does not exist. For "info" that is a
    // warning, followed by the error about the unset start; a trim with the same index reports
    // this text as its error.
    EXPECT_EQ(dmtest::memberTexts(run.result(1), "Warning"),
              Texts{"StartTime was not found for StartMainStreamSampleIndex=900000"});
    EXPECT_EQ(dmtest::memberTexts(run.result(1), "Error"), Texts{"startTime is not set."});
    // Equal indices are refused like reversed ones, so 10 and 10 does not select the single sample
    // 10.
    EXPECT_EQ(dmtest::memberTexts(run.result(2), "Error"),
              Texts{"StartMainStreamSampleIndex >= EndMainStreamSampleIndex"});
    EXPECT_EQ(dmtest::memberTexts(run.result(3), "Error"),
              Texts{"Neither StartMainStreamSampleIndex nor EndMainStreamSampleIndex is set."});
    // Stream 0 of this MOV is its video; the audio that the trim test below uses is stream 1.
    EXPECT_EQ(dmtest::memberTexts(run.result(4), "Error"),
              Texts{"MainStreamIndex 0 does not point to an audio stream in the file."});
    // Unlike the sample index given as "48000" above, a time given as a string is refused. The
    // "(null)" is part of the expected text.
    EXPECT_EQ(dmtest::memberTexts(run.result(5), "Error"), Texts{"StartTime/(null) is not double."});
}

// Times and sample indices must lead to the same exact cut. From 1.0 s to 1.500625 s is 0.500625 *
// 48000 = 24030 samples, which falls between 23 and 24 AAC frames of 1024 samples, so a cut
// rounded to frames would miss it. Samples 1500 to 29999 include both ends and give 28500. In
// MPEG-TS the times are on the stream's clock: an end at 3.4 s with a beginning at 1.4 s leaves 2
// s, or 96000 samples.
TEST(TrimmerSampleTrim, CutsAtTheSample) {
    const SampleTrimCase cases[] = {
        {"PCM WAV from 1.0 s to 2.0 s",
         Media::Wav,
         "\"MainStreamIndex\": 0, \"StartTime\": 1.0, \"EndTime\": 2.0",
         "wav",
         "pcm_s16le",
         48000,
         -1,
         {}},
        {"PCM WAV from 2.5 s",
         Media::Wav,
         "\"MainStreamIndex\": 0, \"StartTime\": 2.5",
         "wav",
         "pcm_s16le",
         24000,
         -1,
         {"EndTime is not set. The end of the container will not be trimmed."}},
        {"PCM WAV samples 1500 to 1999",
         Media::Wav,
         "\"MainStreamIndex\": 0, \"trim_in_a\": 1500, \"trim_out_a\": 1999",
         "wav",
         "pcm_s16le",
         500,
         -1,
         {}},
        {"AAC in MOV from 1.0 s to 2.0 s",
         Media::Gop12Mov,
         "\"MainStreamIndex\": 1, \"StartTime\": 1.0, \"EndTime\": 2.0",
         "mov",
         "aac",
         -1,
         48000,
         {kVideoDropped, "Input file contains stream 2 which is not supported. The stream will be dropped."}},
        {"AAC in M4A from 1.0 s to 1.500625 s: the track ends on its last sample",
         Media::ImpulseM4a,
         "\"MainStreamIndex\": 0, \"StartTime\": 1.0, \"EndTime\": 1.500625",
         "m4a",
         "aac",
         -1,
         24030,
         {}},
        {"AAC in MOV from 1.0 s to 1.500625 s into MP4",
         Media::Gop12Mov,
         "\"MainStreamIndex\": 1, \"StartTime\": 1.0, \"EndTime\": 1.500625",
         "mp4",
         "aac",
         -1,
         24030,
         {kVideoDropped, "Input file contains stream 2 which is not supported. The stream will be dropped."}},
        // MPEG-TS counts from its clock's time, 1.4 s here.
        {"AAC in MPEG-TS from its beginning into M4A: the output starts at 0",
         Media::Gop12Ts,
         "\"MainStreamIndex\": 1, \"EndTime\": 3.4",
         "m4a",
         "aac",
         -1,
         96000,
         {"StartTime is not set. The beginning of the container will not be trimmed.", kVideoDropped}},
        {"PCM in MOV, samples 1500 to 29999",
         Media::ProResMov,
         "\"MainStreamIndex\": 1, \"StartMainStreamSampleIndex\": 1500, \"EndMainStreamSampleIndex\": 29999",
         "mov",
         "pcm_s16le",
         28500,
         28500,
         {kVideoDropped}},
        // FFmpeg's program stream reader resumes inside a frame after a seek.
        {"AC-3 in a DVD VOB, samples 48000 to 95999, into MP4",
         Media::DvdVob,
         "\"MainStreamIndex\": 2, \"StartMainStreamSampleIndex\": 48000, \"EndMainStreamSampleIndex\": 95999",
         "mp4",
         "ac3",
         -1,
         48000,
         {"Input file contains stream 0 which is not supported. The stream will be dropped.",
          "Input file contains video stream 1 which is not supported in the given mode. The stream will be "
          "dropped."}},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    // One request is built per case, and outputs receives the files' paths, so that outputs[i],
    // result i and cases[i] belong together below.
    const dmtest::EngineRun run = dmtest::runPerCase(
        dir, cases,
        [](const SampleTrimCase& c, const std::string& output) {
            return sampleTrim(c.media, output, c.members);
        },
        outputs);
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const SampleTrimCase& c = cases[i];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), Texts{}) << c.label;
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Warning"), c.warnings) << c.label;
        const dmtest::MediaProbe probe = dmtest::probeMedia(outputs[i]);
        // An assertion rather than an expectation, since streams[0] is read next. A single stream
        // also shows that the video and data streams named in the warnings are really gone.
        ASSERT_EQ(probe.streams.size(), 1u) << c.label;
        const dmtest::StreamProbe& audio = probe.streams[0];
        EXPECT_EQ(audio.codec, c.codec) << c.label;
        // Encoder priming may lie before 0; the first kept sample is at 0.
        EXPECT_LE(audio.minPts, 0) << c.label;
        // For PCM the decoded count is exact and nothing may lie before 0, so the first timestamp
        // must be 0 itself and not merely at most 0.
        if (c.samples >= 0) {
            EXPECT_EQ(audio.samples, c.samples) << c.label;
            EXPECT_EQ(audio.minPts, 0) << c.label;
        }
        // For AAC and AC-3 the duration carries the exact cut, since decoding yields whole frames.
        // 48000 units are 1 s where the time base is 1/48000.
        if (c.duration >= 0) {
            EXPECT_EQ(audio.duration, c.duration) << c.label;
        }
    }
}

// Each failing request must give exactly one error, with this wording, and leave nothing behind.
// Some fail on their parameters alone, others once the input is looked at, and the shortened WAV
// fails where its data runs out.
TEST(TrimmerSampleTrim, FailedRequestsLeaveNoOutput) {
    const dmtest::TempDir dir;
    // One request names the same file as input and output, so it works on a copy: were the check
    // to fail, the shared test medium would be the file overwritten.
    std::filesystem::copy_file(dmtest::testMedia(Media::Wav), dir.file("own.wav"));
    // Its 3 s of 16-bit mono cut inside the sample after 100000: a sample past the cut is missing, not past
    // the stream's end.
    const std::string wav = dmtest::readFile(dmtest::testMedia(Media::Wav));
    // Of 144000 samples of 2 bytes the last 44000 go, and one byte is put back: 100000 whole
    // samples and half of the next. The header still declares the full length. Index 110000 thus
    // lies inside the declared stream but past the data, and the range from 48000 to 120000 begins
    // in real data and runs out on the way.
    dmtest::writeFile(dir.file("cut.wav"), wav.substr(0, wav.size() - 2 * 44000 + 1));
    // Pairs of a request and the one error it must give. A new case that names a new output file
    // also needs that name in the list checked after the run.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {sampleTrim(Media::Wav, dir.file("a.wav"),
                    "\"MainStreamIndex\": 0, \"StartTime\": 5, \"EndTime\": 3"),
         "startTime > endTime"},
        {sampleTrim(Media::Wav, dir.file("b.wav"),
                    "\"MainStreamIndex\": 0, \"StartTime\": 0, \"EndTime\": 0"),
         "Neither startTime nor endTime indicates to trim anything."},
        {sampleTrim(Media::Wav, dir.file("c.wav"),
                    "\"MainStreamIndex\": 0, \"StartTime\": 1, \"trim_out_a\": 9"),
         "StartMainStreamSampleIndex or EndMainStreamSampleIndex can only be set when StartTime and EndTime "
         "are not "
         "set."},
        {sampleTrim(Media::Wav, dir.file("d.wav"), "\"MainStreamIndex\": 0, \"trim_in_a\": 900000"),
         "StartTime was not found for StartMainStreamSampleIndex=900000"},
        {sampleTrim(dir.file("cut.wav"), dir.file("l.wav"), "\"MainStreamIndex\": 0, \"trim_in_a\": 110000"),
         "Input file " + dir.file("cut.wav") + " ended before the end of the trim."},
        {sampleTrim(dir.file("cut.wav"), dir.file("m.wav"),
                    "\"MainStreamIndex\": 0, \"trim_in_a\": 48000, \"trim_out_a\": 120000"),
         "Input file " + dir.file("cut.wav") + " ended before the end of the trim."},
        {sampleTrim(Media::Wav, dir.file("e.wav"), "\"MainStreamIndex\": 0"),
         "Neither StartTime and EndTime nor StartMainStreamSampleIndex and EndMainStreamSampleIndex are "
         "set."},
        {sampleTrim(Media::Gop12Mov, dir.file("f.mov"), "\"MainStreamIndex\": 0, \"StartTime\": 1"),
         "MainStreamIndex 0 is index of a non audio stream."},
        {sampleTrim(Media::Gop12Mov, dir.file("g.mov"),
                    "\"MainStreamIndex\": 1, \"StartTime\": 1, \"UnsupportedStreamMode\": \"Fail\""),
         "Input file contains video stream 0 which is not supported in the given mode."},
        {sampleTrim(dir.file("own.wav"), dir.file("own.wav"), "\"MainStreamIndex\": 0, \"StartTime\": 1"),
         "Output file " + dir.file("own.wav") + " is the input file."},
        // A range without a sample of the main stream would give an empty file.
        {sampleTrim(Media::ImpulseM4a, dir.file("h.m4a"),
                    "\"MainStreamIndex\": 0, \"StartTime\": 10.0, \"EndTime\": 11.0"),
         "Nothing to trim: the range from 10 s to 11 s holds no sample of the main stream 0."},
        {sampleTrim(Media::ImpulseM4a, dir.file("i.m4a"), "\"MainStreamIndex\": 0, \"StartTime\": 10.0"),
         "Nothing to trim: the range from 10 s to the end holds no sample of the main stream 0."},
        // MPEG-TS counts from its clock's time: its audio starts at 1.4 s.
        {sampleTrim(Media::Gop12Ts, dir.file("j.ts"),
                    "\"MainStreamIndex\": 1, \"StartTime\": 0.0, \"EndTime\": 1.0"),
         "Nothing to trim: the range from the beginning to 1 s holds no sample of the main stream 1."},
        {sampleTrim(Media::Gop12Ts, dir.file("k.wav"),
                    "\"MainStreamIndex\": 1, \"StartTime\": 0.2, \"EndTime\": 0.9"),
         "Nothing to trim: the range from 0.2 s to 0.9 s holds no sample of the main stream 1."},
    };
    // The requests go out in the order of the cases, so that result i answers cases[i].
    std::vector<std::string> requests;
    for (const auto& c : cases) {
        requests.push_back(c.first);
    }
    const dmtest::EngineRun run = dmtest::runEngine(requests);
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), Texts{cases[i].second}) << i;
    }
    // The outputs of the cases above except own.wav, which is also an input and has to survive.
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.mov", "g.mov", "h.m4a", "i.m4a",
                             "j.ts", "k.wav", "l.wav", "m.wav"}) {
        EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
    }
    // Checking the output names alone would miss a partly written file left under a temporary
    // name.
    dmtest::expectNoTemporaryFiles(dir.path());
    // All 3 s must still decode, 144000 samples, after the request to trim the file onto itself
    // was refused.
    EXPECT_EQ(dmtest::probeMedia(dir.file("own.wav")).streams[0].samples, 3 * 48000)
        << "the input is untouched";
}

namespace {

// One trim of the broadcast WAV, with the metadata its output must and must not have. Keys in
// neither list are not checked.
struct BroadcastWavCase {
    const char* label;
    const char* members;
    const char* extension;
    // The output's container metadata that must be there, and keys that must not.
    std::map<std::string, std::string> metadata;
    std::vector<std::string> absent;
    int64_t samples;
};

// The bext fields as FFmpeg's WAV reader names them.
std::map<std::string, std::string> bextFields(const std::string& timeReference) {
    // Only the time reference depends on the cut; the other fields must come through unchanged.
    // Here creation_time holds a time of day without a date.
    return {
        {"time_reference", timeReference}, {"comment", "Scene 12 take 3"},
        {"encoded_by", "FieldRecorder"},   {"date", "2024-05-06"},
        {"creation_time", "10:11:12"},     {"coding_history", "A=PCM,F=48000,W=24,M=mono,T=FieldRecorder"}};
}

} // namespace

// A broadcast WAV keeps its bext chunk, its time reference moved to the first kept sample; a MOV gets no
// creation time from the bext's time of day alone.
TEST(TrimmerSampleTrim, BroadcastWavKeepsItsStartTime) {
    // The input's time reference is 3917280000 samples. A start at sample 48000 makes it
    // 3917328000, a start at 2.0 s adds 96000 and makes it 3917376000, and a trim of the end alone
    // leaves it as it was. The input lasts 3 s, so "from 2.0 s" keeps 48000 samples.
    const BroadcastWavCase cases[] = {
        {"samples 48000 to 95999 to WAV",
         "\"StartMainStreamSampleIndex\": 48000, \"EndMainStreamSampleIndex\": 95999",
         "wav",
         bextFields("3917328000"),
         {},
         48000},
        {"from 2.0 s to WAV", "\"StartTime\": 2.0", "wav", bextFields("3917376000"), {}, 48000},
        {"to the end at 1.0 s, to WAV", "\"EndTime\": 1.0", "wav", bextFields("3917280000"), {}, 48000},
        {"from 2.0 s to MOV", "\"StartTime\": 2.0", "mov", {}, {"creation_time"}, 48000},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(
        dir, cases,
        [](const BroadcastWavCase& c, const std::string& output) {
            return sampleTrim(Media::BroadcastWav, output,
                              "\"MainStreamIndex\": 0, " + std::string(c.members));
        },
        outputs);
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const BroadcastWavCase& c = cases[i];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), Texts{}) << c.label;
        const dmtest::MediaProbe probe = dmtest::probeMedia(outputs[i]);
        for (const auto& [key, value] : c.metadata) {
            const auto found = probe.metadata.find(key);
            // A missing key is compared as "(none)", so it shows up as a readable mismatch and the
            // end iterator is never dereferenced.
            EXPECT_EQ(found != probe.metadata.end() ? found->second : "(none)", value)
                << c.label << ": " << key;
        }
        for (const std::string& key : c.absent) {
            EXPECT_EQ(probe.metadata.count(key), 0u) << c.label << ": " << key;
        }
        ASSERT_EQ(probe.streams.size(), 1u) << c.label;
        EXPECT_EQ(probe.streams[0].samples, c.samples) << c.label;
    }
}

namespace {

// Samples since midnight: 3917280000 / 48000 = 81610 s, which is 22:40:10. The value is beyond a
// signed 32-bit integer, so a narrowing on the way would show.
constexpr uint64_t kRecorderTimeReference = 3917280000;

// A version 2 bext body whose UMID, loudness values and reserved bytes are not zero, so that each must come
// through as it is, with the time reference at its fixed place and the coding history after the fixed
// fields.
std::string bextVersion2Body(uint64_t timeReference, const std::string& codingHistory) {
    // The fixed part of a bext chunk is 602 bytes. Starting from NULs pads the text fields that
    // are shorter than their places.
    std::string body(602, '\0');
    body.replace(0, 15, "Scene 14 take 2");
    body.replace(256, 12, "FieldRec 702");
    // The date takes 10 bytes and the time the 8 after it, with no separator, which ends right
    // where the time reference begins at 338.
    body.replace(320, 18, "2024-05-0610:11:12");
    body.replace(338, 8, dmtest::littleEndian64(timeReference));
    // The low byte of the 16-bit little-endian version; byte 347 stays 0.
    body[346] = 2;
    // UMID, the five loudness values and the reserved bytes.
    for (size_t i = 348; i < 602; ++i) {
        // Gives values from 1 to 251 and never 0: byte 348 becomes 348 % 251 + 1 = 98. A field
        // that was cleared or moved therefore differs from the input.
        body[i] = static_cast<char>(i % 251 + 1);
    }
    return body + codingHistory;
}

// The chunk of that id, or an empty one named "none".
dmtest::RiffChunk chunkOf(const std::vector<dmtest::RiffChunk>& chunks, const std::string& id) {
    const auto found =
        std::find_if(chunks.begin(), chunks.end(), [&](const dmtest::RiffChunk& c) { return c.id == id; });
    return found != chunks.end() ? *found : dmtest::RiffChunk{"none", ""};
}

// One input layout: the outer form, the length of the coding history and the place of the bext
// chunk vary, while the audio stays the same.
struct WholeBextCase {
    const char* label;
    const char* form;
    // A std::string and not a C string, since one case ends in 99 NULs that a C string would cut
    // off.
    std::string codingHistory;
    bool bextAfterData;
};

} // namespace

// FFmpeg's WAV writer writes the bext chunk from metadata, as version 1 without loudness values: the output
// takes the input's own chunk instead, only its time reference moved to the first kept sample, whether
// that chunk is shorter or longer than FFmpeg's, follows the data or lies in a 64-bit form.
TEST(TrimmerSampleTrim, BroadcastWavKeepsItsWholeBextChunk) {
    const std::vector<dmtest::RiffChunk> source =
        dmtest::riffChunks(dmtest::readFile(dmtest::testMedia(Media::Wav)));
    // The format and samples are borrowed from the plain WAV, so the expected output samples can
    // be taken straight from its data chunk.
    const dmtest::RiffChunk format = chunkOf(source, "fmt ");
    const dmtest::RiffChunk data = chunkOf(source, "data");
    // The chunk lengths also cover both parities. A history of 27 characters gives 602 + 27 = 629
    // bytes, which RIFF follows with a pad byte, while 99 NULs more give an even 728.
    const WholeBextCase cases[] = {
        {"coding history without a NUL: shorter than FFmpeg's", "RIFF", "A=PCM,F=48000,W=16,M=mono,T=Rec\r\n",
         false},
        {"coding history padded with NULs: longer than FFmpeg's", "RIFF",
         "A=PCM,F=48000,W=16,M=mono\r\n" + std::string(99, '\0'), false},
        {"no coding history, after the data", "RIFF", "", true},
        {"BW64, after the data", "BW64", "A=PCM,F=48000,W=16,M=mono\r\n", true},
    };
    for (const WholeBextCase& c : cases) {
        // A directory per case lets in.wav and out.wav keep the same names without one case seeing
        // the files of another.
        const dmtest::TempDir dir;
        const dmtest::RiffChunk bext{"bext", bextVersion2Body(kRecorderTimeReference, c.codingHistory)};
        dmtest::writeFile(dir.file("in.wav"),
                          dmtest::waveFile(c.bextAfterData ? std::vector{format, data, bext}
                                                           : std::vector{format, bext, data},
                                           c.form));
        const dmtest::EngineRun run =
            dmtest::runEngine(sampleTrim(dir.file("in.wav"), dir.file("out.wav"),
                                         "\"MainStreamIndex\": 0, \"StartTime\": 1, \"EndTime\": 2"));
        EXPECT_EQ(dmtest::memberTexts(run.result(0), "Error"), Texts{}) << c.label;

        const std::string output = dmtest::readFile(dir.file("out.wav"));
        // A form's size leaves out its own 8 bytes of id and size. Putting in a bext chunk of
        // another length changes the file's size, so this field has to follow, also when the input
        // was BW64.
        EXPECT_EQ(output.substr(4, 4), dmtest::littleEndian32(static_cast<uint32_t>(output.size() - 8)))
            << c.label;
        const std::vector<dmtest::RiffChunk> chunks = dmtest::riffChunks(output);
        // The expected body is built anew with 48000 added for the cut at 1 s, so the comparison
        // covers the version, the loudness values and any trailing NULs of the history.
        EXPECT_EQ(chunkOf(chunks, "bext").body,
                  bextVersion2Body(kRecorderTimeReference + 48000, c.codingHistory))
            << c.label;
        // 16-bit mono: the samples from 1 s to 2 s are the data's bytes 96000 to 191999.
        EXPECT_EQ(chunkOf(chunks, "data").body, data.body.substr(96000, 96000)) << c.label;
        // Besides the raw chunks, the file must also make sense to a media reader: the moved time
        // reference and 1 s of samples.
        const dmtest::MediaProbe probe = dmtest::probeMedia(dir.file("out.wav"));
        EXPECT_EQ(probe.metadata.at("time_reference"), std::to_string(kRecorderTimeReference + 48000))
            << c.label;
        ASSERT_EQ(probe.streams.size(), 1u) << c.label;
        EXPECT_EQ(probe.streams[0].samples, 48000) << c.label;
    }
}

namespace {

// A long multichannel take: 8 channels of 24 bits at 48 kHz, 3745 s in RF64, trimmed from 10 s to 3740 s
// into 4.3 GB of data, past the 4 GiB a RIFF form's 32-bit sizes count.
constexpr uint64_t kTakeFrameBytes = 8 * 3;
constexpr uint64_t kTakeRate = 48000;
// Byte offset of the cut in the input's data: 10 * 48000 * 24 = 11520000.
constexpr uint64_t kTakeCutStart = 10 * kTakeRate * kTakeFrameBytes;
// 3730 * 48000 * 24 = 4296960000 bytes, just 1992704 more than 4 GiB (4294967296). Shortening the
// cut by 2 s would bring it back under the limit and the test would lose its point.
constexpr uint64_t kTakeCutSize = 3730 * kTakeRate * kTakeFrameBytes;
// 4314240000 bytes, which leaves 5 s of input after the cut's end. With the output that makes
// about 8.6 GB, within the space asked for below.
constexpr uint64_t kTakeDataSize = 3745 * kTakeRate * kTakeFrameBytes;
// The input's data is sparse, holes of silence but for islands of known bytes.
constexpr size_t kIslandSize = size_t{1} << 20;
// The input's 4.3 GB where the file system has no sparse files, the output's 4.3 GB and some room.
constexpr uintmax_t kLongTakeDiskNeeded = 9'000'000'000;

// Bytes that differ from island to island and along each one.
std::string islandBytes(int island) {
    // Built from values 1 to 251, so no byte looks like the silence of a hole. Island 1 starts
    // with 32 and island 2 with 63, and from byte to byte the value moves on by 7 modulo 251, so
    // islands swapped or shifted by a frame of 24 bytes do not match.
    std::string bytes(kIslandSize, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(island) * 31) % 251 + 1);
    }
    return bytes;
}

void writeBytesAt(const std::string& path, uint64_t offset, const std::string& bytes) {
    // Opening for reading and writing keeps the file's content; opening for writing alone would
    // truncate it.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // An assertion in a helper ends only the helper. The test is marked as failed but its body
    // goes on.
    ASSERT_TRUE(file.good()) << path;
}

std::string readBytesAt(const std::string& path, uint64_t offset, size_t size) {
    // Reads just the wanted range, so files of several GB are never held in memory. A short read
    // gives an empty string, which then fails the comparison with an island.
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(size, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(size));
    return file.gcount() == static_cast<std::streamsize>(size) ? bytes : std::string();
}

// The chunks of a WAVE file's head up to its data chunk's header, by id: where the body starts, and the
// 32-bit size the header declares.
std::map<std::string, std::pair<uint64_t, uint32_t>> headChunks(const std::string& head) {
    std::map<std::string, std::pair<uint64_t, uint32_t>> chunks;
    // Starts after the 12 bytes of form id, size and "WAVE". It stops at the data chunk because in
    // RF64 its 32-bit size can be the marker 0xFFFFFFFF, which is no distance to the next chunk.
    for (size_t offset = 12; offset + 8 <= head.size() && chunks.count("data") == 0;) {
        const std::string size = head.substr(offset + 4, 4);
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) {
            // Builds the little-endian size from its highest byte down. The cast to uint8_t keeps
            // bytes from 0x80 on from being extended with their sign.
            value = value << 8 | static_cast<uint8_t>(size[static_cast<size_t>(i)]);
        }
        chunks[head.substr(offset, 4)] = {offset + 8, value};
        // A chunk of odd size is followed by a pad byte that its size does not count: a size of
        // 629 moves on by 8 + 629 + 1 = 638.
        offset += 8 + value + value % 2;
    }
    return chunks;
}

} // namespace

// A trim whose data passes 4 GiB is written as RF64, its sizes in the ds64 chunk, its samples those of the
// input from the cut on, byte for byte, and its bext chunk the input's with the time reference moved.
TEST(TrimmerSampleTrim, WavPast4GiBIsWrittenAsRf64) {
#ifdef DM_SANITIZED
    GTEST_SKIP()
        << "The WAV trim past 4 GiB runs in the optimised build only: the sanitized one would write "
           "the same 4.3 GB at half the speed. BroadcastWave.ReplacingTheChunkKeepsTheFormsSize checks "
           "an RF64 file here, a small one.";
#endif
    const dmtest::TempDir dir;
    // Checked before anything is written, so a machine short of space skips the test instead of
    // failing halfway.
    const uintmax_t available = std::filesystem::space(dir.path()).available;
    if (available < kLongTakeDiskNeeded) {
        GTEST_SKIP() << "A WAV trim past 4 GiB needs about 9 GB free in " << dir.path() << ", which has "
                     << available / 1'000'000 << " MB.";
    }
    const std::string history = "A=PCM,F=48000,W=24,M=8ch,T=Recorder\r\n";
    // The 16 bytes of a PCM format chunk: format tag 1, 8 channels, the rate, 1152000 bytes per
    // second, 24 bytes per frame and 24 bits per sample.
    const std::string format = dmtest::littleEndian16(1) + dmtest::littleEndian16(8) +
                               dmtest::littleEndian32(kTakeRate) +
                               dmtest::littleEndian32(kTakeRate * kTakeFrameBytes) +
                               dmtest::littleEndian16(kTakeFrameBytes) + dmtest::littleEndian16(24);
    std::string head =
        dmtest::waveFile({dmtest::RiffChunk{"fmt ", format},
                          dmtest::RiffChunk{"bext", bextVersion2Body(kRecorderTimeReference, history)},
                          dmtest::RiffChunk{"data", ""}},
                         "RF64");
    // The ds64 body starts at 20, after the form's 12 bytes and its own 8-byte header. The head
    // was made with an empty data chunk, so the 64-bit form size and data size are set here for
    // the full take: the form size is the head without its first 8 bytes plus the data.
    head.replace(20, 16,
                 dmtest::littleEndian64(head.size() - 8 + kTakeDataSize) +
                     dmtest::littleEndian64(kTakeDataSize));
    const std::string input = dir.file("take.wav");
    dmtest::writeFile(input, head);
    // Extends the file to its full length with zeros, which file systems with sparse files need
    // not store. This has to come before the islands, which are written inside that range.
    std::filesystem::resize_file(input, head.size() + kTakeDataSize);
    // Islands just before and after the cut, at its start, across the output's 4 GiB and at its end.
    const uint64_t islandOffsets[] = {
        kTakeCutStart - kIslandSize, kTakeCutStart, kTakeCutStart + (uint64_t{1} << 32) - kIslandSize / 2,
        kTakeCutStart + kTakeCutSize - kIslandSize, kTakeCutStart + kTakeCutSize};
    // Offsets count from the start of the data, which begins right after the head.
    for (size_t i = 0; i < std::size(islandOffsets); ++i) {
        writeBytesAt(input, head.size() + islandOffsets[i], islandBytes(static_cast<int>(i)));
    }

    const std::string output = dir.file("trimmed.wav");
    const dmtest::EngineRun run = dmtest::runEngine(
        sampleTrim(input, output, "\"MainStreamIndex\": 0, \"StartTime\": 10, \"EndTime\": 3740"));
    EXPECT_EQ(dmtest::memberTexts(run.result(0), "Error"), Texts{});

    const uint64_t outputSize = std::filesystem::file_size(output);
    const std::string outputHead = readBytesAt(output, 0, 4096);
    // The checks below rely on this form. The 32-bit size of 0xFFFFFFFF says that the real one is
    // in ds64.
    ASSERT_EQ(outputHead.substr(0, 12), "RF64" + dmtest::littleEndian32(0xFFFFFFFF) + "WAVE");
    const auto chunks = headChunks(outputHead);
    // These are assertions because at() would throw for a missing chunk.
    ASSERT_EQ(chunks.count("ds64"), 1u);
    ASSERT_EQ(chunks.count("bext"), 1u);
    ASSERT_EQ(chunks.count("data"), 1u);
    EXPECT_EQ(chunks.at("ds64").first, 20u) << "ds64 opens the form";
    EXPECT_EQ(outputHead.substr(chunks.at("ds64").first, 16),
              dmtest::littleEndian64(outputSize - 8) + dmtest::littleEndian64(kTakeCutSize));
    EXPECT_EQ(chunks.at("data").second, 0xFFFFFFFF);
    const auto [bextBody, bextSize] = chunks.at("bext");
    // The cut at 10 s moves the time reference by 480000 samples, from 3917280000 to 3917760000.
    EXPECT_EQ(outputHead.substr(bextBody, bextSize),
              bextVersion2Body(kRecorderTimeReference + 10 * kTakeRate, history));
    const uint64_t data = chunks.at("data").first;
    // The data must be the last thing in the file, with no chunk or pad after it.
    EXPECT_EQ(outputSize, data + kTakeCutSize);
    // Skips the first and last island, which lie just outside the cut. Island 1 must open the
    // output's data, so a cut too early or too late shows there; island 2 has half its bytes on
    // either side of the data's 4 GiB mark, where a 32-bit offset would wrap; island 3 must end
    // the data.
    for (size_t i = 1; i + 1 < std::size(islandOffsets); ++i) {
        EXPECT_EQ(readBytesAt(output, data + islandOffsets[i] - kTakeCutStart, kIslandSize),
                  islandBytes(static_cast<int>(i)))
            << "island " << i;
    }
}
