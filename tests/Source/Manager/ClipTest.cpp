#include "Manager/Clip.h"

#include "Manager/zkSettingsInitData.h"
#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/StandinSession.h"

#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testing::Contains;
using testing::ElementsAre;

class ClipTest : public testing::Test {
protected:
    // Members are destroyed in reverse order, so the SDK session outlives the folder and the log
    // capture. Clips are locals of the test bodies and are gone before the fixture, which lets
    // their destructors still release SDK objects.
    dmtest::StandinSession sdk;
    dmtest::TempDir dir;
    dmtest::LogCapture log{QV_LOG_INFO};

    // The 0 passed here is the number that the expected log texts carry, as in "Initializing Clip
    // : 0" and "[C0]Closing Clip".
    std::shared_ptr<qvBRAW_Clip> makeClip(const std::string& path) {
        return std::make_shared<qvBRAW_Clip>(0, path);
    }

    // Opens with a fresh geometry, as the registry does; the geometry is released when the clip did
    // not take it.
    QvResult open(qvBRAW_Clip& clip) {
        IBlackmagicRawClipGeometry* geometry = nullptr;
        sdk.factory->CreateClipGeometry(&geometry);
        const QvResult result = clip.openAndInit(sdk.codec, geometry);
        // Comparing the pointers tells who owns the reference from CreateClipGeometry. If the clip
        // stored it, the clip's destructor releases it; releasing it here as well would drop a
        // reference the clip still uses. If the clip did not store it, this is the only place left
        // to give it back.
        if (clip.m_BMGeometry != geometry)
            geometry->Release();
        return result;
    }

    // The result travels through an out parameter because callers also inspect the clip after a
    // failed open. Each call writes to the same file name, so a test that opens several clips
    // replaces the file behind the earlier ones, which matters if an earlier clip is reloaded
    // later.
    std::shared_ptr<qvBRAW_Clip> openFile(const dmtest::BrawClipFile& file, QvResult& result) {
        auto clip = makeClip(file.write(dir.file("clip.braw")));
        result = open(*clip);
        return clip;
    }
};

TEST_F(ClipTest, OpensTheGoodClipWithItsSizeRateCountAndResolutions) {
    QvResult result;
    auto clip = openFile(dmtest::BrawClipFile(), result);
    ASSERT_FALSE(result.isError) << result.messageText();
    EXPECT_TRUE(clip->m_isOpen);
    EXPECT_NE(clip->m_BM, nullptr);
    EXPECT_NE(clip->m_BMClipEx, nullptr);
    EXPECT_EQ(clip->m_width, 1920u);
    EXPECT_EQ(clip->m_height, 1080u);
    EXPECT_EQ(clip->m_frameRate, 25.0f);
    EXPECT_EQ(clip->m_frameCount, 100u);
    std::vector<std::pair<std::string, uint32_t>> resolutions;
    // Copied into a vector of text and scale so that ElementsAre can check order as well as
    // content. The order runs from the largest size down, each half the one before: 1920x1080,
    // 960x540, 480x270, 240x135.
    for (const auto& [resolution, scale] : clip->m_resolutions)
        resolutions.emplace_back(resolution.toString(), scale);
    EXPECT_THAT(resolutions, ElementsAre(std::pair<std::string, uint32_t>{"1920x1080", BrawFourCC("full")},
                                         std::pair<std::string, uint32_t>{"960x540", BrawFourCC("half")},
                                         std::pair<std::string, uint32_t>{"480x270", BrawFourCC("qrtr")},
                                         std::pair<std::string, uint32_t>{"240x135", BrawFourCC("eith")}));
    const std::vector<std::string> messages = log.messages();
    // Contains needs one element equal to the whole text, so extra messages do no harm, but a
    // change of wording, or of the four leading spaces in the last one, fails the test.
    EXPECT_THAT(messages, Contains("Initializing Clip : 0"));
    EXPECT_THAT(messages, Contains("Resolutions found : 4"));
    EXPECT_THAT(messages, Contains("    - 240x135"));
}

TEST_F(ClipTest, A23976ClipKeepsItsFractionalRate) {
    QvResult result;
    auto clip = openFile(dmtest::BrawClipFile().set("/frameRate", "23.976"), result);
    ASSERT_FALSE(result.isError) << result.messageText();
    // An exact float comparison: neither a rate rounded to 24 nor one computed as 24000/1001,
    // about 23.976024, would pass.
    EXPECT_EQ(clip->m_frameRate, 23.976f);
}

struct OpeningFailure {
    const char* label;
    dmtest::BrawClipFile file;
    const char* message;
    // How far the list had been filled when opening stopped. It shows the order of the steps: rate
    // and count failures leave 0 entries, while a failed clip-ex query comes after all 4 were
    // stored.
    size_t resolutionsKept;
};

TEST_F(ClipTest, OpeningFailuresReleaseTheSdkClipAndReportTheirText) {
    // The inconsistent case maps "half" to both 960x540 and 900x500. Looking up the scale of
    // 900x500 gives back 960x540, so opening stops at the third entry with two already kept. The
    // rate cases show that zero and negative values are both refused, with the value printed to
    // six decimals.
    const OpeningFailure cases[] = {
        {"zero rate", dmtest::BrawClipFile().set("/frameRate", "0"), "FrameRate has a weird value : 0.000000",
         0},
        {"negative rate", dmtest::BrawClipFile().set("/frameRate", "-2.5"),
         "FrameRate has a weird value : -2.500000", 0},
        {"rate query", dmtest::BrawClipFile().fail("GetFrameRate", -2147483640),
         "Failed to get FrameRate from BM - -2147483640", 0},
        {"count query", dmtest::BrawClipFile().fail("GetFrameCount", -2147483645),
         "Failed to get FrameCount from BM - -2147483645", 0},
        {"inconsistent resolution",
         dmtest::BrawClipFile().set("/resolutions",
                                    R"([[1920,1080,"full"],[960,540,"half"],[900,500,"half"]])"),
         "Scale from Resolution does not return the same Resolution ! SecurityRes : 960x540", 2},
        {"resolution query", dmtest::BrawClipFile().fail("QueryResolutions", -2147483644),
         "Impossible to query Resolutions ! -2147483644", 0},
        {"clip-ex query", dmtest::BrawClipFile().fail("QueryClipEx", -2147483640),
         "Failed to get Raw Clip Ex from BM - -2147483640", 4},
        {"refused by the SDK", dmtest::BrawClipFile().fail("OpenClip", -2147483645),
         "Impossible to open Clip with Library ! -2147483645", 0},
    };
    for (const OpeningFailure& c : cases) {
        SCOPED_TRACE(c.label);
        QvResult result;
        auto clip = openFile(c.file, result);
        EXPECT_TRUE(result.isError);
        EXPECT_EQ(result.messageText(), c.message);
        // A failed open must leave neither SDK pointer set, whichever step failed, while the
        // resolutions gathered so far stay in the list.
        EXPECT_EQ(clip->m_BM, nullptr);
        EXPECT_EQ(clip->m_BMClipEx, nullptr);
        EXPECT_EQ(clip->m_resolutions.size(), c.resolutionsKept);
    }
}

TEST_F(ClipTest, AFileThatIsNoClipAndAnEmptyPathDoNotOpen) {
    dmtest::writeFile(dir.file("text.braw"), "not a clip");
    auto notAClip = makeClip(dir.file("text.braw"));
    QvResult result = open(*notAClip);
    EXPECT_EQ(result.messageText(), "Impossible to open Clip with Library ! -2147483640");
    EXPECT_FALSE(notAClip->m_isOpen);

    // An empty path gives a null BSTR, and the open fails with a different code from the one for a
    // file with the wrong content.
    auto noPath = makeClip("");
    EXPECT_TRUE(noPath->m_filePathBSTR.IsNull());
    result = open(*noPath);
    EXPECT_EQ(result.messageText(), "Impossible to open Clip with Library ! -2147483643");
}

TEST_F(ClipTest, AFailedSizeQueryIsRepairedFromTheFullResolution) {
    QvResult result;
    // Only the width query fails, yet the height of 7, which was read without error, is replaced
    // too: both figures come from the full resolution, giving 1920x1080.
    auto clip = openFile(dmtest::BrawClipFile().fail("GetWidth", -2147483640).set("/height", "7"), result);
    ASSERT_FALSE(result.isError) << result.messageText();
    EXPECT_EQ(clip->m_width, 1920u);
    EXPECT_EQ(clip->m_height, 1080u);
    const std::vector<std::string> messages = log.messages();
    EXPECT_THAT(messages, Contains("Impossible to get Width !-2147483640"));
    EXPECT_THAT(
        messages,
        Contains("Getting Width or Height failed, so we get them using Resolution with Scale Full !"));

    // With no "full" entry there is nothing to repair from. The open still succeeds, the width
    // that could be read stays, and the failed height is left at 0, so a successful open does not
    // guarantee a usable size.
    auto withoutFull = openFile(
        dmtest::BrawClipFile().fail("GetHeight", -2147483640).set("/resolutions", R"([[960,540,"half"]])"),
        result);
    ASSERT_FALSE(result.isError) << result.messageText();
    EXPECT_EQ(withoutFull->m_width, 1920u);
    EXPECT_EQ(withoutFull->m_height, 0u);
}

TEST_F(ClipTest, AClipWithoutResolutionsOpensAndASecondInitRebuildsTheList) {
    QvResult result;
    auto bare = openFile(dmtest::BrawClipFile().set("/resolutions", "[]"), result);
    EXPECT_FALSE(result.isError);
    EXPECT_TRUE(bare->m_resolutions.empty());

    auto clip = openFile(dmtest::BrawClipFile(), result);
    // Opening an open clip again is logged but is not an error. The count must stay at 4;
    // appending to the old list would give 8.
    ASSERT_FALSE(open(*clip).isError);
    EXPECT_EQ(clip->m_resolutions.size(), 4u);
    EXPECT_THAT(log.messages(),
                Contains("The clip is already initialized !! It should not be initialized twice !"));
}

TEST_F(ClipTest, CloseKeepsTheFiguresAndReleasesTheClipExFirst) {
    QvResult result;
    auto clip = openFile(dmtest::BrawClipFile(), result);
    clip->m_metadata = {{"k", "v"}};
    sdk.recorder().enableRecording(true);
    EXPECT_EQ(clip->Close(false), 0);
    // The clip-ex interface goes before the clip it was queried from. The check is on exact order,
    // so swapping the releases in Close fails here.
    EXPECT_THAT(dmtest::StandinSession::recorded("Clip"), ElementsAre("ClipEx.Release", "Clip.Release"));
    EXPECT_FALSE(clip->m_isOpen);
    EXPECT_EQ(clip->m_BM, nullptr);
    EXPECT_EQ(clip->m_width, 1920u);
    EXPECT_EQ(clip->m_resolutions.size(), 4u);
    EXPECT_EQ(clip->m_metadata.size(), 1u);
    EXPECT_NE(clip->m_BMGeometry, nullptr);
    // A second Close on an already closed clip also returns 0.
    EXPECT_EQ(clip->Close(false), 0);
    EXPECT_THAT(log.messages(), Contains("[C0]Closing Clip"));
}

TEST_F(ClipTest, CloseKeepsTheSourceSettingsOnlyWhenAskedAndReloadDropsThem) {
    QvResult result;
    auto clip = openFile(dmtest::BrawClipFile(), result);
    auto settings = std::make_shared<zkSettingsInitData>();
    clip->m_sourceSettingsInitData = settings;
    clip->Close(true);
    EXPECT_EQ(clip->m_sourceSettingsInitData, settings);
    // The clip was closed just before, so this also shows that reload works from the closed state.
    // It drops the settings that Close(true) had kept.
    ASSERT_FALSE(clip->reload(sdk.codec).isError);
    EXPECT_EQ(clip->m_sourceSettingsInitData, nullptr);
    clip->m_sourceSettingsInitData = settings;
    clip->Close(false);
    EXPECT_EQ(clip->m_sourceSettingsInitData, nullptr);
}

TEST_F(ClipTest, ReloadReopensWithTheStoredGeometryAndEmptiesTheMetadata) {
    QvResult result;
    auto clip = openFile(dmtest::BrawClipFile(), result);
    IBlackmagicRawClipGeometry* geometry = clip->m_BMGeometry;
    clip->m_metadata = {{"k", "v"}};
    sdk.recorder().enableRecording(true);
    ASSERT_FALSE(clip->reload(sdk.codec).isError);
    // Reload releases the clip first and the clip-ex second, the reverse of Close. Both old
    // interfaces must be released exactly once, or the reopened clip would leak them.
    EXPECT_THAT(dmtest::StandinSession::recorded("Clip"), ElementsAre("Clip.Release", "ClipEx.Release"));
    EXPECT_TRUE(clip->m_isOpen);
    EXPECT_NE(clip->m_BMClipEx, nullptr);
    // Reload takes no geometry argument, so the one stored at the first open has to survive and be
    // used again.
    EXPECT_EQ(clip->m_BMGeometry, geometry);
    EXPECT_TRUE(clip->m_metadata.empty());
}

TEST_F(ClipTest, AFailedReloadLeavesTheClipClosedAndLaterUsesFailCleanly) {
    QvResult result;
    auto clip = openFile(dmtest::BrawClipFile(), result);
    // Removing the file makes the reopen fail after the old SDK objects have been let go, which
    // leaves the clip closed with both pointers null.
    std::filesystem::remove(clip->m_filePath.Str());
    result = clip->reload(sdk.codec);
    EXPECT_EQ(result.messageText(), "Impossible to open Clip with Library ! -2147483640");
    EXPECT_FALSE(clip->m_isOpen);
    EXPECT_EQ(clip->m_BM, nullptr);
    EXPECT_EQ(clip->m_BMClipEx, nullptr);
    // Starts as true so that the check below can tell an untouched flag from one reset to false:
    // on failure the function returns -1 and leaves the caller's value alone.
    bool dropFrame = true;
    EXPECT_EQ(clip->getTimecodeFrames(dropFrame, true), -1);
    EXPECT_TRUE(dropFrame);
    qvBRAW_Metadata metadata;
    clip->getAudioMetadata(metadata);
    EXPECT_TRUE(metadata.empty());
    EXPECT_EQ(clip->getTimecodeForFrame(0), "");
    void* cpu = nullptr;
    // The three other output pointers are null. The call fails at its first query, so it reports
    // an error rather than an absent LUT.
    EXPECT_EQ(clip->getLut3DBuffers(&cpu, nullptr, nullptr, nullptr).messageText(),
              "getLut3DBuffers - Impossible to Query ClipProcessingAttributes - -2147483643");
    EXPECT_TRUE(clip->doesNeedToBeReloaded());
}

TEST_F(ClipTest, NeedForReloadFollowsTheStateOfTheSdkClip) {
    // A clip that was never opened counts as closed, so it asks for a reload although its file
    // does not even exist.
    auto fresh = makeClip(dir.file("none.braw"));
    EXPECT_TRUE(fresh->doesNeedToBeReloaded());
    EXPECT_THAT(log.messages(), Contains("Clip has been closed and need to be reloaded"));

    QvResult result;
    auto clip = openFile(dmtest::BrawClipFile(), result);
    EXPECT_FALSE(clip->doesNeedToBeReloaded());
    EXPECT_THAT(log.messages(), Contains("No need to reload Clip"));

    // This clip opens normally; only the bit stream size query fails. That query serves as the
    // probe of whether an open SDK clip still answers.
    auto unreadable = openFile(dmtest::BrawClipFile().fail("GetBitStreamSizeBytes", -2147483640), result);
    ASSERT_FALSE(result.isError);
    EXPECT_TRUE(unreadable->doesNeedToBeReloaded());
    EXPECT_THAT(log.messages(), Contains("GetBitStreamSizeBytes call returned E_FAIL => Need to reload"));
}

TEST_F(ClipTest, TheDestructorClosesTheClipAndReleasesItsGeometry) {
    QvResult result;
    auto clip = openFile(dmtest::BrawClipFile(), result);
    sdk.recorder().enableRecording(true);
    // Drops the last shared_ptr, which runs the destructor at once. The geometry outlives Close
    // and is released last, after the two clip interfaces.
    clip.reset();
    EXPECT_THAT(sdk.recorder().calls(),
                ElementsAre("ClipEx.Release", "Clip.Release", "ClipGeometry.Release"));
}

struct AnamorphicCase {
    const char* value;
    // The four characters expected in the SetDesqueeze record: the value without its point, filled
    // up with underscores. "1.8x" becomes "18x_" and "1.66x" becomes "166x".
    const char* desqueeze;
};

TEST_F(ClipTest, AnamorphicMetadataReplacesTheClipByADesqueezedOne) {
    const AnamorphicCase cases[] = {{"2x", "2x__"},   {"1.8x", "18x_"}, {"1.66x", "166x"},
                                    {"1.6x", "16x_"}, {"1.5x", "15x_"}, {"1.33x", "133x"}};
    for (const AnamorphicCase& c : cases) {
        SCOPED_TRACE(c.value);
        QvResult result;
        auto clip =
            openFile(dmtest::BrawClipFile().set(
                         "/metadata/0",
                         std::string(R"({"key":"anamorphic","type":"string","value":")") + c.value + "\"}"),
                     result);
        // Kept for comparison only. The replacement releases this clip, so the pointer must not be
        // dereferenced afterwards.
        IBlackmagicRawClip* before = clip->m_BM;
        sdk.recorder().enableRecording(true);
        EXPECT_FALSE(clip->replaceClipByDesqueezedClipIfRectPixel(sdk.codec).isError);
        EXPECT_THAT(sdk.recorder().calls(),
                    ElementsAre(std::string("ClipGeometry.SetDesqueeze ") + c.desqueeze, "Clip.Release"));
        EXPECT_NE(clip->m_BM, before);
        // The next round matches the whole call list exactly, so this round's calls must be
        // cleared first.
        sdk.recorder().reset();
    }
}

TEST_F(ClipTest, MissingOrUnknownAnamorphicMetadataLeavesTheClip) {
    QvResult result;
    auto plain = openFile(dmtest::BrawClipFile(), result);
    IBlackmagicRawClip* before = plain->m_BM;
    EXPECT_FALSE(plain->replaceClipByDesqueezedClipIfRectPixel(sdk.codec).isError);
    EXPECT_EQ(plain->m_BM, before);

    // Entry 0 of the metadata list is overwritten with a ratio outside the known set. That is
    // logged as an error, yet the call still returns success.
    auto unknown = openFile(
        dmtest::BrawClipFile().set("/metadata/0", R"({"key":"anamorphic","type":"string","value":"3x"})"),
        result);
    EXPECT_FALSE(unknown->replaceClipByDesqueezedClipIfRectPixel(sdk.codec).isError);
    EXPECT_THAT(log.messages(), Contains("ERROR : Anarmorphic Metadata Unknown !"));

    auto refused = openFile(dmtest::BrawClipFile()
                                .set("/metadata/0", R"({"key":"anamorphic","type":"string","value":"2x"})")
                                .fail("CloneWithGeometry", -2147483640),
                            result);
    // Unlike an unknown ratio, a refused clone is returned to the caller as an error.
    EXPECT_EQ(refused->replaceClipByDesqueezedClipIfRectPixel(sdk.codec).messageText(),
              "Impossible to Clone Clip with Geometry - -2147483640");
}

} // namespace
