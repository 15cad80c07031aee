#include "fftrim/TrimmerFrame.h"

#include "support/DecodedMedia.h"
#include "support/EngineRun.h"
#include "support/FileContent.h"
#include "support/MediaProbe.h"
#include "support/SideDataMedia.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using dmtest::Media;
using Texts = std::vector<std::string>;

std::string frameInfo(Media media, const std::string& members) {
    return dmtest::requestJson("info", "frame", dmtest::testMedia(media), members);
}

// A frame-mode trim of the medium into output, main stream 0 unless the members say otherwise.
std::string frameTrim(Media media, const std::string& output, const std::string& members) {
    return dmtest::requestJson(
        "trim", "frame", dmtest::testMedia(media),
        "\"OutputFile\": " + dmtest::jsonText(output) +
            (members.find("MainStreamIndex") == std::string::npos ? ", \"MainStreamIndex\": 0" : "") + ", " +
            members);
}

// The frame-mode trim of a case of the tables below.
template <typename Case>
std::string frameTrimOf(const Case& c, const std::string& output) {
    return frameTrim(c.media, output, c.members);
}

// One run of an info request by the members of each case: the GOP bounds where its trim would fall.
template <typename Cases>
dmtest::EngineRun frameInfoPerCase(const Cases& cases) {
    std::vector<std::string> requests;
    for (const auto& c : cases) {
        requests.push_back(frameInfo(c.media, c.members));
    }
    return dmtest::runEngine(requests);
}

const dmtest::StreamProbe* streamOfType(const dmtest::MediaProbe& probe, const std::string& type) {
    for (const dmtest::StreamProbe& stream : probe.streams) {
        if (stream.type == type) {
            return &stream;
        }
    }
    return nullptr;
}

const std::string kDroppedTimecodeTrack =
    "Input file contains stream 2 which is not supported. The stream will be dropped.";

struct Bounds {
    double startPts;
    double endPts;
    double startFrame;
    double endFrame;
};

Bounds boundsOf(const cJSON* result) {
    return {dmtest::numberOf(result, "StartMainStreamGopMinPts"),
            dmtest::numberOf(result, "EndMainStreamGopMaxPts"),
            dmtest::numberOf(result, "StartMainStreamGopMinFrameIndex"),
            dmtest::numberOf(result, "EndMainStreamGopMaxFrameIndex")};
}

void expectBounds(const cJSON* result, Bounds expected, const std::string& label) {
    const Bounds found = boundsOf(result);
    EXPECT_EQ(found.startPts, expected.startPts) << label;
    EXPECT_EQ(found.endPts, expected.endPts) << label;
    EXPECT_EQ(found.startFrame, expected.startFrame) << label;
    EXPECT_EQ(found.endFrame, expected.endFrame) << label;
}

} // namespace

// 25 fps in a 1/12800 time base: frame n has PTS 512 n.
TEST(TrimmerFrameInfo, GopBoundsOfTheRequestedFrames) {
    const dmtest::EngineRun run = dmtest::runEngine(
        frameInfo(Media::Gop12Mov, "\"StartMainStreamFrameIndex\": 30, \"EndMainStreamFrameIndex\": 50") +
        ", " + frameInfo(Media::Gop12Mov, "\"trim_in_v\": \"36\", \"trim_out_v\": 47") + ", " +
        frameInfo(Media::Gop12Mov, "\"StartMainStreamFrameIndex\": 30") + ", " +
        frameInfo(Media::Gop12Mov, "\"EndMainStreamFrameIndex\": 10") + ", " +
        frameInfo(Media::Gop12Mov, "\"StartMainStreamFrameIndex\": 30, \"EndMainStreamFrameIndex\": 500"));
    ASSERT_EQ(run.code, 0);
    expectBounds(run.result(0), {24 * 512, 61 * 512, 24, 60}, "frames 30 to 50");
    expectBounds(run.result(1), {36 * 512, 49 * 512, 36, 48}, "frames 36 to 47");
    expectBounds(run.result(2), {24 * 512, 0, 24, -1}, "start only");
    expectBounds(run.result(3), {0, 13 * 512, -1, 12}, "end only");
    expectBounds(run.result(4), {24 * 512, 0, 24, -1}, "an end past the medium leaves the end untrimmed");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(run.result(i), "dtsOffset"), nullptr);
        EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(run.result(i), "Error"), nullptr) << i;
    }
    EXPECT_NE(run.err.find("GetFramingGops with 30 and 50\r\n"), std::string::npos);
}

// Every ProRes frame is a key frame: the end is the PTS after the last frame.
TEST(TrimmerFrameInfo, IntraOnlyVideo) {
    const dmtest::EngineRun run = dmtest::runEngine(
        frameInfo(Media::ProResMov, "\"StartMainStreamFrameIndex\": 10, \"EndMainStreamFrameIndex\": 20"));
    expectBounds(run.result(0), {10 * 512, 21 * 512, 10, 20}, "ProRes 10 to 20");
}

TEST(TrimmerFrameInfo, RequestsThatCannotBeFramed) {
    const dmtest::EngineRun run = dmtest::runEngine(
        frameInfo(Media::Gop12Mov, "\"StartMainStreamFrameIndex\": 5, \"EndMainStreamFrameIndex\": 5") +
        ", " + frameInfo(Media::Gop12Mov, "\"StartMainStreamFrameIndex\": 0") + ", " +
        frameInfo(Media::Gop12Mov, "") + ", " + frameInfo(Media::Wav, "\"StartMainStreamFrameIndex\": 5") +
        ", " + frameInfo(Media::Gop12Mov, "\"MainStreamIndex\": 1, \"StartMainStreamFrameIndex\": 5") + ", " +
        frameInfo(Media::Gop12Mov, "\"StartMainStreamFrameIndex\": true"));
    ASSERT_EQ(run.code, 0);
    const Texts expected[] = {
        {"StartMainStreamFrameIndex >= EndMainStreamFrameIndex"},
        {"Neither StartMainStreamFrameIndex nor EndMainStreamFrameIndex is set to trim anything."},
        {"StartMainStreamFrameIndex and EndMainStreamFrameIndex are not set .."},
        {"The file cannot be processed in the given mode because it contains no video stream."},
        {"MainStreamIndex 1 does not point to a video stream in the file."},
        {"StartMainStreamFrameIndex/trim_in_v is not integer."},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(dmtest::memberTexts(run.result(i), "Error"), expected[i]) << i;
        EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(run.result(i), "StartMainStreamGopMinPts"), nullptr) << i;
    }
}

namespace {

struct FrameTrimCase {
    const char* label;
    Media media;
    const char* members;
    const char* extension;
    int videoFrames;
    // "" without audio.
    const char* audioCodec;
    // Samples decoded from the output's audio; -1 for codecs decoded in whole frames past the end (AAC,
    // AC-3, MP2; AudioCut checks the AAC sample positions).
    int64_t audioSamples;
    // The video stream's timecode; null when not checked.
    const char* timecode;
    bool allDefault;
    Texts warnings;
    bool variableFramerate = false;
    // PTS of the first video packet: 0, unless the container has no edit lists to hide the AAC encoder's
    // priming samples.
    int64_t videoStart = 0;
};

} // namespace

// Every output starts on a key packet at PTS 0 and holds the frames between the GOP bounds.
TEST(TrimmerFrameTrim, CutsWholeGopsAndKeepsAudioSampleExact) {
    const FrameTrimCase cases[] = {
        {"H.264 without B-frames: frames 24 to 60",
         Media::Gop12Mov,
         "\"StartMainStreamFrameIndex\": 30, \"EndMainStreamFrameIndex\": 50",
         "mov",
         37,
         "aac",
         -1,
         "01:00:00:24",
         false,
         {kDroppedTimecodeTrack}},
        {"by the GOP bounds of an info request",
         Media::Gop12Mov,
         "\"StartMainStreamGopMinPts\": 12288, \"EndMainStreamGopMaxPts\": 31232",
         "mov",
         37,
         "aac",
         -1,
         "01:00:00:24",
         false,
         {kDroppedTimecodeTrack}},
        {"H.264 with B-frames: frames 12 to 36",
         Media::Mp4,
         "\"StartMainStreamFrameIndex\": 14, \"EndMainStreamFrameIndex\": 30",
         "mp4",
         25,
         "aac",
         -1,
         "00:00:00:12",
         false,
         {}},
        {"open GOP, the start among the leading frames of the next GOP",
         Media::OpenGopMov,
         "\"StartMainStreamFrameIndex\": 11, \"EndMainStreamFrameIndex\": 30",
         "mov",
         37,
         "",
         0,
         nullptr,
         false,
         {}},
        {"open GOP: frames 12 to 36 without the leading frames",
         Media::OpenGopMov,
         "\"StartMainStreamFrameIndex\": 14, \"EndMainStreamFrameIndex\": 30",
         "mov",
         25,
         "",
         0,
         "00:00:00:12",
         false,
         {}},
        {"ProRes: frames 10 to 20",
         Media::ProResMov,
         "\"StartMainStreamFrameIndex\": 10, \"EndMainStreamFrameIndex\": 20",
         "mov",
         11,
         "pcm_s16le",
         11 * 1920,
         "00:00:00:10",
         false,
         {}},
        {"ProRes without audio",
         Media::ProResMov,
         "\"StartMainStreamFrameIndex\": 10, \"EndMainStreamFrameIndex\": 20, \"RemoveAudioStream\": 1",
         "mov",
         11,
         "",
         0,
         "00:00:00:10",
         false,
         {}},
        {"DNxHD MXF to MOV: frames 5 to 10",
         Media::DnxhdMxf,
         "\"StartMainStreamFrameIndex\": 5, \"EndMainStreamFrameIndex\": 10",
         "mov",
         6,
         "pcm_s16le",
         6 * 1920,
         "00:00:00:05",
         true,
         {}},
        {"drop-frame timecode: frames 60 to the end",
         Media::DropFrameMov,
         "\"StartMainStreamFrameIndex\": 60, \"EndMainStreamFrameIndex\": 80",
         "mov",
         30,
         "",
         0,
         "00:01:01;02",
         false,
         {"Input file contains stream 1 which is not supported. The stream will be dropped."}},
        {"H.264 MXF to MOV: frames 12 to 24",
         Media::H264Mxf,
         "\"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 20",
         "mov",
         13,
         "pcm_s16le",
         13 * 1920,
         "10:00:00:12",
         true,
         {}},
        {"MOV to Matroska, which names AAC by a tag of its own",
         Media::Gop12Mov,
         "\"StartMainStreamFrameIndex\": 30, \"EndMainStreamFrameIndex\": 50",
         "mkv",
         37,
         "aac",
         -1,
         nullptr,
         false,
         {kDroppedTimecodeTrack},
         false,
         21},
        {"MOV to FLV, which names H.264 and AAC by tags of its own",
         Media::Gop12Mov,
         "\"StartMainStreamFrameIndex\": 30, \"EndMainStreamFrameIndex\": 50",
         "flv",
         37,
         "aac",
         -1,
         nullptr,
         false,
         {kDroppedTimecodeTrack},
         false,
         21},
        {"AC-3 re-encoded in whole frames: frames 12 to 24",
         Media::Ac3Mov,
         "\"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 20",
         "mov",
         13,
         "ac3",
         -1,
         nullptr,
         false,
         {}},
        {"MP2 converted to the encoder's sample format: frames 12 to 24",
         Media::Mp2Mov,
         "\"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 20",
         "mov",
         13,
         "mp2",
         -1,
         nullptr,
         false,
         {}},
        {"variable frame rate: frames 12 to 36",
         Media::VariableRateMov,
         "\"StartMainStreamFrameIndex\": 14, \"EndMainStreamFrameIndex\": 30",
         "mov",
         25,
         "",
         0,
         nullptr,
         false,
         {},
         true},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, frameTrimOf<FrameTrimCase>, outputs);
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const FrameTrimCase& c = cases[i];
        const cJSON* result = run.result(static_cast<int>(i));
        EXPECT_EQ(dmtest::memberTexts(result, "Error"), Texts{}) << c.label;
        EXPECT_EQ(dmtest::memberTexts(result, "Warning"), c.warnings) << c.label;
        EXPECT_EQ(cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(result, "isVariableFramerate")),
                  c.variableFramerate)
            << c.label;
        const dmtest::MediaProbe probe = dmtest::probeMedia(outputs[i]);
        const dmtest::StreamProbe* video = streamOfType(probe, "video");
        ASSERT_NE(video, nullptr) << c.label;
        EXPECT_EQ(video->packets, c.videoFrames) << c.label;
        EXPECT_TRUE(video->firstKey) << c.label;
        EXPECT_EQ(video->firstPts, c.videoStart) << c.label;
        EXPECT_EQ(video->minPts, c.videoStart) << c.label;
        const dmtest::StreamProbe* audio = streamOfType(probe, "audio");
        EXPECT_EQ(audio != nullptr ? audio->codec : "", c.audioCodec) << c.label;
        if (audio != nullptr && c.audioSamples >= 0) {
            EXPECT_EQ(audio->samples, c.audioSamples) << c.label;
        }
        if (c.timecode != nullptr) {
            const auto timecode = video->metadata.find("timecode");
            EXPECT_EQ(timecode != video->metadata.end() ? timecode->second : "", c.timecode) << c.label;
        }
        EXPECT_TRUE(!c.allDefault || video->isDefault) << c.label;
        EXPECT_TRUE(!c.allDefault || audio == nullptr || audio->isDefault) << c.label;
    }
    dmtest::expectNoTemporaryFiles(dir.path());
}

TEST(TrimmerFrameTrim, ContainerKeysAndBrandSurvive) {
    const dmtest::TempDir dir;
    const dmtest::EngineRun run =
        dmtest::runEngine(frameTrim(Media::Gop12Mov, dir.file("out.mov"),
                                    "\"StartMainStreamFrameIndex\": 30, \"EndMainStreamFrameIndex\": 50"));
    ASSERT_EQ(dmtest::memberTexts(run.result(0), "Error"), Texts{});
    const dmtest::MediaProbe probe = dmtest::probeMedia(dir.file("out.mov"));
    EXPECT_EQ(probe.metadata.at("com.apple.quicktime.make"), "Dunmarrow");
    EXPECT_EQ(probe.metadata.at("major_brand"), "qt  ");
    // The AAC audio is re-encoded over the same 1.48 s as the video.
    const dmtest::StreamProbe* audio = streamOfType(probe, "audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->duration, 71040);
}

TEST(TrimmerFrameTrim, FailedRequestsLeaveNoOutputAndTheOthersStillRun) {
    const dmtest::TempDir dir;
    std::filesystem::create_symlink(dmtest::testMedia(Media::Gop12Mov), dir.file("link.mov"));
    dmtest::writeFile(dir.file("existing.ogg"), "earlier");
    ASSERT_TRUE(dmtest::makeSpecialFile(dmtest::SpecialFile::Fifo, dir.file("fifo.mov")));
    const std::string range = "\"StartMainStreamFrameIndex\": 30, \"EndMainStreamFrameIndex\": 50";
    struct Case {
        std::string request;
        std::string output;
        Texts errors;
    };
    const std::vector<Case> cases = {
        {frameTrim(Media::Gop12Mov, dir.file("a.mov"),
                   "\"StartMainStreamFrameIndex\": 5, \"EndMainStreamFrameIndex\": 5"),
         dir.file("a.mov"),
         {"StartMainStreamFrameIndex >= EndMainStreamFrameIndex"}},
        {frameTrim(Media::Gop12Mov, dir.file("b.mov"), "\"StartMainStreamFrameIndex\": 0"),
         dir.file("b.mov"),
         {"Neither StartMainStreamFrameIndex nor EndMainStreamFrameIndex is set to trim anything."}},
        {frameTrim(Media::Gop12Mov, dir.file("c.mov"), "\"RemoveAudioStream\": 0"),
         dir.file("c.mov"),
         {"Neither StartMainStreamGopMinPts and EndMainStreamGopMaxPts nor StartMainStreamFrameIndex and "
          "EndMainStreamFrameIndex are set."}},
        {frameTrim(Media::Gop12Mov, dir.file("d.mov"), "\"trim_in_v\": [30]"),
         dir.file("d.mov"),
         {"StartMainStreamFrameIndex/trim_in_v is not integer."}},
        {frameTrim(Media::Gop12Mov, dir.file("e.mov"),
                   "\"StartMainStreamFrameIndex\": 500, \"EndMainStreamFrameIndex\": 600"),
         dir.file("e.mov"),
         {"Neither startTime nor endTime indicates to trim anything."}},
        {frameTrim(Media::Gop12Mov, dir.file("f.mov"), "\"StartMainStreamGopMinPts\": 12288, " + range),
         dir.file("f.mov"),
         {"StartMainStreamFrameIndex or EndMainStreamFrameIndex can only be set when "
          "StartMainStreamGopMinPts and "
          "EndMainStreamGopMaxPts are not set."}},
        {frameTrim(Media::Gop12Mov, dir.file("g.mov"), "\"unsupported_stream_mode\": \"fail\", " + range),
         dir.file("g.mov"),
         {"Input file contains stream 2 which is not supported."}},
        {frameTrim(Media::Gop12Mov, dir.file("h.mov"), "\"MainStreamIndex\": 1, " + range),
         dir.file("h.mov"),
         {"MainStreamIndex 1 is index of a non video stream."}},
        {dmtest::requestJson("trim", "frame", dmtest::testMedia(Media::Gop12Mov),
                             "\"OutputFile\": " + dmtest::jsonText(dir.file("i.mov")) + ", " + range),
         dir.file("i.mov"),
         {"MainStreamIndex is not set."}},
        {dmtest::requestJson("trim", "", dmtest::testMedia(Media::Gop12Mov),
                             "\"OutputFile\": " + dmtest::jsonText(dir.file("j.mov"))),
         dir.file("j.mov"),
         {"initializeParameters on Trimmer base Class"}},
        // The 4 s of video end at 51200.
        {frameTrim(Media::Gop12Mov, dir.file("k.mov"), "\"StartMainStreamGopMinPts\": 60000"),
         dir.file("k.mov"),
         {"Nothing to trim: the range from 4.6875 s to the end holds no frame of the main stream 0."}},
        {frameTrim(Media::Gop12Mov, dir.file("link.mov"), range),
         "",
         {"Output file " + dir.file("link.mov") + " is the input file."}},
        // A cut would replace the FIFO with a regular file.
        {frameTrim(Media::Gop12Mov, dir.file("fifo.mov"), range),
         "",
         {"Output file " + dir.file("fifo.mov") + " is not a regular file."}},
        {frameTrim(Media::Gop12Mov, dir.file("existing.ogg"), range),
         "",
         {"avformat_write_header() AvError: Invalid argument"}},
        // FFmpeg's AVI reader gives H.264 pictures no PTS to show them out of the file's order by, nor to
        // cut the leading pictures of an open GOP.
        {frameTrim(Media::BFramesAvi, dir.file("l.mov"), range),
         dir.file("l.mov"),
         {"Output file " + dir.file("l.mov") +
          ": stream 0 (h264) read from AVI has no times to show its pictures in order, which the mov format "
          "needs: trim it into AVI."}},
        {frameTrim(Media::OpenGopAvi, dir.file("m.avi"), range),
         dir.file("m.avi"),
         {"Stream 0 (h264) read from AVI has open GOPs: AVI gives its pictures no times, and only closed "
          "GOPs are cut without them."}},
        {frameTrim(Media::ProResMov, dir.file("good.mov"),
                   "\"StartMainStreamFrameIndex\": 10, \"EndMainStreamFrameIndex\": 20"),
         "",
         {}},
    };
    std::vector<std::string> requests;
    for (const Case& c : cases) {
        requests.push_back(c.request);
    }
    const dmtest::EngineRun run = dmtest::runEngine(requests);
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), cases[i].errors) << i;
        if (!cases[i].output.empty()) {
            EXPECT_FALSE(std::filesystem::exists(cases[i].output)) << cases[i].output;
        }
    }
    EXPECT_EQ(dmtest::readFile(dir.file("existing.ogg")), "earlier");
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo.mov")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.mov")));
    const dmtest::MediaProbe good = dmtest::probeMedia(dir.file("good.mov"));
    EXPECT_NE(streamOfType(good, "video"), nullptr);
    EXPECT_NE(streamOfType(good, "audio"), nullptr);
    dmtest::expectNoTemporaryFiles(dir.path());
}

namespace {

struct EditListCase {
    const char* label;
    std::string members;
    // The input's first and last frames (as shown) the output must hold.
    size_t first;
    size_t last;
};

// The input's hashes from first to last.
std::vector<std::string> shownFrames(const std::vector<std::string>& hashes, size_t first, size_t last) {
    return std::vector<std::string>(hashes.begin() + static_cast<long>(first),
                                    hashes.begin() + static_cast<long>(std::min(last + 1, hashes.size())));
}

// The output's 48 kHz sound runs beside the input's frames first to last at 25 fps (1920 samples each): each
// impulse of the input in that span lies first × 1920 samples earlier in the output.
void expectSoundOfFrames(const std::vector<long>& inputImpulses, const std::string& output, size_t first,
                         size_t last, const std::string& label) {
    const long firstSample = static_cast<long>(first) * 1920;
    const long lastSample = static_cast<long>(last + 1) * 1920;
    std::vector<long> expected;
    for (long p : inputImpulses) {
        if (p >= firstSample && p < lastSample) {
            expected.push_back(p - firstSample);
        }
    }
    const std::vector<long> found = dmtest::impulsePositions(dmtest::decodedAudio(output));
    ASSERT_EQ(found.size(), expected.size()) << label;
    for (size_t k = 0; k < found.size(); ++k) {
        EXPECT_NEAR(found[k], expected[k], 2) << label << ": impulse " << k;
    }
}

} // namespace

// The input's edit list starts at frame 8 of a GOP: its key packet and seven more are discarded. A trim
// that keeps that GOP keeps them too, hidden again by the output's edit list, and shows exactly the
// frames asked for, counted from the first shown one.
TEST(TrimmerFrameTrim, EditListStartingInsideTheMedia) {
    const std::string input = dmtest::testMedia(Media::EditListMov);
    const dmtest::EngineRun info = dmtest::runEngine(
        frameInfo(Media::EditListMov, "\"StartMainStreamFrameIndex\": 2, \"EndMainStreamFrameIndex\": 10"));
    // A start in the first GOP is the beginning.
    const Bounds bounds = boundsOf(info.result(0));
    EXPECT_EQ(bounds.startPts, 0);
    EXPECT_EQ(bounds.startFrame, -1);
    EXPECT_EQ(bounds.endFrame, 16);
    EXPECT_EQ(dmtest::numberOf(info.result(0), "contains_discarded_frames"), 1);

    const std::string gopBounds = "\"StartMainStreamGopMinPts\": " + std::to_string(int(bounds.startPts)) +
                                  ", \"EndMainStreamGopMaxPts\": " + std::to_string(int(bounds.endPts));
    const EditListCase cases[] = {
        {"an end alone", "\"EndMainStreamFrameIndex\": 10", 0, 16},
        {"a start in the first GOP", "\"StartMainStreamFrameIndex\": 2, \"EndMainStreamFrameIndex\": 10", 0,
         16},
        {"the bounds that info reported", gopBounds, 0, 16},
        {"a start in the second GOP", "\"StartMainStreamFrameIndex\": 5, \"EndMainStreamFrameIndex\": 20", 4,
         28},
    };
    const std::vector<std::string> inputFrames = dmtest::videoFrameHashes(input);
    const std::vector<long> inputImpulses = dmtest::impulsePositions(dmtest::decodedAudio(input));
    const dmtest::TempDir dir;
    std::vector<std::string> requests;
    for (size_t i = 0; i < std::size(cases); ++i) {
        requests.push_back(dmtest::requestJson("trim", "frame", input,
                                               "\"MainStreamIndex\": 0, \"OutputFile\": " +
                                                   dmtest::jsonText(dir.file(std::to_string(i) + ".mov")) +
                                                   ", " + cases[i].members));
    }
    const dmtest::EngineRun run = dmtest::runEngine(requests);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const EditListCase& c = cases[i];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), Texts{}) << c.label;
        const std::string output = dir.file(std::to_string(i) + ".mov");
        ASSERT_TRUE(std::filesystem::exists(output)) << c.label;
        EXPECT_EQ(dmtest::videoFrameHashes(output), shownFrames(inputFrames, c.first, c.last)) << c.label;
        // The audio keeps its place beside the pictures.
        expectSoundOfFrames(inputImpulses, output, c.first, c.last, c.label);
    }
}

namespace {

struct Mpeg2MxfCase {
    const char* label;
    Media media;
    const char* members;
    const char* extension;
    // The input's frames the output must hold.
    size_t first;
    size_t last;
    // The output's timecode (the video stream's in MOV, the container's in MXF).
    const char* timecode;
};

std::string timecodeOf(const dmtest::MediaProbe& probe) {
    for (const dmtest::StreamProbe& stream : probe.streams) {
        const auto found = stream.metadata.find("timecode");
        if (stream.type == "video" && found != stream.metadata.end()) {
            return found->second;
        }
    }
    const auto found = probe.metadata.find("timecode");
    return found != probe.metadata.end() ? found->second : "";
}

} // namespace

// MPEG-2 in MXF, the kind broadcast archives hold: the output holds the input's frames by hash, reads back
// with rising timestamps and its video starts with its audio.
TEST(TrimmerFrameTrim, Mpeg2InMxf) {
    const Mpeg2MxfCase cases[] = {
        {"intra-only to MXF", Media::IntraMpeg2Mxf,
         "\"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 40", "mxf", 13, 40, "10:00:00:13"},
        {"intra-only to MOV", Media::IntraMpeg2Mxf,
         "\"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 40", "mov", 13, 40, "10:00:00:13"},
        {"open GOPs with B-frames to MXF, without the leading frames of the first GOP",
         Media::LongGopMpeg2Mxf, "\"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 30", "mxf",
         12, 36, "10:00:00:12"},
        {"open GOPs with B-frames to MOV", Media::LongGopMpeg2Mxf,
         "\"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 30", "mov", 12, 36, "10:00:00:12"},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, frameTrimOf<Mpeg2MxfCase>, outputs);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const Mpeg2MxfCase& c = cases[i];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), Texts{}) << c.label;
        ASSERT_TRUE(std::filesystem::exists(outputs[i])) << c.label;
        EXPECT_EQ(dmtest::videoFrameHashes(outputs[i]),
                  shownFrames(dmtest::videoFrameHashes(dmtest::testMedia(c.media)), c.first, c.last))
            << c.label;
        const dmtest::MediaProbe probe = dmtest::probeMedia(outputs[i]);
        EXPECT_EQ(timecodeOf(probe), c.timecode) << c.label;
        const dmtest::StreamProbe* video = streamOfType(probe, "video");
        const dmtest::StreamProbe* audio = streamOfType(probe, "audio");
        ASSERT_TRUE(video != nullptr && audio != nullptr) << c.label;
        EXPECT_EQ(video->minPts, 0) << c.label;
        EXPECT_EQ(audio->minPts, 0) << c.label;
        EXPECT_TRUE(video->everyPts) << c.label;
        EXPECT_TRUE(video->risingDts) << c.label;
        EXPECT_EQ(audio->samples, static_cast<int64_t>(c.last - c.first + 1) * 1920) << c.label;
    }
}

// A cover picture is no clip: it gets no timecode track of its own, whatever the container's timecode.
TEST(TrimmerFrameTrim, CoverPictureGetsNoTimecode) {
    const dmtest::TempDir dir;
    const dmtest::EngineRun run =
        dmtest::runEngine(frameTrim(Media::CoverMp4, dir.file("out.mp4"),
                                    "\"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 20"));
    EXPECT_EQ(dmtest::memberTexts(run.result(0), "Error"), Texts{});
    const dmtest::MediaProbe probe = dmtest::probeMedia(dir.file("out.mp4"));
    std::vector<std::string> timecodes;
    int pictures = 0;
    for (const dmtest::StreamProbe& stream : probe.streams) {
        pictures += stream.type == "video" && stream.codec == "png" ? 1 : 0;
        const auto timecode = stream.metadata.find("timecode");
        if (stream.type == "data" && timecode != stream.metadata.end()) {
            timecodes.push_back(timecode->second);
        }
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(timecodes, Texts{"01:00:00:12"});
}

namespace {

struct MpegStreamCase {
    const char* label;
    Media media;
    const char* extension;
    const char* members;
    // The input's first and last frames the output holds: an info request by the same frame indices
    // reports them as the GOP bounds.
    size_t first;
    size_t last;
    // The samples of an MP4 or MOV output's audio track: re-encoded over the same frames as the video, and
    // from the beginning also over the 1024 samples by which the input's audio leads its pictures.
    int64_t audioSamples;
    const char* audioCodec = "aac";
    // MP2's samples lie off the 90 kHz clock's ticks (its encoder's delay of 481 samples is no whole number
    // of them), so its track may end a sample after the video's.
    int64_t audioSlack = 0;
};

const char* const kFrames30To50 = "\"StartMainStreamFrameIndex\": 30, \"EndMainStreamFrameIndex\": 50";
const char* const kFrames30To70 = "\"StartMainStreamFrameIndex\": 30, \"EndMainStreamFrameIndex\": 70";

} // namespace

// MPEG-TS and M2TS, as cameras write them, and MPEG program streams (camcorders' MPEG-PS, DVD VOBs), whose
// frames that begin no PES packet have no PTS, trimmed into their own container and into MP4 and MOV. With
// B-frames a key packet's DTS lies frames before its PTS.
TEST(TrimmerFrameTrim, MpegTransportAndProgramStreams) {
    const MpegStreamCase cases[] = {
        {"H.264 without B-frames, MPEG-TS to MP4", Media::Gop12Ts, "mp4", kFrames30To50, 24, 60, 37 * 1920},
        {"H.264 without B-frames, MPEG-TS to MOV", Media::Gop12Ts, "mov", kFrames30To50, 24, 60, 37 * 1920},
        {"H.264 with B-frames, M2TS to M2TS", Media::BFramesM2ts, "m2ts", kFrames30To50, 24, 60, 37 * 1920},
        {"H.264 with B-frames, M2TS to MP4", Media::BFramesM2ts, "mp4", kFrames30To50, 24, 60, 37 * 1920},
        {"H.264 with B-frames, M2TS to MP4 from the beginning", Media::BFramesM2ts, "mp4",
         "\"EndMainStreamFrameIndex\": 20", 0, 24, 25 * 1920 + 1024},
        {"HEVC with B-frames, MPEG-TS to MPEG-TS", Media::HevcTs, "ts", kFrames30To50, 24, 60, 37 * 1920},
        {"HEVC with B-frames, MPEG-TS to MP4", Media::HevcTs, "mp4", kFrames30To50, 24, 60, 37 * 1920},
        {"MPEG-2 in MPEG-PS, the start in the first GOP, to MPEG-PS", Media::Mpeg2Ps, "mpg",
         "\"StartMainStreamFrameIndex\": 3, \"EndMainStreamFrameIndex\": 20", 0, 24, 0, "mp2"},
        {"MPEG-2 in MPEG-PS, the start past the first GOP, to MPEG-PS", Media::Mpeg2Ps, "mpg",
         "\"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 60", 12, 60, 0, "mp2"},
        {"MPEG-2 in MPEG-PS by the GOP bounds of an info request", Media::Mpeg2Ps, "mpg",
         "\"StartMainStreamGopMinPts\": 91800, \"EndMainStreamGopMaxPts\": 268200", 12, 60, 0, "mp2"},
        {"MPEG-2 in MPEG-PS, from the middle, to MOV", Media::Mpeg2Ps, "mov", kFrames30To70, 24, 72,
         49 * 1920, "mp2", 1},
        {"DVD VOB, the start in the first GOP, to VOB", Media::DvdVob, "vob",
         "\"MainStreamIndex\": 1, \"StartMainStreamFrameIndex\": 3, \"EndMainStreamFrameIndex\": 50", 0, 60,
         0, "ac3"},
        {"DVD VOB, the start past the first GOP, to MP4", Media::DvdVob, "mp4",
         "\"MainStreamIndex\": 1, \"StartMainStreamFrameIndex\": 30, \"EndMainStreamFrameIndex\": 70", 30, 75,
         46 * 1920, "ac3"},
        {"MPEG-2 with LPCM in a VOB, to MPEG-PS", Media::LpcmVob, "mpg", kFrames30To70, 24, 72, 0, "pcm_dvd"},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, frameTrimOf<MpegStreamCase>, outputs);
    const dmtest::EngineRun info = frameInfoPerCase(cases);
    std::map<Media, std::vector<std::string>> inputFrames;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const MpegStreamCase& c = cases[i];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), Texts{}) << c.label;
        if (std::string(c.members).find("FrameIndex") != std::string::npos) {
            const Bounds bounds = boundsOf(info.result(static_cast<int>(i)));
            EXPECT_EQ(std::max(bounds.startFrame, 0.0), static_cast<double>(c.first)) << c.label;
            EXPECT_EQ(bounds.endFrame, static_cast<double>(c.last)) << c.label;
        }
        ASSERT_TRUE(std::filesystem::exists(outputs[i])) << c.label;
        if (inputFrames.count(c.media) == 0) {
            inputFrames[c.media] = dmtest::videoFrameHashes(dmtest::testMedia(c.media));
        }
        EXPECT_EQ(dmtest::videoFrameHashes(outputs[i]), shownFrames(inputFrames[c.media], c.first, c.last))
            << c.label;
        const dmtest::MediaProbe probe = dmtest::probeMedia(outputs[i]);
        const dmtest::StreamProbe* video = streamOfType(probe, "video");
        const dmtest::StreamProbe* audio = streamOfType(probe, "audio");
        ASSERT_TRUE(video != nullptr && audio != nullptr) << c.label;
        EXPECT_EQ(audio->codec, c.audioCodec) << c.label;
        if (probe.format.find("mp4") != std::string::npos) {
            // The pictures start within a frame of 0 (in the input's 1/90000 time base), not at the input
            // clock's 1.48 s.
            EXPECT_NEAR(audio->duration, c.audioSamples, c.audioSlack) << c.label;
            EXPECT_LT(video->minPts, 3600) << c.label;
        }
    }
}

namespace {

// How far an impulse may move through decoding and re-encoding.
constexpr long kSmearing = 2;
// Half a millisecond of 48 kHz sound: how far a container timing to the millisecond places a frame off.
constexpr long kHalfMillisecond = 24;

// Where each impulse of the medium's audio lies after the picture at pictureTime, in samples of the 48 kHz
// audio, and where the audio begins and ends counted the same way.
struct ImpulsesAfterPicture {
    std::vector<long> impulses;
    long begin = 0;
    long end = 0;
};

ImpulsesAfterPicture impulsesAfter(const std::string& path, double pictureTime,
                                   const std::vector<dmtest::SoundGap>& gaps = {}) {
    const std::vector<float> samples = dmtest::decodedAudio(path);
    ImpulsesAfterPicture found;
    found.begin = std::lround((dmtest::audioStartTime(path) - pictureTime) * 48000);
    found.end = found.begin + static_cast<long>(samples.size()) + dmtest::gapSamplesBefore(LONG_MAX, gaps);
    for (const long position : dmtest::impulsePositions(samples)) {
        found.impulses.push_back(found.begin + position + dmtest::gapSamplesBefore(position, gaps));
    }
    return found;
}

// The output's sound keeps its place beside its pictures: each impulse lies as far after the output's first
// picture as it lies in the input (whose sound has these gaps) after the same picture (found by its hash),
// within the slack, no impulse is missing, and the sound ends within a picture of the pictures' end.
void expectSoundInStepWithPictures(const std::string& input, const std::vector<dmtest::SoundGap>& inputGaps,
                                   const std::string& output, const std::string& label,
                                   long slack = kSmearing) {
    const std::vector<dmtest::TimedPicture> outputPictures = dmtest::timedPictures(output);
    ASSERT_GE(outputPictures.size(), 2u) << label;
    const std::vector<dmtest::TimedPicture> inputPictures = dmtest::timedPictures(input);
    const auto same =
        std::find_if(inputPictures.begin(), inputPictures.end(),
                     [&](const dmtest::TimedPicture& p) { return p.hash == outputPictures[0].hash; });
    ASSERT_NE(same, inputPictures.end()) << label << ": the output's first picture is none of the input's";
    const ImpulsesAfterPicture found = impulsesAfter(output, outputPictures[0].time);
    const ImpulsesAfterPicture inInput = impulsesAfter(input, same->time, inputGaps);
    std::vector<long> expected;
    for (const long p : inInput.impulses) {
        if (p >= found.begin + slack && p < found.end - slack) {
            expected.push_back(p);
        }
    }
    ASSERT_EQ(found.impulses.size(), expected.size()) << label;
    ASSERT_FALSE(expected.empty()) << label;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_LE(std::labs(found.impulses[i] - expected[i]), slack)
            << label << ": impulse " << i << " " << found.impulses[i]
            << " samples after the first picture, in the input " << expected[i];
    }
    const double picture = outputPictures.back().time - outputPictures[outputPictures.size() - 2].time;
    const long picturesEnd =
        std::lround((outputPictures.back().time + picture - outputPictures[0].time) * 48000);
    EXPECT_LE(std::labs(found.end - picturesEnd), std::lround(picture * 48000))
        << label << ": the sound ends " << found.end << " samples after the first picture, the pictures "
        << picturesEnd;
}

struct InStepCase {
    const char* label;
    Media media;
    const char* extension;
    const char* members;
    std::vector<dmtest::SoundGap> gaps = {};
    // How far an impulse may lie from its place.
    long slack = kSmearing;
};

// Checks the cases' outputs with expectSoundInStepWithPictures.
void expectCasesInStepWithPictures(const dmtest::EngineRun& run, std::span<const InStepCase> cases,
                                   const std::vector<std::string>& outputs) {
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const InStepCase& c = cases[i];
        const Texts errors = dmtest::memberTexts(run.result(static_cast<int>(i)), "Error");
        EXPECT_EQ(errors, Texts{}) << c.label;
        if (errors.empty()) {
            expectSoundInStepWithPictures(dmtest::testMedia(c.media), c.gaps, outputs[i], c.label, c.slack);
        }
    }
}

} // namespace

// DVD LPCM in an MPEG program stream, trimmed into VOB and MPEG-PS: the sound after the cut keeps its place
// beside the pictures, as MP2 and AC-3 in the same files do. A DVD LPCM packet is timed by the first frame
// that begins inside it, after the end of the frame before: the sound came out up to 459 samples late.
// 20-bit sound comes out as 24-bit holding the same samples (FFmpeg's encoder writes 16 or 24 bits): its
// output said 20 bits over 24-bit samples. 5.1 sound is encoded as "5.1(side)", the layout of the same
// channels that the encoder takes: it failed to open the encoder. A gap in the sound stays a gap: the sound
// after it came out 9600 samples early.
TEST(TrimmerFrameTrim, DvdLpcmStaysInStepWithThePictures) {
    const InStepCase cases[] = {
        {"16-bit stereo, frames 30 to 50, to VOB", Media::LpcmImpulseVob, "vob", kFrames30To50},
        {"16-bit stereo, frames 60 to 100, to MPEG-PS", Media::LpcmImpulseVob, "mpg",
         "\"StartMainStreamFrameIndex\": 60, \"EndMainStreamFrameIndex\": 100"},
        {"16-bit stereo, frames 13 to 20, to VOB", Media::LpcmImpulseVob, "vob",
         "\"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 20"},
        {"24-bit mono, frames 30 to 70, to MPEG-PS", Media::Lpcm24ImpulseVob, "mpg", kFrames30To70},
        {"20-bit stereo, frames 30 to 70, to VOB", Media::Lpcm20ImpulseVob, "vob", kFrames30To70},
        {"20-bit stereo, frames 30 to 70, to MPEG-PS", Media::Lpcm20ImpulseVob, "mpg", kFrames30To70},
        {"16-bit 5.1, frames 30 to 70, to VOB", Media::Lpcm51ImpulseVob, "vob", kFrames30To70},
        {"16-bit stereo across a 0.2 s gap, frames 60 to 95, to VOB",
         Media::LpcmGapImpulseVob,
         "vob",
         "\"StartMainStreamFrameIndex\": 60, \"EndMainStreamFrameIndex\": 95",
         {{dmtest::kSoundGapAt, dmtest::kSoundGap}}},
        {"16-bit stereo across a gap of 0.2 s and one of 48 writer's frames, frames 13 to 70, to VOB",
         Media::LpcmTwoGapsVob,
         "vob",
         "\"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 70",
         {std::begin(dmtest::kLpcmSoundGaps), std::end(dmtest::kLpcmSoundGaps)}},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, frameTrimOf<InStepCase>, outputs);
    expectCasesInStepWithPictures(run, cases, outputs);
}

// A gap in the sound of any codec (a jump in its times) stays a gap: silence of its length is encoded, so
// that the sound after it keeps its place beside the pictures and ends with them. The sound after a gap came
// out early by the gap's length (0.2 s, then 1.2 s) and ended short of the pictures by as much. Where
// Matroska times a frame after the gap off the codec's frame boundaries, it is placed to within half a
// millisecond.
TEST(TrimmerFrameTrim, SoundAfterAGapStaysInStepWithThePictures) {
    const char* const frames13To70 = "\"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 70";
    const std::vector<dmtest::SoundGap> gaps(std::begin(dmtest::kSoundGaps), std::end(dmtest::kSoundGaps));
    const InStepCase cases[] = {
        {"AAC in MP4, to MP4", Media::AacGapsMp4, "mp4", frames13To70, gaps},
        {"AAC in Matroska, to Matroska", Media::AacGapsMkv, "mkv", frames13To70, gaps,
         kHalfMillisecond + kSmearing},
        {"AC-3 in MPEG-TS, to MPEG-TS", Media::Ac3GapsTs, "ts", frames13To70, gaps},
        {"PCM in Matroska, to Matroska", Media::PcmGapsMkv, "mkv", frames13To70, gaps,
         kHalfMillisecond + kSmearing},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, frameTrimOf<InStepCase>, outputs);
    expectCasesInStepWithPictures(run, cases, outputs);
}

namespace {

struct ReaderCase {
    const char* label;
    Media media;
    const char* extension;
    const char* members;
    // The input's first and last frames (as shown) the output holds, the GOP bounds an info request reports
    // (the last one where an end is asked for).
    size_t first;
    size_t last;
    // How far an impulse may lie from its place beside the pictures.
    long slack = kSmearing;
};

} // namespace

// AVI stores no PTS: FFmpeg's reader gives H.264 pictures none, nor MPEG-4 Part 2's reference pictures
// where B-frames follow, and its generated ones show the first picture a frame late. H.264 in AVI was
// refused ("Neither startTime nor endTime indicates to trim anything."), MPEG-4 with B-frames started a GOP
// early and ended with a picture out of order. FLV's reader refuses a seek before its first key frame: a
// trim starting in the first GOP failed. Each output holds the input's pictures by hash and its sound stays
// beside them: in AVI, which has no times, it begins with the first picture's frame.
TEST(TrimmerFrameTrim, AviAndFlvInputs) {
    const char* const frames3To20 = "\"StartMainStreamFrameIndex\": 3, \"EndMainStreamFrameIndex\": 20";
    const char* const frames40On = "\"StartMainStreamFrameIndex\": 40";
    const ReaderCase cases[] = {
        {"H.264 without B-frames in AVI, frames 30 to 50", Media::PcmAvi, "avi", kFrames30To50, 24, 60},
        {"H.264 with B-frames in AVI, frames 30 to 50", Media::BFramesAvi, "avi", kFrames30To50, 24, 60},
        {"H.264 with B-frames in AVI, the start in the first GOP", Media::BFramesAvi, "avi", frames3To20, 0,
         24},
        {"H.264 with B-frames in AVI, frames 40 to the end", Media::BFramesAvi, "avi", frames40On, 36, 74},
        {"MPEG-4 Part 2 with B-frames in AVI, frames 30 to 50", Media::Mpeg4Avi, "avi", kFrames30To50, 24,
         60},
        {"MPEG-4 Part 2 with B-frames in AVI, the start in the first GOP", Media::Mpeg4Avi, "avi",
         frames3To20, 0, 24},
        {"MPEG-4 Part 2 with B-frames in AVI, frames 40 to the end", Media::Mpeg4Avi, "avi", frames40On, 36,
         74},
        {"MPEG-4 Part 2 with B-frames in AVI, frames 30 to 50, to MOV", Media::Mpeg4Avi, "mov", kFrames30To50,
         24, 60},
        // FLV times the AAC encoder's priming to the millisecond.
        {"FLV, the start in the first GOP", Media::AacFlv, "flv",
         "\"StartMainStreamFrameIndex\": 3, \"EndMainStreamFrameIndex\": 30", 0, 36,
         kHalfMillisecond + kSmearing},
    };
    const dmtest::TempDir dir;
    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(dir, cases, frameTrimOf<ReaderCase>, outputs);
    const dmtest::EngineRun info = frameInfoPerCase(cases);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const ReaderCase& c = cases[i];
        const Bounds bounds = boundsOf(info.result(static_cast<int>(i)));
        EXPECT_EQ(std::max(bounds.startFrame, 0.0), static_cast<double>(c.first)) << c.label;
        const bool endAsked = std::string(c.members).find("EndMain") != std::string::npos;
        EXPECT_EQ(bounds.endFrame, endAsked ? static_cast<double>(c.last) : -1.0) << c.label;
        const Texts errors = dmtest::memberTexts(run.result(static_cast<int>(i)), "Error");
        EXPECT_EQ(errors, Texts{}) << c.label;
        if (!errors.empty()) {
            continue;
        }
        const std::string input = dmtest::testMedia(c.media);
        EXPECT_EQ(dmtest::videoFrameHashes(outputs[i]),
                  shownFrames(dmtest::videoFrameHashes(input), c.first, c.last))
            << c.label;
        if (std::string(c.extension) == "avi") {
            expectSoundOfFrames(dmtest::impulsePositions(dmtest::decodedAudio(input)), outputs[i], c.first,
                                c.last, c.label);
        } else {
            expectSoundInStepWithPictures(input, {}, outputs[i], c.label, c.slack);
        }
    }
}

namespace {

struct SideDataCase {
    std::string label;
    std::string input;
    const char* extension;
    // FFmpeg's names of the side data that the output's format stores.
    Texts kept;
};

const char* const kFrames13To30 =
    "\"MainStreamIndex\": 0, \"StartMainStreamFrameIndex\": 13, \"EndMainStreamFrameIndex\": 30";

// The names of the side data, as FFmpeg names their types.
Texts sideDataNames(const Texts& sideData) {
    Texts names;
    for (const std::string& piece : sideData) {
        names.push_back(piece.substr(0, piece.find(':')));
    }
    return names;
}

} // namespace

// A trim keeps how its clip is shown: each output stream takes its input stream's side data before the
// header is written, and the writer stores what its format can, as the ffmpeg tool's stream copy of the same
// range does: a phone's rotation in MP4 and MOV, HDR10 mastering display and light levels in Matroska, MOV
// and MP4, a 360° projection (which the MOV writer stores only when told that unofficial boxes are allowed)
// and a stereo layout in Matroska. No output stream received any: a portrait clip came out sideways.
TEST(TrimmerFrameTrim, StreamSideDataIsKept) {
    const dmtest::TempDir dir;
    std::vector<SideDataCase> cases;
    const std::pair<const char*, Media> rotatedBases[] = {{"H.264 + AAC MP4", Media::Mp4},
                                                          {"HEVC MOV", Media::HevcMov}};
    for (const auto& [label, base] : rotatedBases) {
        for (const int degrees : {90, 180, 270}) {
            const std::string name = std::string(label) + " turned " + std::to_string(degrees) + "°";
            const std::string input =
                dir.file("turned" + std::to_string(degrees) + (base == Media::Mp4 ? ".mp4" : ".mov"));
            dmtest::copyWithVideoSideData(dmtest::testMedia(base), input, {dmtest::displayMatrix(degrees)});
            for (const char* extension : {"mp4", "mov"}) {
                cases.push_back({name + " to " + extension, input, extension, {"Display Matrix"}});
            }
        }
    }
    const std::string pq = dir.file("pq.mkv");
    dmtest::copyWithVideoSideData(
        dmtest::testMedia(Media::PqHevcMov), pq,
        {dmtest::masteringDisplay(), dmtest::contentLightLevels(1000, 400), dmtest::equirectangular(30)});
    const Texts hdr10 = {"Content light level metadata", "Mastering display metadata"};
    cases.push_back({"PQ Matroska to Matroska",
                     pq,
                     "mkv",
                     {"Content light level metadata", "Mastering display metadata", "Spherical Mapping"}});
    cases.push_back({"PQ Matroska to MOV", pq, "mov", hdr10});
    cases.push_back({"PQ Matroska to MP4", pq, "mp4", hdr10});
    const std::string spherical = dir.file("spherical.mkv");
    dmtest::copyWithVideoSideData(dmtest::testMedia(Media::Mp4), spherical,
                                  {dmtest::equirectangular(0), dmtest::topBottom()});
    cases.push_back(
        {"360° top-bottom Matroska to Matroska", spherical, "mkv", {"Spherical Mapping", "Stereo 3D"}});

    std::vector<std::string> outputs;
    const dmtest::EngineRun run = dmtest::runPerCase(
        dir, cases,
        [](const SideDataCase& c, const std::string& output) {
            return dmtest::requestJson("trim", "frame", c.input,
                                       "\"OutputFile\": " + dmtest::jsonText(output) + ", " + kFrames13To30);
        },
        outputs);
    std::vector<std::string> infoRequests;
    for (const SideDataCase& c : cases) {
        infoRequests.push_back(dmtest::requestJson("info", "frame", c.input, kFrames13To30));
    }
    const dmtest::EngineRun info = dmtest::runEngine(infoRequests);
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const SideDataCase& c = cases[i];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"), Texts{}) << c.label;
        const std::string reference = dir.file("reference" + std::to_string(i) + "." + c.extension);
        dmtest::runFfmpeg(
            {"-ss", "0.48", "-i", c.input, "-t", "0.96", "-map", "0:v", "-c", "copy", reference});
        const dmtest::MediaProbe output = dmtest::probeMedia(outputs[i]);
        const dmtest::MediaProbe copy = dmtest::probeMedia(reference);
        const dmtest::StreamProbe* kept = streamOfType(output, "video");
        const dmtest::StreamProbe* copied = streamOfType(copy, "video");
        ASSERT_TRUE(kept != nullptr && copied != nullptr) << c.label;
        EXPECT_EQ(sideDataNames(copied->sideData), c.kept) << c.label;
        EXPECT_EQ(kept->sideData, copied->sideData) << c.label;
        const Bounds bounds = boundsOf(info.result(static_cast<int>(i)));
        EXPECT_EQ(dmtest::videoFrameHashes(outputs[i]),
                  shownFrames(dmtest::videoFrameHashes(c.input), static_cast<size_t>(bounds.startFrame),
                              static_cast<size_t>(bounds.endFrame)))
            << c.label;
    }
}
