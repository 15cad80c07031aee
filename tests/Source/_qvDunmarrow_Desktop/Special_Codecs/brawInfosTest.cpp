/*
 * Checks how a clip's frame rate becomes an exact fraction and how a BRAW clip is described as
 * JSON. The rate function is tested alone, with its log messages. The fixture starts the library,
 * has getBRAWInfos fill an object from a clip file written for the test, and compares the text of
 * that object.
 */
#include "Special_Codecs/brawInfos.h"

#include "Desktop_Utils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/BrawStandinInstall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using testing::ElementsAreArray;

// A whole rate gives rate/1. Otherwise the rate is rounded to a whole number and multiplied by
// 1000/1001, and the result has to be very close: 59.94 gives 60000/1001 = 59.9401 and passes,
// while 23.98 is compared with 23.976 and fails. 12.5 is rounded up to 13, hence 12.987. 3e9 is
// whole but exceeds int32_t, so it gives no value and no message.
TEST(BrawExactFrameRate, WholeAndNtscRatesOnly) {
    struct Case {
        float rate;
        std::optional<std::pair<int32_t, int32_t>> expected;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {25.0f, std::make_pair(25, 1), {}},
        {0.0f, std::make_pair(0, 1), {}},
        {23.976f,
         std::make_pair(24000, 1001),
         {"Framerate is not rounded ! 23.976", "Associated NTSC framerate : 23.976", "Detected as NTSC"}},
        {29.97f,
         std::make_pair(30000, 1001),
         {"Framerate is not rounded ! 29.97", "Associated NTSC framerate : 29.97", "Detected as NTSC"}},
        {59.94f,
         std::make_pair(60000, 1001),
         {"Framerate is not rounded ! 59.94", "Associated NTSC framerate : 59.9401", "Detected as NTSC"}},
        {23.98f,
         std::nullopt,
         {"Framerate is not rounded ! 23.98", "Associated NTSC framerate : 23.976",
          "Framerate not rounded and not NTSC !!"}},
        {12.5f,
         std::nullopt,
         {"Framerate is not rounded ! 12.5", "Associated NTSC framerate : 12.987",
          "Framerate not rounded and not NTSC !!"}},
        {3e9f, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        dmtest::LogCapture log(QV_LOG_INFO);
        EXPECT_EQ(brawExactFrameRate(c.rate), c.expected) << c.rate;
        EXPECT_THAT(log.messages(), ElementsAreArray(c.messages)) << c.rate;
    }
}

namespace {

class BRAWInfos : public testing::Test {
protected:
    dmtest::BrawStandinInstall panel;
    dmtest::TempDir dir;

    BRAWInfos() { EXPECT_EQ(Desktop_Utils::initBM(), 0); }
    // Releases the library before the members, and with them the installed files, are destroyed.
    ~BRAWInfos() override { Desktop_Utils::releaseBM(); }

    std::string describe(const std::string& path, QvResult& result) const {
        QV_JSON json;
        json.initEmptyJSON(true);
        rapidjson::Value clip;
        json.createEmptyObject(clip);
        result = getBRAWInfos(path, json, clip);
        json.addObjectToObject(json.document, "clip", clip);
        const std::string text = json.generateJsonFinalString().Str();
        // Cuts off the 8 characters of {"clip": and the closing brace, 9 in all, so {"clip":{}}
        // becomes {}.
        return text.substr(8, text.size() - 9);
    }
};

} // namespace

TEST_F(BRAWInfos, ClipsWithoutAudioOrWithoutAnExactRate) {
    QvResult result;
    const std::string silent = describe(
        dmtest::BrawClipFile().remove("/audio").set("/frameRate", "12.5").write(dir.file("a.braw")), result);
    ASSERT_FALSE(result.isError) << result.messageText();
    // Nothing follows the height, so there is neither an exact rate in the video stream nor an
    // audio stream after it.
    EXPECT_TRUE(silent.ends_with(R"("frameRateFloat":12.5,"width":1920,"height":1080}]})")) << silent;
}

TEST_F(BRAWInfos, FailuresLeaveTheObjectEmpty) {
    QvResult result;
    EXPECT_EQ(describe(dir.file("missing.braw"), result), "{}");
    EXPECT_EQ(result.messageText(), "Adding Clip failed");
    // This clip exists, but reading a frame fails. The object must be as empty as for a missing
    // file, with no partial description left in it.
    const std::string unreadable =
        dmtest::BrawClipFile().fail("ReadJob.ReadFrame", -3).write(dir.file("b.braw"));
    EXPECT_EQ(describe(unreadable, result), "{}");
    EXPECT_EQ(result.messageText(), "Impossible to get Source Settings Init Data");
}
