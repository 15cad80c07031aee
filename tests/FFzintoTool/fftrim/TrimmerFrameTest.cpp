#include "fftrim/TrimmerFrame.h"

#include "support/EngineRun.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dmtest::Media;
using Texts = std::vector<std::string>;

std::string frameInfo(Media media, const std::string& members) {
    return dmtest::requestJson("info", "frame", dmtest::testMedia(media), members);
}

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
