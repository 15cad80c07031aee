#include "Special_Codecs/CameraClipFiles.h"

#include "Special_Codecs/R3DSDK.h"
#include "support/TempDir.h"
#include "support/r3d/R3DClipFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class CameraClipFilesTest : public testing::Test {
protected:
    dmtest::TempDir sdkFolder;

    // This body runs before sdkFolder is destroyed, so the SDK is finalized while its library file
    // still exists. It also runs for a test that never started the SDK.
    ~CameraClipFilesTest() override { R3DSDK::FinalizeSdk(); }

    void startR3DSdk() {
        dmtest::installR3DStandin(sdkFolder.path() + "/");
        // A failed ASSERT leaves only this function; the calling test is marked as failed but goes
        // on.
        ASSERT_EQ(R3DSDK::InitializeSdk((sdkFolder.path() + "/").c_str(), 0), R3DSDK::InitializeOk);
    }
};

} // namespace

// The names the SDKs give (the R3D stand-in names RMDs as RED's SDK does), and the names of what a trim
// writes.
TEST_F(CameraClipFilesTest, NamesTheSidecarsAndTheTrimmedClipAsTheSdksDo) {
    startR3DSdk();
    // Relative paths come out absolute, below the current folder.
    const std::string here = std::filesystem::current_path().string();
    const struct {
        KX_MEDIA_FORMAT format;
        std::string input;
        std::string output;
        std::string sidecar;
        std::string trimmed;
        std::string trimmedSidecar;
    } cases[] = {
        {KX_MEDIA_FORMAT_BRAW, "/c/clip.braw", "/o/t.braw", "/c/clip.sidecar", "/o/t.braw", "/o/t.sidecar"},
        {KX_MEDIA_FORMAT_BRAW, "/c/clip.BRAW", "/o/t", "/c/clip.sidecar", "/o/t", "/o/t.sidecar"},
        {KX_MEDIA_FORMAT_BRAW, "clip.braw", "t.braw", here + "/clip.sidecar", here + "/t.braw",
         here + "/t.sidecar"},
        {KX_MEDIA_FORMAT_R3D, "/c/A001_C001_0101XY_001.R3D", "/o/x.R3D", "/c/A001_C001_0101XY.RMD",
         "/o/A001_C001_0101XY_001.R3D", "/o/A001_C001_0101XY.RMD"},
        {KX_MEDIA_FORMAT_R3D, "/c/A001_C001_0101XY_002.r3d", "/o/x", "/c/A001_C001_0101XY.RMD",
         "/o/A001_C001_0101XY_001.R3D", "/o/A001_C001_0101XY.RMD"},
        // Only an underscore and three digits are a reel number.
        {KX_MEDIA_FORMAT_R3D, "/c/clip.R3D", "/o/x.R3D", "/c/clip.RMD", "/o/clip_001.R3D", "/o/clip.RMD"},
        {KX_MEDIA_FORMAT_R3D, "/c/clip_01.R3D", "/o/x.R3D", "/c/clip_01.RMD", "/o/clip_01_001.R3D",
         "/o/clip_01.RMD"},
        {KX_MEDIA_FORMAT_R3D, "A001_C001_0101XY_001.R3D", "x.R3D", here + "/A001_C001_0101XY.RMD",
         here + "/A001_C001_0101XY_001.R3D", here + "/A001_C001_0101XY.RMD"},
        {KX_MEDIA_FORMAT_UNKNOWN, "/c/clip.mov", "/o/t.mov", "", "/o/t.mov", ""},
    };
    // A BRAW trim keeps the output name as given, even without an extension. An R3D trim takes
    // only the folder from the output and names the clip after the input, with the reel number
    // back at 001: "A001_C001_0101XY_002.r3d" trimmed to "/o/x" gives
    // "/o/A001_C001_0101XY_001.R3D".
    for (const auto& c : cases) {
        EXPECT_EQ(CameraClipFiles::sidecarOf(c.format, c.input).Str(), c.sidecar) << c.input;
        EXPECT_EQ(CameraClipFiles::trimmedClipOf(c.format, c.input, c.output).Str(), c.trimmed) << c.input;
        // Asked with the trimmed path and not the requested output, as the two differ for R3D.
        EXPECT_EQ(CameraClipFiles::trimmedSidecarOf(c.format, c.trimmed).Str(), c.trimmedSidecar) << c.input;
    }
}

// Only the SDK knows where a clip's RMD is.
TEST_F(CameraClipFilesTest, AnR3DClipHasNoKnownRmdWhileTheSdkIsNotStarted) {
    // startR3DSdk is not called here. With the SDK started, the same path gives
    // "/c/A001_C001_0101XY.RMD" in the table above.
    EXPECT_EQ(CameraClipFiles::sidecarOf(KX_MEDIA_FORMAT_R3D, "/c/A001_C001_0101XY_001.R3D").Str(), "");
}
