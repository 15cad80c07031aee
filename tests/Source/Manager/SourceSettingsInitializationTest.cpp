/*
 * Checks the two phases that fill a settings record from a clip. The clip phase reads camera
 * values, lists, ranges and tone curves into a record that the clip already holds. The frame phase
 * reads ISO, white balance and exposure from a single frame into a record passed to it. Two
 * fixture helpers run a phase on a described clip file and hand the record back, so tests can look
 * at what was filled in even after a failure. Failures are produced by editing the described clip
 * or by making a named SDK call fail, and are recognised by their exact message.
 */
#include "Manager/SourceSettingsInitialization.h"

#include "StandinClipSpec.h"
#include "StandinJobs.h"
#include "support/FileContent.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/StandinSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testing::Contains;
using testing::ElementsAre;

class SourceSettingsInitializationTest : public testing::Test {
protected:
    // The session is declared first, so it outlives the clips and frames the helpers make from it.
    dmtest::StandinSession sdk;
    dmtest::TempDir dir;
    dmtest::LogCapture log{QV_LOG_INFO};

    // Phase 1 on a clip of the file; the record is kept here even when the clip drops it.
    QvResult phaseOne(const dmtest::BrawClipFile& file, std::shared_ptr<zkSettingsInitData>& settings) {
        auto clip = sdk.openClip(file, dir.file("clip.braw"));
        settings = std::make_shared<zkSettingsInitData>();
        // The clip must hold a record before the phase starts, since the phase refuses to allocate
        // one itself. The caller's copy of the pointer keeps the record alive when the clip lets
        // go of it.
        clip->m_sourceSettingsInitData = settings;
        const QvResult result =
            SourceSettingsInitialization::initClipSourceSettingsInitData(*clip, sdk.codec);
        // This holds for each clip passed through here: on success the clip keeps its record, and
        // on an error it drops it, so a half-filled record cannot be taken for a complete one.
        EXPECT_EQ(clip->m_sourceSettingsInitData == nullptr, result.isError);
        return result;
    }

    // Phase 2 from frame 0 of a clip of the file.
    QvResult phaseTwo(const dmtest::BrawClipFile& file, std::shared_ptr<zkSettingsInitData>& settings) {
        auto spec = braw_standin::ClipSpec::load(file.write(dir.file("frame.braw")));
        // The frame is made directly from the loaded description, with no decode. It starts with
        // one reference, which the Release below gives back after the values have been copied into
        // the record.
        auto* frame = new braw_standin::Frame(spec, 0);
        settings = std::make_shared<zkSettingsInitData>();
        const QvResult result = SourceSettingsInitialization::getFrameInfosFromBM(frame, settings);
        frame->Release();
        return result;
    }
};

TEST_F(SourceSettingsInitializationTest, TheClipPhaseReadsTheCameraValuesChoicesRangesAndToneCurves) {
    // The sidecar has to lie beside the clip under the same base name before the clip is opened.
    // Its presence is what makes hasSidecar true.
    dmtest::writeFile(dir.file("clip.sidecar"), "{}");
    std::shared_ptr<zkSettingsInitData> settings;
    ASSERT_FALSE(phaseOne(dmtest::BrawClipFile(), settings).isError);
    EXPECT_STREQ(settings->timecode, "01:00:00:00");
    // One hour is 3600 seconds, and at 25 frames per second that makes 90000 frames.
    EXPECT_EQ(settings->timecodeFrames, 90000);
    EXPECT_FALSE(settings->timecodeIsDropFrame);
    EXPECT_TRUE(settings->hasSidecar);
    EXPECT_EQ(settings->colorScienceCount, 2u);
    EXPECT_EQ(settings->colorScienceList[1], 5u);
    // The current value is one of the listed ones, here the second entry.
    EXPECT_EQ(settings->clipAttributes.colorScience, 5u);
    EXPECT_EQ(settings->gamutCount, 3u);
    EXPECT_STREQ(settings->gamutList[2], "Rec.2020");
    EXPECT_STREQ(settings->clipAttributes.gamut, "Blackmagic Design");
    EXPECT_EQ(settings->gammaCount, 3u);
    EXPECT_STREQ(settings->gammaList[1], "Blackmagic Design Video");
    EXPECT_STREQ(settings->clipAttributes.gamma, "Blackmagic Design Film");
    // Each entry pairs a flag with a curve. The flag tells whether a curve was stored, so the
    // curve must be read only where it is true; first[1] and second[2] have none.
    const auto& first = settings->gammaControlsPerPreset[0];
    const auto& second = settings->gammaControlsPerPreset[1];
    EXPECT_TRUE(first[0].first);
    EXPECT_EQ(first[0].second.midpoint, 0.38f);
    EXPECT_FALSE(first[1].first);
    EXPECT_TRUE(second[1].first);
    EXPECT_EQ(second[1].second.contrast, 1.3f);
    EXPECT_TRUE(second[1].second.useVideoBlackLvl);
    EXPECT_FALSE(second[2].first);
    EXPECT_TRUE(settings->clipAttributes.highlightRecovery);
    EXPECT_FALSE(settings->highlightRecoveryIsReadOnly);
    // These limits are the ones the phase expects. A clip that reports other limits is refused, as
    // the contrast range case further down shows.
    EXPECT_EQ(settings->gammaControlsMin.contrast, 0.002f);
    EXPECT_EQ(settings->gammaControlsMax.shadow, 2.0f);
    // This is the clip's own curve. It is kept apart from the preset curves above, where the same
    // field is 0.38 for the first preset.
    EXPECT_EQ(settings->clipAttributes.gammaControls.midpoint, 0.41f);
    EXPECT_STREQ(settings->clipAttributes.lut, "Disabled");
    EXPECT_TRUE(settings->embeddedLutAvailable);
    EXPECT_FALSE(settings->sidecarLutAvailable);
}

// The described clip gives the numeric fields differing values, so two fields swapped during
// reading show up as a mismatch. With the default values, several of which are 1, a swap could go
// unnoticed.
TEST_F(SourceSettingsInitializationTest, EachCameraValueLandsInItsOwnField) {
    const dmtest::BrawClipFile file = dmtest::BrawClipFile::withDistinctCameraValues();
    std::shared_ptr<zkSettingsInitData> clipSettings;
    ASSERT_FALSE(phaseOne(file, clipSettings).isError);
    std::shared_ptr<zkSettingsInitData> frameSettings;
    ASSERT_FALSE(phaseTwo(file, frameSettings).isError);
    // These references point into the two records, which the shared pointers above keep alive to
    // the end of the test.
    const zkClipAttributes& clip = clipSettings->clipAttributes;
    const zkGammaControlsValues& curve = clip.gammaControls;
    // The custom curve has its own set of values, different from the clip's curve, so mixing up
    // the two is caught as well.
    const auto& [customPresent, custom] = clipSettings->gammaControlsPerPreset[1][2];
    const zkFrameAttributes& frame = frameSettings->frameAttributes;
    EXPECT_STREQ(clip.gamut, "Rec.2020");
    EXPECT_STREQ(clip.gamma, "Blackmagic Design Custom");
    EXPECT_STREQ(clip.lut, "Embedded");
    EXPECT_TRUE(customPresent);
    // Values of different types are widened to double so that one loop can compare them. The
    // expected numbers keep their f suffix because 0.7f widened to double is not equal to 0.7, and
    // the comparison is exact.
    const struct {
        const char* field;
        double value;
        double expected;
    } rows[] = {
        {"colour science", clip.colorScience, 5},
        {"gamut compression", double(clip.gamutCompressionEnabled), 1},
        {"highlight recovery", double(clip.highlightRecovery), 1},
        {"contrast", curve.contrast, 0.7f},
        {"saturation", curve.saturation, 1.35f},
        {"midpoint", curve.midpoint, 0.45f},
        {"highlights", curve.highlight, 0.85f},
        {"shadows", curve.shadow, 1.15f},
        {"white level", curve.whiteLvl, 1.6f},
        {"black level", curve.blackLvl, -0.25f},
        {"video black level", double(curve.useVideoBlackLvl), 1},
        {"custom contrast", custom.contrast, 1.1f},
        {"custom saturation", custom.saturation, 1.7f},
        {"custom midpoint", custom.midpoint, 0.33f},
        {"custom highlights", custom.highlight, 0.6f},
        {"custom shadows", custom.shadow, 1.4f},
        {"custom white level", custom.whiteLvl, 1.8f},
        {"custom black level", custom.blackLvl, 0.15f},
        {"custom video black level", double(custom.useVideoBlackLvl), 1},
        {"ISO", frame.iso, 1600},
        {"colour temperature", frame.colorTemp, 4300},
        {"tint", frame.tint, 37},
        {"exposure", frame.exposure, -1.25f},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.value, row.expected) << row.field;
}

// One failing run: what is changed in the clip file and the message that must come back.
struct PhaseFailure {
    const char* label;
    dmtest::BrawClipFile file;
    const char* message;
    // Names an SDK call to fail through the session's recorder rather than through the clip file.
    // The tone curve case is the one that uses it.
    const char* sdkFailure = "";
};

// The phase treats anything outside its assumptions as an error, not as something to adapt to. A
// contrast range of 0 to 2 is refused because the minimum should be 0.002, and a tone value that
// is read-only is refused because it cannot be handled. Lists longer than their fixed arrays are
// refused too: three colour sciences where two fit, and seventeen gammas where sixteen fit.
TEST_F(SourceSettingsInitializationTest, TheClipPhaseFailsOnUnusualRangesReadOnlyValuesAndLongLists) {
    const std::string seventeen =
        R"(["g0","g1","g2","g3","g4","g5","g6","g7","g8","g9","g10","g11","g12","g13","g14","g15","g16"])";
    const PhaseFailure cases[] = {
        {"camera type", dmtest::BrawClipFile().fail("GetCameraType", E_FAIL), "BM Get Camera Name error"},
        {"timecode", dmtest::BrawClipFile().fail("GetTimecodeForFrame", E_FAIL), "BM Get Timecode error"},
        {"sidecar", dmtest::BrawClipFile().fail("GetSidecarFileAttached", -2147483645),
         "BM GetSidecarFileAttached error : -2147483645"},
        {"processing attributes", dmtest::BrawClipFile().fail("CloneClipProcessingAttributes", E_FAIL),
         "BM Query Clip Processing Attributes error"},
        {"contrast range",
         dmtest::BrawClipFile().set("/clipAttributes/tcon/min", "0").set("/clipAttributes/tcon/max", "2"),
         "BM Constrast Range different than usual : [0.000000 - 2.000000"},
        {"read-only tone value", dmtest::BrawClipFile().set("/clipAttributes/tsat/readOnly", "true"),
         "Saturation is Read Only for this clip - We didn't know it could happen and that would need to be "
         "handled !"},
        {"black level query", dmtest::BrawClipFile().fail("GetClipAttribute.tblk", E_FAIL),
         "Impossible to get BlackLevel from BM"},
        {"read-only video black level", dmtest::BrawClipFile().set("/clipAttributes/tvbl/readOnly", "true"),
         "Video BlackLvl is Read Only for this clip - We didn't know it could happen and that would need to "
         "be "
         "handled !"},
        {"three colour sciences", dmtest::BrawClipFile().set("/clipAttributes/csgn/list", "[3,4,5]"),
         "BM Color Science List Size error"},
        {"read-only gamuts", dmtest::BrawClipFile().set("/clipAttributes/gamt/readOnly", "true"),
         "Gamut is Read Only for this clip - We didn't know it could happen and that would need to be "
         "handled !"},
        {"seventeen gammas", dmtest::BrawClipFile().set("/clipAttributes/gama/list", seventeen),
         "BM Gamma List Size error"},
        {"gamma list", dmtest::BrawClipFile().fail("GetClipAttributeListValues.gama", E_FAIL),
         "BM Query Gamma List error"},
        {"tone curves", dmtest::BrawClipFile(), "BM Query Tone Curve error", "QueryToneCurve"},
        {"LUT mode", dmtest::BrawClipFile().remove("/clipAttributes/lutm/value"),
         "Impossible to get LUT Mode from BM"},
    };
    for (const PhaseFailure& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the previous case injected. Otherwise the QueryToneCurve failure would also
        // hit the LUT mode case after it, which would then stop with the wrong message.
        sdk.recorder().reset();
        if (*c.sdkFailure != '\0')
            sdk.recorder().injectFailure(c.sdkFailure, E_FAIL);
        std::shared_ptr<zkSettingsInitData> settings;
        EXPECT_EQ(phaseOne(c.file, settings).messageText(), c.message);
    }
    // The returned message does not give the length of the list; that goes to the log, which
    // gathers the lines of all the cases.
    EXPECT_THAT(log.messages(),
                Contains("Color Version list length is superior to the max length allowed. Length : 3"));
    EXPECT_THAT(log.messages(), Contains("Error raised in initClipSourceSettingsInitDataSharedPrefs"));
}

// Each failure stops the phase at a known step, and the record shows what had been read by then.
// The order is camera type, timecode, sidecar, colour science, then the gamma list with its tone
// curves, the current gamma and highlight recovery.
TEST_F(SourceSettingsInitializationTest, TheClipPhaseFollowsItsOrderOfSteps) {
    std::shared_ptr<zkSettingsInitData> settings;
    phaseOne(dmtest::BrawClipFile().fail("GetCameraType", E_FAIL), settings);
    // The timecode still has its default, so the camera type is read before it.
    EXPECT_STREQ(settings->timecode, "00:00:00:00");
    phaseOne(dmtest::BrawClipFile().fail("GetSidecarFileAttached", E_FAIL), settings);
    EXPECT_STREQ(settings->timecode, "01:00:00:00");
    EXPECT_EQ(settings->timecodeFrames, 90000);
    // The timecode is filled in but the colour science list is not, so the sidecar step lies
    // between them.
    EXPECT_EQ(settings->colorScienceCount, 0u);
    phaseOne(dmtest::BrawClipFile().fail("GetClipAttribute.gama", E_FAIL), settings);
    EXPECT_EQ(settings->gammaCount, 3u);
    EXPECT_TRUE(settings->gammaControlsPerPreset[1][0].first);
    // The default clip has highlight recovery on, as the first test shows, so false here means
    // that the step was not reached.
    EXPECT_FALSE(settings->clipAttributes.highlightRecovery);
}

TEST_F(SourceSettingsInitializationTest, ListsAtTheirCapAndReadOnlyHighlightRecoveryAreAccepted) {
    std::string sixteen = "[";
    std::string fourteen = "[";
    // Builds JSON arrays of g0 to g15 and m0 to m13. The first entry goes in without a comma, and
    // the closing bracket is added where the strings are used.
    for (int i = 0; i < 16; ++i) {
        sixteen += (i ? ",\"g" : "\"g") + std::to_string(i) + "\"";
        if (i < 14)
            fourteen += (i ? ",\"m" : "\"m") + std::to_string(i) + "\"";
    }
    std::shared_ptr<zkSettingsInitData> settings;
    ASSERT_FALSE(phaseOne(dmtest::BrawClipFile()
                              .set("/clipAttributes/gama/list", sixteen + "]")
                              .set("/clipAttributes/gamt/list", fourteen + "]")
                              .set("/clipAttributes/hlry/readOnly", "true"),
                          settings)
                     .isError);
    // Sixteen is the largest gamma count that passes, since seventeen fails in the test above.
    EXPECT_EQ(settings->gammaCount, 16u);
    EXPECT_EQ(settings->gamutCount, 14u);
    EXPECT_STREQ(settings->gammaList[15], "g15");
    // Highlight recovery may be read-only, unlike the tone values and the gamut. The phase records
    // the fact in a flag and goes on.
    EXPECT_TRUE(settings->highlightRecoveryIsReadOnly);
}

TEST_F(SourceSettingsInitializationTest, WithoutCodecOrRecordNothingIsRead) {
    auto clip = sdk.openClip(dmtest::BrawClipFile(), dir.file("clip.braw"));
    // The clip was opened without a record, and the phase reports this instead of allocating one.
    EXPECT_EQ(SourceSettingsInitialization::initClipSourceSettingsInitData(*clip, sdk.codec).messageText(),
              "initClipSSInitData - m_sourceSettingsInitData should have already been allocated");
    auto settings = std::make_shared<zkSettingsInitData>();
    clip->m_sourceSettingsInitData = settings;
    EXPECT_EQ(SourceSettingsInitialization::initClipSourceSettingsInitData(*clip, nullptr).messageText(),
              "initClipSSInitData - in_codec is nullptr");
    // A missing codec is found before any reading starts, and this error leaves the record with
    // the clip, unlike the failures seen through phaseOne.
    EXPECT_EQ(clip->m_sourceSettingsInitData, settings);
    clip->Close(false);
    // The record is set again after closing, so the missing record check passes and the closed
    // clip fails at the first value the phase reads.
    clip->m_sourceSettingsInitData = settings;
    EXPECT_EQ(SourceSettingsInitialization::initClipSourceSettingsInitData(*clip, sdk.codec).messageText(),
              "BM Get Camera Name error");
}

// ISO, colour temperature and tint may be read-only. Their values, lists and ranges are still
// read, and a flag for each tells that it cannot be changed.
TEST_F(SourceSettingsInitializationTest, TheFramePhaseReadsIsoWhiteBalanceAndExposure) {
    std::shared_ptr<zkSettingsInitData> settings;
    ASSERT_FALSE(phaseTwo(dmtest::BrawClipFile()
                              .set("/frameAttributes/fiso/readOnly", "true")
                              .set("/frameAttributes/wbkv/readOnly", "true")
                              .set("/frameAttributes/wbtn/readOnly", "true"),
                          settings)
                     .isError);
    EXPECT_EQ(settings->isoCount, 6u);
    EXPECT_EQ(settings->isoList[5], 3200u);
    EXPECT_TRUE(settings->isoIsReadOnly);
    EXPECT_EQ(settings->frameAttributes.iso, 800u);
    // The frame phase accepts just these limits. The next test narrows them to 2500 and 10000 and
    // gets an error.
    EXPECT_EQ(settings->colorTempMin, 2000u);
    EXPECT_EQ(settings->colorTempMax, 50000u);
    EXPECT_TRUE(settings->colorTempIsReadOnly);
    EXPECT_EQ(settings->frameAttributes.colorTemp, 5600u);
    EXPECT_EQ(settings->tintMin, -150);
    EXPECT_TRUE(settings->tintIsReadOnly);
    EXPECT_EQ(settings->frameAttributes.tint, -12);
    EXPECT_EQ(settings->exposureMax, 5.0f);
    EXPECT_EQ(settings->frameAttributes.exposure, 0.5f);
}

// Exposure is the exception among the frame values: a read-only exposure ends the phase, while the
// other three only set a flag. Changing one end of a range is enough to fail, as with the exposure
// minimum of -4 in place of -5.
TEST_F(SourceSettingsInitializationTest, TheFramePhaseFailsWithItsTexts) {
    std::string thirtyOne = "[100";
    // The list already holds 100, and the loop adds 101 to 130, which makes 31 values.
    for (int i = 1; i < 31; ++i)
        thirtyOne += "," + std::to_string(100 + i);
    const PhaseFailure cases[] = {
        {"colour temperature range",
         dmtest::BrawClipFile()
             .set("/frameAttributes/wbkv/min", "2500")
             .set("/frameAttributes/wbkv/max", "10000"),
         "BM ColorTemp Range different than usual : [2500 - 10000"},
        {"tint range",
         dmtest::BrawClipFile()
             .set("/frameAttributes/wbtn/min", "-100")
             .set("/frameAttributes/wbtn/max", "100"),
         "BM Tint Range different than usual : [-100 - 100"},
        {"exposure range", dmtest::BrawClipFile().set("/frameAttributes/expo/min", "-4"),
         "BM Exposure Range different than usual : [-4.000000 - 5.000000"},
        {"read-only exposure", dmtest::BrawClipFile().set("/frameAttributes/expo/readOnly", "true"),
         "Exposure is Read Only for this clip - We didn't know it could happen and that would need to be "
         "handled !"},
        {"31 ISO values", dmtest::BrawClipFile().set("/frameAttributes/fiso/list", thirtyOne + "]"),
         "BM ISO List Size error"},
        {"ISO value", dmtest::BrawClipFile().fail("GetFrameAttribute.fiso", E_FAIL),
         "Impossible to get ISO from BM"},
        {"tint query", dmtest::BrawClipFile().fail("GetFrameAttributeRange.wbtn", E_FAIL),
         "Impossible to get Tint Range from BM"},
        {"attributes", dmtest::BrawClipFile().fail("Frame.QueryFrameProcessingAttributes", E_FAIL),
         "BM Query Frame Processing Attributes error"},
    };
    for (const PhaseFailure& c : cases) {
        SCOPED_TRACE(c.label);
        std::shared_ptr<zkSettingsInitData> settings;
        EXPECT_EQ(phaseTwo(c.file, settings).messageText(), c.message);
    }
    EXPECT_THAT(log.messages(),
                Contains("ISO list length is superior to the max length allowed. Length : 31"));
    // The records of the loop are gone, so the long list is run once more to look at what it
    // leaves behind.
    std::shared_ptr<zkSettingsInitData> settings;
    phaseTwo(dmtest::BrawClipFile().set("/frameAttributes/fiso/list", thirtyOne + "]"), settings);
    // The count stays 0 when the list is refused, so a reader that goes by the count does not
    // touch entries that were not filled.
    EXPECT_EQ(settings->isoCount, 0u);
}

} // namespace
