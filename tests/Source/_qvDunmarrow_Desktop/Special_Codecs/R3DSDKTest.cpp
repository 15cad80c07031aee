/*
 * Starts the R3D SDK from a temporary folder and opens clips with it, checking the status that
 * each wrong step gives. The library has to be installed in the folder before InitializeSdk, and
 * the SDK started before a Clip is built.
 */
#include "Special_Codecs/R3DSDK.h"

#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/r3d/R3DClipFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class R3DSDKTest : public testing::Test {
protected:
    dmtest::TempDir dir;

    // Runs before dir is destroyed, so the SDK is shut down while the library's folder still
    // exists, and the next test begins unstarted.
    ~R3DSDKTest() override { R3DSDK::FinalizeSdk(); }

    std::string folder() const { return dir.path() + "/"; }
};

} // namespace

TEST_F(R3DSDKTest, StartsOnlyFromAFolderHoldingTheLibrary) {
    EXPECT_EQ(R3DSDK::InitializeSdk(folder().c_str(), 0), R3DSDK::InitializeLibraryNotFound);
    dmtest::writeFile(dir.file("REDR3D.dylib"), "not a library");
    EXPECT_EQ(R3DSDK::InitializeSdk(folder().c_str(), 0), R3DSDK::InitializeLibraryInvalid);
    dmtest::installR3DStandin(folder());
    EXPECT_EQ(R3DSDK::InitializeSdk(folder().c_str(), 4), R3DSDK::InitializeRefused);
    // The refused start just before leaves nothing behind that blocks a valid one.
    EXPECT_EQ(R3DSDK::InitializeSdk(folder().c_str(), 0), R3DSDK::InitializeOk);
}

TEST_F(R3DSDKTest, ClipsLoadOnlyWhileTheSdkIsStarted) {
    const std::string path = dmtest::R3DClipFile().write(dir.file("A001_C002_0101AB_001.R3D"));
    EXPECT_EQ(R3DSDK::Clip(path.c_str()).Status(), R3DSDK::LoadSdkNotStarted);

    dmtest::installR3DStandin(folder());
    ASSERT_EQ(R3DSDK::InitializeSdk(folder().c_str(), 0), R3DSDK::InitializeOk);
    EXPECT_EQ(R3DSDK::Clip(dir.file("missing.R3D").c_str()).Status(), R3DSDK::LoadFileNotFound);
    dmtest::writeFile(dir.file("text.R3D"), "{\"frames\": 3}");
    EXPECT_EQ(R3DSDK::Clip(dir.file("text.R3D").c_str()).Status(), R3DSDK::LoadNotAClip);

    R3DSDK::Clip clip(path.c_str());
    ASSERT_EQ(clip.Status(), R3DSDK::LoadOk);
    R3DSDK::FinalizeSdk();
    // A clip keeps the library it was opened with.
    EXPECT_EQ(clip.VideoFrameCount(), 48u);
    // At 24 frames a second, frame 30 is one second and 6 frames after 01:00:00:00.
    EXPECT_EQ(clip.AbsoluteTimecode(30), "01:00:01:06");
    EXPECT_EQ(clip.MetadataItemKey(99), "");
}
