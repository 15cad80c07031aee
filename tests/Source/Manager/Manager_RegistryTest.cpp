/*
 * Exercises how the manager registers clips: adding a path hands out ids from 0 upwards, adding it
 * again returns the same id, and closing a clip leaves its entry in place for a later reopen.
 * Outcomes are read from return codes, output ids and captured log messages. Each fixture test
 * first checks initResult, because the calls after it need a started manager. Two tests outside
 * the fixture build their own session, one to leave the manager unstarted, the other to record SDK
 * calls and inject a failure.
 */
#include "Manager/Manager.h"

#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/BrawManagerSession.h"
#include "support/braw/StandinSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testing::Contains;
using testing::ElementsAre;

class Manager_RegistryTest : public testing::Test {
protected:
    dmtest::BrawManagerSession session;
    // Bound to the object that session points at, so session has to be declared first: members are
    // initialised in declaration order.
    qvBRAW_Manager& manager = *session.manager;
    dmtest::TempDir dir;

    // Writes the clip to disk on each call; a test that means an existing or removed file asks
    // dir.file(name) for the bare path instead.
    std::string clipFile(const std::string& name, const dmtest::BrawClipFile& file = dmtest::BrawClipFile()) {
        return file.write(dir.file(name));
    }
};

TEST_F(Manager_RegistryTest, ClipsGetDenseIdsAndAKnownPathGivesItsIdAgain) {
    ASSERT_EQ(session.initResult, 0);
    // The ids start at 99 and found starts true, values the calls must overwrite, so an output
    // left untouched would fail the checks.
    uint64_t first = 99;
    uint64_t second = 99;
    bool found = true;
    ASSERT_EQ(manager.AddClipIfNew(clipFile("a.braw"), first, &found), 0);
    EXPECT_FALSE(found);
    ASSERT_EQ(manager.AddClipIfNew(clipFile("b.braw"), second, nullptr), 0);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 1u);
    uint64_t again = 99;
    EXPECT_EQ(manager.AddClipIfNew(dir.file("a.braw"), again, &found), 0);
    EXPECT_EQ(again, 0u);
    EXPECT_TRUE(found);
    EXPECT_EQ(manager.GetClipsCount(), 2u);
    EXPECT_EQ(manager.GetClip(1)->m_filePath, dir.file("b.braw"));
    EXPECT_EQ(manager.GetClip(2), nullptr);
    const std::vector<std::string> messages = session.log.messages();
    EXPECT_THAT(messages, Contains("Calling AddClipIfNew with path : " + dir.file("a.braw")));
    EXPECT_THAT(messages, Contains("Clip has been found. ID : 0"));
    EXPECT_THAT(messages, Contains("New Clip from " + dir.file("b.braw") + " initialized with ID #1"));
    EXPECT_THAT(messages, Contains("Number of clips in memory : 2"));
}

TEST_F(Manager_RegistryTest, PathsAreComparedByteForByte) {
    ASSERT_EQ(session.initResult, 0);
    clipFile("clip.braw");
    clipFile("Clip.braw");
    uint64_t ids[3];
    ASSERT_EQ(manager.AddClipIfNew(dir.file("clip.braw"), ids[0], nullptr), 0);
    ASSERT_EQ(manager.AddClipIfNew(dir.file("Clip.braw"), ids[1], nullptr), 0);
    // The doubled slash leads to the same file on disk as the first path, yet the differing text
    // is enough to earn id 2.
    ASSERT_EQ(manager.AddClipIfNew(dir.path() + "//clip.braw", ids[2], nullptr), 0);
    EXPECT_THAT(std::vector<uint64_t>(ids, ids + 3), ElementsAre(0u, 1u, 2u));
}

TEST_F(Manager_RegistryTest, AFailedOpenEntersNothingAndLeavesItsIdToTheNextClip) {
    ASSERT_EQ(session.initResult, 0);
    dmtest::writeFile(dir.file("bad.braw"), "not a clip");
    uint64_t id = 99;
    EXPECT_EQ(manager.AddClipIfNew(dir.file("bad.braw"), id, nullptr), 1);
    // The output is written even on failure: 99 becomes 0, the id that good.braw then receives.
    // Callers have to go by the return code, since the id alone looks valid.
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(manager.GetClipsCount(), 0u);
    EXPECT_TRUE(
        session.logged("Error while Opening and Initializing Clip : Impossible to open Clip with Library ! "
                       "-2147483640"));
    EXPECT_TRUE(session.logged("Opening clip did not work !"));
    ASSERT_EQ(manager.AddClipIfNew(clipFile("good.braw"), id, nullptr), 0);
    EXPECT_EQ(id, 0u);
}

TEST_F(Manager_RegistryTest, AClosedClipKeepsItsIdAndIsReopenedWhenAddedAgain) {
    ASSERT_EQ(session.initResult, 0);
    uint64_t id = 0;
    ASSERT_EQ(manager.AddClipIfNew(clipFile("clip.braw"), id, nullptr), 0);
    // Held across the close so that the later checks can show the registry keeping this very
    // object and reopening it in place.
    std::shared_ptr<qvBRAW_Clip> clip = manager.GetClip(id);
    EXPECT_EQ(manager.CloseClip(clip), 0);
    EXPECT_EQ(manager.GetClip(id), clip);
    EXPECT_TRUE(session.logged("Getting Clip Closed ! Could involve errors"));
    EXPECT_EQ(manager.GetClipsCount(), 1u);

    uint64_t again = 99;
    ASSERT_EQ(manager.AddClipIfNew(dir.file("clip.braw"), again, nullptr), 0);
    EXPECT_EQ(again, id);
    EXPECT_TRUE(clip->m_isOpen);
    EXPECT_NE(clip->m_BM, nullptr);
    // A null pointer counts as nothing to close and gives 0.
    EXPECT_EQ(manager.CloseClip(std::shared_ptr<qvBRAW_Clip>()), 0);
    EXPECT_EQ(manager.CloseClip(id), 0);
}

TEST_F(Manager_RegistryTest, AReopenThatFailsStillAnswersZeroAndLeavesNoSdkClip) {
    ASSERT_EQ(session.initResult, 0);
    uint64_t id = 0;
    ASSERT_EQ(manager.AddClipIfNew(clipFile("clip.braw"), id, nullptr), 0);
    manager.CloseClip(id);
    // With the file gone the reopen cannot succeed, but AddClipIfNew still returns 0 for the known
    // path. Only m_isOpen and m_BM on the clip reveal the failure.
    std::filesystem::remove(dir.file("clip.braw"));
    EXPECT_EQ(manager.AddClipIfNew(dir.file("clip.braw"), id, nullptr), 0);
    std::shared_ptr<qvBRAW_Clip> clip = manager.GetClip(id);
    EXPECT_FALSE(clip->m_isOpen);
    EXPECT_EQ(clip->m_BM, nullptr);
}

TEST_F(Manager_RegistryTest, ReloadIfNeededReopensAClosedClip) {
    ASSERT_EQ(session.initResult, 0);
    uint64_t id = 0;
    ASSERT_EQ(manager.AddClipIfNew(clipFile("clip.braw"), id, nullptr), 0);
    manager.CloseClip(id);
    EXPECT_EQ(manager.reloadClipIfNeeded(id), 0);
    EXPECT_TRUE(manager.GetClip(id)->m_isOpen);
    // Id 5 was not handed out, so the lookup finds no clip and the call gives 1.
    EXPECT_EQ(manager.reloadClipIfNeeded(5), 1);
    EXPECT_TRUE(session.logged("reloadClipIfNeeded - Clip is NullPtr"));
}

TEST(Manager_RegistryUninitialisedTest, NothingIsAddedOrReloadedBeforeTheManagerStarted) {
    dmtest::BrawManagerSession session(dmtest::BrawStandinInstall::Library::Missing);
    dmtest::TempDir dir;
    uint64_t id = 99;
    EXPECT_EQ(session.manager->AddClipIfNew(dmtest::BrawClipFile().write(dir.file("clip.braw")), id, nullptr),
              1);
    EXPECT_EQ(session.manager->GetClipsCount(), 0u);
    // No clip has id 0 here either, but the message logged is the one about the uninitialised BM,
    // so that check comes before the lookup.
    EXPECT_EQ(session.manager->reloadClipIfNeeded(0), 1);
    EXPECT_TRUE(session.logged("reloadClipIfNeeded - Nothing to do, BM is not init !"));
}

TEST(Manager_RegistryGeometryTest, TheGeometryOfAClipThatDoesNotOpenIsReleased) {
    dmtest::StandinSession sdk;
    dmtest::TempDir dir;
    qvBRAW_Manager manager;
    ASSERT_EQ(manager.init(dmtest::makeInProcessInstance(sdk, dir.path() + "/")), 0);
    dmtest::writeFile(dir.file("bad.braw"), "not a clip");
    // Switched on after init, so that only calls made while adding clips are recorded.
    sdk.recorder().enableRecording(true);
    uint64_t id = 0;
    EXPECT_EQ(manager.AddClip(dir.file("bad.braw"), id), 1);
    EXPECT_THAT(dmtest::StandinSession::recorded("ClipGeometry.Release"),
                ElementsAre("ClipGeometry.Release"));

    // The clip file is valid this time, so the injected failure is the only cause. Its code comes
    // back unchanged, where a failed open gives 1.
    sdk.recorder().injectFailure("CreateClipGeometry", -2147483645);
    EXPECT_EQ(manager.AddClip(dmtest::BrawClipFile().write(dir.file("good.braw")), id), -2147483645);
    EXPECT_EQ(manager.GetClipsCount(), 0u);
}

} // namespace
