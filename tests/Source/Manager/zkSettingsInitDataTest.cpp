/*
 * Checks the JSON text that zkSettingsInitData writes, first for a default record in full, then
 * for the parts that depend on what was filled in. Both tests go through jsonOf and compare text,
 * so key order and number format count as well as values.
 */
#include "Manager/zkSettingsInitData.h"

#include <gtest/gtest.h>

namespace {

// The document must be set up as an empty object before the record adds its keys to the root.
std::string jsonOf(zkSettingsInitData& settings) {
    QV_JSON json;
    json.initEmptyJSON(true);
    settings.fillInfosIntoJSONObject(json, json.document);
    return json.generateJsonFinalString().Str();
}

// The float midpoint 0.41 has no exact binary form and shows as 0.4099999964237213 once widened to
// double, while 0.5 and 1.0 stay exact.
TEST(zkSettingsInitDataTest, ADefaultRecordWritesItsKeysInOrderWithWidenedFloats) {
    zkSettingsInitData settings;
    EXPECT_EQ(
        jsonOf(settings),
        R"({"isoList":[],"isoIsReadOnly":0,"highlightRecoveryIsReadOnly":0,"colorTempIsReadOnly":0,)"
        R"("tintIsReadOnly":0,"gammaControlsPerPreset":[{},{}],"embeddedLutAvailable":0,)"
        R"("sidecarLutAvailable":0,"timecode":"00:00:00:00","timecodeFrames":-1,"timecodeIsDropFrame":0,)"
        R"("hasSidecar":0,"multiCardFiles":0,"cameraMetadata":{"colorScience":4,"gamut":"Blackmagic Design",)"
        R"("gamutCompressionEnabled":0,"gamma":"Blackmagic Design Film","iso":800,"exposure":0.0,)"
        R"("highlightRecovery":0,"lut":"Disabled","colorTemp":5500,"tint":10,"saturation":1.0,"contrast":0.5,)"
        R"("midpoint":0.4099999964237213,"highlight":1.0,"shadow":1.0,"whiteLvl":1.0,"blackLvl":0.0,)"
        R"("useVideoBlackLvl":0}})");
}

TEST(zkSettingsInitDataTest, ListsAndToneCurvesWriteOnlyWhatTheRecordHolds) {
    zkSettingsInitData settings;
    settings.isoList[0] = 400;
    settings.isoList[1] = 800;
    settings.isoList[2] = 1600;
    // The count decides, not the array's content: with 2, the 1600 in the third slot is left out.
    settings.isoCount = 2;
    settings.isoIsReadOnly = true;
    settings.gammaControlsPerPreset[0][2].first = true;
    settings.gammaControlsPerPreset[0][2].second.useVideoBlackLvl = true;
    // Only the flag is set, so slot 9 is written with default values. The slot's index becomes its
    // key, and slots without the flag are skipped.
    settings.gammaControlsPerPreset[0][9].first = true;
    settings.frameAttributes.tint = -12;
    const std::string json = jsonOf(settings);
    EXPECT_NE(json.find(R"("isoList":[400,800],"isoIsReadOnly":1,)"), std::string::npos) << json;
    EXPECT_NE(
        json.find(
            R"("gammaControlsPerPreset":[{"2":{"saturation":1.0,"contrast":0.5,)"
            R"("midpoint":0.4099999964237213,"highlight":1.0,"shadow":1.0,"whiteLvl":1.0,"blackLvl":0.0,)"
            R"("useVideoBlackLvl":true},"9":{)"),
        std::string::npos)
        << json;
    // Ends slot 9 and the first preset, then shows the untouched second preset as {}. Tone curves
    // write this flag as true or false, whereas cameraMetadata writes 0 or 1.
    EXPECT_NE(json.find(R"("useVideoBlackLvl":false}},{}],)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("tint":-12,)"), std::string::npos) << json;
}

} // namespace
