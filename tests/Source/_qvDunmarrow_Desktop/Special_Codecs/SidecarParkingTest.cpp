#include "Special_Codecs/SidecarParking.h"

#include "support/FileContent.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class SidecarParkingTest : public testing::Test {
protected:
    dmtest::TempDir dir;
    dmtest::LogCapture log{QV_LOG_INFO};
    SidecarParking parking{"RMD", "R3D", dir.file("clip.RMD"), dir.file("clip_tempRmd.RMD"),
                           QvLogSite(__FILE__, "trimR3D")};
};

} // namespace

TEST_F(SidecarParkingTest, ParksCopiesAndPutsBack) {
    EXPECT_FALSE(parking.findSidecar());
    dmtest::writeFile(dir.file("clip.RMD"), "rmd");
    ASSERT_TRUE(parking.findSidecar());
    ASSERT_FALSE(parking.park(dir.path()).isError);
    EXPECT_FALSE(fs::exists(dir.file("clip.RMD")));
    EXPECT_FALSE(parking.copyTo(dir.file("copy.RMD")).isError);
    EXPECT_EQ(parking.copyTo(dir.file("missing/copy.RMD")).messageText(),
              "Impossible to move RMD file to new location");
    EXPECT_THAT(log.messages(),
                testing::Contains(testing::StartsWith("Impossible to move RMD File to new location : From " +
                                                      dir.file("clip_tempRmd.RMD") + " to " +
                                                      dir.file("missing/copy.RMD") + " - ")));
    parking.restore();
    EXPECT_EQ(dmtest::readFile(dir.file("clip.RMD")), "rmd");
    EXPECT_EQ(dmtest::readFile(dir.file("copy.RMD")), "rmd");
    EXPECT_FALSE(fs::exists(dir.file("clip_tempRmd.RMD")));
}

TEST_F(SidecarParkingTest, ASidecarLeftParkedGoesBackOnlyWhenTheOriginalIsMissing) {
    dmtest::writeFile(dir.file("clip_tempRmd.RMD"), "left parked");
    EXPECT_TRUE(parking.findSidecar());
    EXPECT_EQ(dmtest::readFile(dir.file("clip.RMD")), "left parked");
    EXPECT_THAT(log.messages(),
                testing::Contains("RMD File left parked by an interrupted run : moving it back from " +
                                  dir.file("clip_tempRmd.RMD") + " to " + dir.file("clip.RMD")));
    dmtest::writeFile(dir.file("clip_tempRmd.RMD"), "older");
    EXPECT_TRUE(parking.findSidecar());
    EXPECT_EQ(dmtest::readFile(dir.file("clip.RMD")), "left parked");
}

TEST_F(SidecarParkingTest, ASidecarThatCannotGoBackIsReported) {
    // A path outside ASCII reaches standard error as its UTF-8 bytes.
    const std::string gone = dir.file("g\xC3\xB4ne/clip.sidecar");
    SidecarParking lost("Sidecar", "BRAW", gone, dir.file("clip_tempRenamed.sidecar"),
                        QvLogSite(__FILE__, "trimBRAW"));
    dmtest::writeFile(dir.file("clip_tempRenamed.sidecar"), "sidecar");
    testing::internal::CaptureStderr();
    lost.restore();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string text =
        "Impossible to move Sidecar File from temp destination to initial destination : From " +
        dir.file("clip_tempRenamed.sidecar") + " to " + gone + " - Impossible to move file from " +
        dir.file("clip_tempRenamed.sidecar") + " to " + gone;
    EXPECT_EQ(err, text + "\n");
    EXPECT_THAT(log.messages(), testing::Contains(text));
    EXPECT_EQ(dmtest::readFile(dir.file("clip_tempRenamed.sidecar")), "sidecar");
}
