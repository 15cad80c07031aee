#include "fftrim/TrimmerSample.h"

#include "support/EngineRun.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dmtest::Media;
using Texts = std::vector<std::string>;

std::string sampleInfo(Media media, const std::string& members) {
    return dmtest::requestJson("info", "sample", dmtest::testMedia(media), members);
}

} // namespace

TEST(TrimmerSampleInfo, TimesOfTheRequestedSamples) {
    const dmtest::EngineRun run = dmtest::runEngine(
        sampleInfo(Media::Wav, "\"StartMainStreamSampleIndex\": 1500, \"EndMainStreamSampleIndex\": 1999") +
        ", " + sampleInfo(Media::Wav, "\"trim_in_a\": \"48000\"") + ", " +
        sampleInfo(Media::Gop12Mov,
                   "\"StartMainStreamSampleIndex\": 1500, \"EndMainStreamSampleIndex\": 96000"));
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(dmtest::numberOf(run.result(0), "StartTime"), 1500.0 / 48000);
    EXPECT_EQ(dmtest::numberOf(run.result(0), "EndTime"), 2000.0 / 48000);
    EXPECT_EQ(dmtest::numberOf(run.result(1), "StartTime"), 1.0);
    EXPECT_EQ(dmtest::numberOf(run.result(1), "EndTime"), -1);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(run.result(0), "Error"), nullptr);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(run.result(1), "Warning"), nullptr);

    // AAC decodes in frames of 1024 samples, its priming samples left out.
    EXPECT_DOUBLE_EQ(dmtest::numberOf(run.result(2), "StartTime"), 1500.0 / 48000);
    EXPECT_DOUBLE_EQ(dmtest::numberOf(run.result(2), "EndTime"), 96001.0 / 48000);
    EXPECT_EQ(dmtest::memberTexts(run.result(2), "Warning"),
              Texts{"The file contains video streams. In the given mode, they will be dropped."});
}

TEST(TrimmerSampleInfo, RequestsThatCannotBeTimed) {
    const dmtest::EngineRun run = dmtest::runEngine(
        sampleInfo(Media::Wav, "\"EndMainStreamSampleIndex\": 1999") + ", " +
        sampleInfo(Media::Wav, "\"StartMainStreamSampleIndex\": 900000") + ", " +
        sampleInfo(Media::Wav, "\"StartMainStreamSampleIndex\": 10, \"EndMainStreamSampleIndex\": 10") +
        ", " + sampleInfo(Media::Wav, "") + ", " +
        sampleInfo(Media::ProResMov, "\"MainStreamIndex\": 0, \"trim_in_a\": 3") + ", " +
        sampleInfo(Media::Wav, "\"StartTime\": \"1.0\""));
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(dmtest::numberOf(run.result(0), "StartTime"), -1);
    EXPECT_EQ(dmtest::numberOf(run.result(0), "EndTime"), 2000.0 / 48000);
    EXPECT_EQ(dmtest::memberTexts(run.result(0), "Error"), Texts{"startTime is not set."});
    EXPECT_EQ(dmtest::memberTexts(run.result(1), "Warning"),
              Texts{"StartTime was not found for StartMainStreamSampleIndex=900000"});
    EXPECT_EQ(dmtest::memberTexts(run.result(1), "Error"), Texts{"startTime is not set."});
    EXPECT_EQ(dmtest::memberTexts(run.result(2), "Error"),
              Texts{"StartMainStreamSampleIndex >= EndMainStreamSampleIndex"});
    EXPECT_EQ(dmtest::memberTexts(run.result(3), "Error"),
              Texts{"Neither StartMainStreamSampleIndex nor EndMainStreamSampleIndex is set."});
    EXPECT_EQ(dmtest::memberTexts(run.result(4), "Error"),
              Texts{"MainStreamIndex 0 does not point to an audio stream in the file."});
    EXPECT_EQ(dmtest::memberTexts(run.result(5), "Error"), Texts{"StartTime/(null) is not double."});
}
