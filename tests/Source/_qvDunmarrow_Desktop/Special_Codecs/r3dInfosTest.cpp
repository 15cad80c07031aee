/*
 * Describes R3D clips as JSON and compares the text, from the metadata through the video stream to
 * the audio stream. The fixture installs the library where initR3D looks for it, then describe
 * writes a clip, has getR3DInfos fill an object and cuts that object out of the document. Metadata
 * items decide the exact frame rate and the audio figures, so the tests vary the items and look at
 * what follows the video height.
 */
#include "Special_Codecs/r3dInfos.h"

#include "Desktop_Utils.h"
#include "support/TempDir.h"
#include "support/braw/BrawStandinInstall.h"
#include "support/r3d/R3DClipFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class R3DInfos : public testing::Test {
protected:
    dmtest::BrawStandinInstall panel{dmtest::BrawStandinInstall::Library::Missing};
    dmtest::TempDir dir;

    R3DInfos() {
        // Has to come before initR3D, which loads the library from this folder.
        dmtest::installR3DStandin(panel.processUtils());
        EXPECT_EQ(Desktop_Utils::initR3D(), 0);
    }
    ~R3DInfos() override { Desktop_Utils::releaseR3D(); }

    // The clip's object as compact JSON, and the result.
    std::string describe(const std::string& path, QvResult& result) const {
        QV_JSON json;
        json.initEmptyJSON(true);
        rapidjson::Value clip;
        json.createEmptyObject(clip);
        result = getR3DInfos(path, json, clip);
        json.addObjectToObject(json.document, "clip", clip);
        const std::string text = json.generateJsonFinalString().Str();
        // Drops {"clip": (8 characters) and the last brace, which leaves the clip's own object.
        return text.substr(8, text.size() - 9);
    }

    // For clips that must load: a failure is reported here, so callers need only look at the text.
    // The file name is fixed, and a later call in the same test overwrites the earlier clip.
    std::string describe(const dmtest::R3DClipFile& clip) const {
        QvResult result;
        const std::string text = describe(clip.write(dir.file("A001_C001_0101XY_001.R3D")), result);
        EXPECT_FALSE(result.isError) << result.messageText();
        return text;
    }

    // The video stream's exact rate and everything after it.
    std::string rateAndAudio(const std::string& metadata) const {
        const std::string text = describe(dmtest::R3DClipFile().set("/metadata", metadata));
        // "height":2160 has 13 characters, so the text begins right after the height, at either a
        // comma or the closing brace.
        return text.substr(text.find("\"height\":2160") + 13);
    }
};

// 48 frames at 24000/1001 last 2.002 seconds, which at 48000 samples a second makes 96096. The
// duration stays the same when the items change, so the tests add only the last two figures.
const std::string kAudio =
    R"({"Type":"Audio","Index":1,"Codec":"R3D","codec_id":-2,"codec_tag":"r3d","Supported":1,)"
    R"("channels":2,"duration":96096,)";

} // namespace

TEST_F(R3DInfos, DescribesTheClipWithTheSdkItemsBetweenTimecodeAndFigures) {
    const std::string text = describe(dmtest::R3DClipFile());
    EXPECT_EQ(
        text.substr(0, text.find("\"Streams\"")),
        R"({"Result":{"MainStreamIndex":0},"metadata":{"timecode":"01:00:00:00",)"
        R"("camera_model":"Stand-in RED Camera","framerate_numerator":"24000","framerate_denominator":"1001",)"
        R"("samplerate":"48000","sample_size":"24","reel_id":"A001","videoTrackCount":"1",)"
        R"("timecodeFrameRate":"23.976000","audioBlocksMaxSize":"16384"},)");
    // frameRateFloat is the float nearest to 24000/1001 written as a double, hence the digits
    // after 23.97602. The exact rate stands apart as num and den.
    EXPECT_EQ(
        text.substr(text.find("\"Streams\"")),
        R"("Streams":[{"Type":"Video","Index":0,"Codec":"R3D","codec_id":-2,"codec_tag":"r3d","Supported":1,)"
        R"("nb_frames":48,"frameRateFloat":23.976024627685548,"width":4096,"height":2160,)"
        R"("r_frame_rate":{"num":24000,"den":1001}},)" +
            kAudio + R"("sample_rate":48000,"bits_per_coded_sample":24}]})");
}

TEST_F(R3DInfos, TheExactRateAndAudioFiguresComeFromTheItems) {
    struct Case {
        std::string metadata;
        std::string expected;
    };
    // The video object closes directly after the height, so it has no r_frame_rate.
    const std::string noRate = "},";
    // A rate needs both items as whole numbers in range and a denominator other than 0: "24.0" and
    // 99999999999 are both refused. The items may come in either order, and the first of two with
    // the same key counts, so 25 wins over 30.
    const Case cases[] = {
        {R"([["framerate_numerator", "24.0"], ["framerate_denominator", "1001"]])", noRate},
        {R"([["framerate_numerator", "24000"], ["framerate_denominator", "0"]])", noRate},
        {R"([["framerate_denominator", "1001"]])", noRate},
        {R"([["framerate_numerator", "99999999999"], ["framerate_denominator", "1"]])", noRate},
        {R"([["framerate_denominator", "1"], ["framerate_numerator", "25"], ["framerate_numerator", "30"]])",
         R"(,"r_frame_rate":{"num":25,"den":1}},)"},
        {R"([["samplerate", "x"], ["sample_size", "16"], ["samplerate", "44100"], ["samplerate", "96000"]])",
         noRate},
    };
    for (const Case& c : cases) {
        const std::string text = rateAndAudio(c.metadata);
        // Compares only the beginning; the audio part of these cases is not looked at.
        EXPECT_EQ(text.substr(0, c.expected.size()), c.expected) << c.metadata;
    }
    // The first samplerate counts here too: 44100, not 96000.
    EXPECT_EQ(rateAndAudio(R"([["sample_size", "16"], ["samplerate", "44100"], ["samplerate", "96000"]])"),
              "}," + kAudio + R"("sample_rate":44100,"bits_per_coded_sample":16}]})");
    // Missing items give 0 and do not remove the audio stream, which depends on the clip having
    // samples.
    EXPECT_EQ(rateAndAudio("[]"), "}," + kAudio + R"("sample_rate":0,"bits_per_coded_sample":0}]})");
}

TEST_F(R3DInfos, ClipsWithoutSamplesHaveOneStream) {
    const std::string text = describe(dmtest::R3DClipFile().remove("/audio"));
    EXPECT_TRUE(text.ends_with(R"("r_frame_rate":{"num":24000,"den":1001}}]})")) << text;
    // The metadata figure stays in the text as 0 even though there is no audio stream.
    EXPECT_NE(text.find(R"("audioBlocksMaxSize":"0")"), std::string::npos) << text;
}

TEST_F(R3DInfos, AClipThatDoesNotLoadLeavesItsObjectEmpty) {
    QvResult result;
    // Uses the overload that hands back the result, since the other one expects success.
    EXPECT_EQ(describe(dir.file("missing.R3D"), result), "{}");
    EXPECT_EQ(result.messageText(), "Error while loading Clip. Status : 1");
}
