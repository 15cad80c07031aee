/*
 * Tests getAllDataFromClip, which collects a clip's settings in two phases: attributes of the clip
 * itself, then attributes of frame 0, read through the manager's request queue. The finished
 * settings are kept on the clip and shared with the caller, so a later call returns the same
 * object without generating it again. Metadata is a separate wish, stored on the clip as pairs. A
 * clip must first be registered with AddClipIfNew, whose id the gathering call needs; failures
 * come back as a QvResult and partly as log lines.
 */
#include "Manager/Manager.h"

#include "Manager/zkSettingsInitData.h"
#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/BrawManagerSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::MatchesRegex;

// The manager reference is bound to the session's manager, so session has to be declared before
// it.
class Manager_ClipDataTest : public testing::Test {
protected:
    dmtest::BrawManagerSession session;
    qvBRAW_Manager& manager = *session.manager;
    dmtest::TempDir dir;

    // The id starts at 99, a value that no test registers, so a call that forgot to write it would
    // lead to a clip that does not exist.
    uint64_t addClip(const dmtest::BrawClipFile& file = dmtest::BrawClipFile()) {
        uint64_t id = 99;
        EXPECT_EQ(manager.AddClipIfNew(file.write(dir.file("clip.braw")), id, nullptr), 0);
        return id;
    }

    // Asks for the settings in each case, with metadata as an option. Tests that do not want
    // settings call getAllDataFromClip directly.
    QvResult gather(uint64_t id, std::shared_ptr<zkSettingsInitData>& settings, bool& generated,
                    bool wantMetadata = false) {
        return manager.getAllDataFromClip(generated, id, true, settings, wantMetadata);
    }
};

// The settings pointer starts out null, so the manager makes the object itself; caller and clip
// then share one and the same.
TEST_F(Manager_ClipDataTest, TheGoodClipGetsBothPhasesOfItsSettingsThroughTheFirstFrame) {
    ASSERT_EQ(session.initResult, 0);
    const uint64_t id = addClip();
    std::shared_ptr<zkSettingsInitData> settings;
    bool generated = false;
    ASSERT_FALSE(gather(id, settings, generated).isError);
    EXPECT_TRUE(generated);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings, manager.GetClip(id)->m_sourceSettingsInitData);
    EXPECT_STREQ(settings->timecode, "01:00:00:00");
    // One hour is 3600 seconds, and 3600 x 25 = 90000, so the timecode is counted at 25 frames per
    // second.
    EXPECT_EQ(settings->timecodeFrames, 90000);
    EXPECT_EQ(settings->clipAttributes.colorScience, 5u);
    EXPECT_EQ(settings->gammaCount, 3u);
    EXPECT_EQ(settings->frameAttributes.iso, 800u);
    EXPECT_EQ(settings->frameAttributes.colorTemp, 5600u);
    EXPECT_EQ(settings->frameAttributes.tint, -12);
    EXPECT_EQ(settings->frameAttributes.exposure, 0.5f);
    EXPECT_EQ(settings->isoCount, 6u);
    const std::vector<std::string> messages = session.log.messages();
    EXPECT_THAT(messages,
                Contains("ClipSourceSettingsInitData don't exist for this clip yet, let's generate it !"));
    EXPECT_THAT(messages,
                Contains(MatchesRegex(R"(\[Q4294967295C0#0I[0-9]+\] Reading Frame Only for Metadata : )"
                                      R"(Getting zkFrameAttributes from BM)")));
    EXPECT_THAT(messages, Contains("Initializing ClipSourceSettingsInitData done !"));
    // The frame read used the queue, and its request has to be gone once the settings are
    // returned.
    EXPECT_EQ(manager.GetQueueSizeSafe(), 0u);

    // The second call returns the object held by the clip and reports generated as false, so
    // callers can tell new settings from reused ones.
    std::shared_ptr<zkSettingsInitData> again;
    ASSERT_FALSE(gather(id, again, generated).isError);
    EXPECT_FALSE(generated);
    EXPECT_EQ(again, settings);
    EXPECT_TRUE(session.logged("ClipSourceSettingsInitData already exists for this clip !"));
}

// Metadata alone counts as something generated, while the settings pointer stays null because
// settings were not asked for.
TEST_F(Manager_ClipDataTest, MetadataAddsTheClipTheFrameAndTheAudioPairs) {
    ASSERT_EQ(session.initResult, 0);
    const uint64_t id = addClip();
    std::shared_ptr<zkSettingsInitData> settings;
    bool generated = false;
    ASSERT_FALSE(manager.getAllDataFromClip(generated, id, false, settings, true).isError);
    EXPECT_TRUE(generated);
    EXPECT_EQ(settings, nullptr);
    const qvBRAW_Metadata& metadata = manager.GetClip(id)->m_metadata;
    // The pairs are appended in a fixed order: indexes 0 to 8 from the clip, 9 and 10 from the
    // frame, 11 to 14 from the audio, 15 in total. The index checks below rest on these limits.
    ASSERT_EQ(metadata.size(), 9u + 2u + 4u);
    EXPECT_EQ(metadata[0].first, "camera_type");
    EXPECT_EQ(metadata[9].first, "iso");
    EXPECT_EQ(metadata[11].first, "audioBitDepth");
    EXPECT_EQ(metadata[14].second, "192000");
}

// A clip file altered to fail, the message the caller gets, and a part of a log line for rows
// where the detail goes to the log.
struct GatherFailure {
    const char* label;
    dmtest::BrawClipFile file;
    const char* message;
    const char* logLine;
};

// The contrast row fails in the clip phase, and its detail reaches the caller. The other rows fail
// in the frame phase: the caller gets one general message and the cause is in the log, led by the
// request's error code, (1) when the frame cannot be read and (2) when its attributes are refused.
TEST_F(Manager_ClipDataTest, AFailureInEitherPhaseLeavesTheClipWithoutSettings) {
    ASSERT_EQ(session.initResult, 0);
    const GatherFailure cases[] = {
        {"contrast range",
         dmtest::BrawClipFile().set("/clipAttributes/tcon/min", "0").set("/clipAttributes/tcon/max", "2"),
         "BM Constrast Range different than usual : [0.000000 - 2.000000", ""},
        {"colour temperature range",
         dmtest::BrawClipFile()
             .set("/frameAttributes/wbkv/min", "2500")
             .set("/frameAttributes/wbkv/max", "10000"),
         "Error happened ! Impossible to call initClipSourceSettingsInitData !",
         "] (2) getFrameInfosFromBM BM ColorTemp Range different than usual : [2500 - 10000"},
        {"read-only exposure", dmtest::BrawClipFile().set("/frameAttributes/expo/readOnly", "true"),
         "Error happened ! Impossible to call initClipSourceSettingsInitData !",
         "] (2) getFrameInfosFromBM Exposure is Read Only for this clip - We didn't know it could happen and "
         "that "
         "would need to be handled !"},
        {"31 ISO values",
         dmtest::BrawClipFile().set(
             "/frameAttributes/fiso/list",
             "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,"
             "30,31]"),
         "Error happened ! Impossible to call initClipSourceSettingsInitData !",
         "] (2) getFrameInfosFromBM BM ISO List Size error"},
        {"corrupted frame 0", dmtest::BrawClipFile().fail("GetBitStreamSizeBytes", -2147483640),
         "Error happened ! Impossible to call initClipSourceSettingsInitData !",
         "] (1) Frame seems to be corrupted - -2147483640"},
    };
    for (const GatherFailure& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each row, so that no row meets the clip file written by an earlier one.
        dmtest::TempDir clipDir;
        uint64_t id = 99;
        ASSERT_EQ(manager.AddClipIfNew(c.file.write(clipDir.file("clip.braw")), id, nullptr), 0);
        std::shared_ptr<zkSettingsInitData> settings;
        bool generated = true;
        EXPECT_EQ(gather(id, settings, generated).messageText(), c.message);
        EXPECT_EQ(manager.GetClip(id)->m_sourceSettingsInitData, nullptr);
        // An empty text would be found in any log line and prove nothing, so such rows skip this
        // check.
        if (*c.logLine != '\0') {
            EXPECT_THAT(session.log.messages(), Contains(HasSubstr(c.logLine)));
        }
        // A failed read must not leave its request behind, or it would still be there for the next
        // row.
        EXPECT_EQ(manager.GetQueueSizeSafe(), 0u);
    }
}

// Three ways to get nothing: an id that was never registered is an error, wishing for neither
// settings nor metadata is not, and a manager that failed to start answers with its start error.
TEST_F(Manager_ClipDataTest, NothingIsGatheredWithoutAStartedManagerAClipOrAWish) {
    ASSERT_EQ(session.initResult, 0);
    std::shared_ptr<zkSettingsInitData> settings;
    bool generated = true;
    EXPECT_EQ(gather(7, settings, generated).messageText(),
              "initClipSourceSettingsInitData - Clip is NullPtr");
    const uint64_t id = addClip();
    EXPECT_FALSE(manager.getAllDataFromClip(generated, id, false, settings, false).isError);
    // The flag began as true in this test, so reading false here means that it was written and not
    // merely left alone.
    EXPECT_FALSE(generated);
    EXPECT_EQ(manager.GetClip(id)->m_sourceSettingsInitData, nullptr);

    // This session starts without a library. The error text is the one kept from the failed
    // init(), not one about the clip, although id 0 does not exist there either.
    dmtest::BrawManagerSession idle(dmtest::BrawStandinInstall::Library::Missing);
    EXPECT_EQ(idle.manager->getAllDataFromClip(generated, 0, true, settings, false).messageText(),
              "Blackmagic RAW library hasn't been found - Please Reinstall our Software from our website");
    EXPECT_TRUE(idle.logged("getSourceSettingsInitDataFromFile - Nothing to do, BM is not init !"));
}

// When the caller passes an existing object, it is filled and stored on the clip instead of a new
// one, so both pointers lead to the caller's object.
TEST_F(Manager_ClipDataTest, AGivenRecordIsAdoptedByTheClip) {
    ASSERT_EQ(session.initResult, 0);
    const uint64_t id = addClip();
    auto settings = std::make_shared<zkSettingsInitData>();
    bool generated = false;
    ASSERT_FALSE(gather(id, settings, generated).isError);
    EXPECT_EQ(manager.GetClip(id)->m_sourceSettingsInitData.get(), settings.get());
}

} // namespace
