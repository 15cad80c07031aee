/*
 * Moves a sidecar file out of the way under a hidden name, copies it from there and puts it back,
 * checking the files, results and messages at each step. The fixture's parking object is bound to
 * clip.RMD in a temporary folder: park comes first, copyTo then reads the parked file, and restore
 * ends the sequence, taking the action's result and returning it with any failure of its own
 * added. The last test covers the static clean-up, which handles files parked by processes that
 * have ended.
 */
#include "Special_Codecs/SidecarParking.h"

#include "support/FileContent.h"
#include "support/LogCapture.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The process id in the name tells a later run whether the owner is still alive: process 123 parks
// clip.RMD as .dmpark-123-clip.RMD.
std::string parkedBy(int pid, const std::string& name) {
    return ".dmpark-" + std::to_string(pid) + "-" + name;
}

class SidecarParkingTest : public testing::Test {
protected:
    // Declared first because parking and parked are built from its path, and members are
    // initialised in the order of declaration.
    dmtest::TempDir dir;
    dmtest::LogCapture log{QV_LOG_INFO};
    SidecarParking parking{"RMD", "R3D", dir.file("clip.RMD"), QvLogSite(__FILE__, "trimR3D")};
    const std::string parked = dir.file(parkedBy(getpid(), "clip.RMD"));
};

} // namespace

TEST_F(SidecarParkingTest, ParksUnderANameOfThisRunCopiesAndPutsBack) {
    // The parking object was built before the file was written, so existence has to be looked up
    // at the call and not remembered from construction.
    EXPECT_FALSE(parking.sidecarExists());
    dmtest::writeFile(dir.file("clip.RMD"), "rmd");
    ASSERT_TRUE(parking.sidecarExists());
    EXPECT_EQ(parking.parked(), parked);
    ASSERT_FALSE(parking.park(dir.path()).isError);
    // The parked name is the sole entry, which shows that the sidecar was moved and not copied.
    EXPECT_EQ(dmtest::folderEntries(dir.path()), std::vector<std::string>{parkedBy(getpid(), "clip.RMD")});
    EXPECT_FALSE(parking.copyTo(dir.file("copy.RMD")).isError);
    // The result carries a short message, while the log gets both paths and the system's reason. A
    // failed copy leaves the parked file usable, as the restore below shows.
    EXPECT_EQ(parking.copyTo(dir.file("missing/copy.RMD")).messageText(),
              "Impossible to move RMD file to new location");
    EXPECT_THAT(log.messages(), testing::Contains(testing::StartsWith(
                                    "Impossible to move RMD File to new location : From " + parked + " to " +
                                    dir.file("missing/copy.RMD") + " - ")));
    // An empty result stands for an action that succeeded.
    parking.restore({});
    EXPECT_EQ(dmtest::readFile(dir.file("clip.RMD")), "rmd");
    EXPECT_EQ(dmtest::readFile(dir.file("copy.RMD")), "rmd");
    EXPECT_FALSE(fs::exists(parked));
}

// Neither move replaces a file: the file in the way and the sidecar both stay as they are, and a sidecar
// that cannot go back fails the action, after the action's own failure.
TEST_F(SidecarParkingTest, NoMoveReplacesAFile) {
    dmtest::writeFile(dir.file("clip.RMD"), "rmd");
    // Takes the exact name that park is about to use.
    dmtest::writeFile(parked, "in the way");
    EXPECT_EQ(parking.park(dir.path()).messageText(), "Impossible to move RMD File to temp destination");
    EXPECT_EQ(dmtest::readFile(dir.file("clip.RMD")), "rmd");
    EXPECT_EQ(dmtest::readFile(parked), "in the way");

    fs::remove(parked);
    ASSERT_FALSE(parking.park(dir.path()).isError);
    // A new file appears under the sidecar's name while the sidecar is parked, so restore has no
    // free place to put it.
    dmtest::writeFile(dir.file("clip.RMD"), "new file");
    testing::internal::CaptureStderr();
    EXPECT_EQ(parking.restore(QvResult::error("Trim failed")).messageText(),
              "Trim failed - Impossible to move RMD File back - File exists : " + dir.file("clip.RMD"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, testing::StartsWith("Impossible to move RMD File from temp destination to initial "
                                         "destination : From " +
                                         parked + " to " + dir.file("clip.RMD") + " - "));
    // The sidecar's content survives under its parked name, where it can still be recovered.
    EXPECT_EQ(dmtest::readFile(dir.file("clip.RMD")), "new file");
    EXPECT_EQ(dmtest::readFile(parked), "rmd");
}

TEST_F(SidecarParkingTest, OutputsMayNotTakeTheSidecarsNames) {
    dmtest::writeFile(dir.file("clip.RMD"), "rmd");
    dmtest::writeFile(dir.file("other.RMD"), "rmd of another clip");
    // The folder has to exist for sub/../clip.RMD to resolve to the sidecar.
    fs::create_directories(dir.file("sub"));
    // The path is spelled differently but leads to the same file, so comparing the strings would
    // miss it. The message keeps the caller's spelling.
    EXPECT_EQ(parking.checkNotSidecar(dir.file("sub/../clip.RMD")).messageText(),
              "Output would replace the input's RMD File : " + dir.file("sub/../clip.RMD"));
    // Nothing is parked yet, but the name is already reserved, since an output there would block
    // the coming park.
    EXPECT_EQ(parking.checkNotSidecar(parked).messageText(),
              "Output would take the name of the parked RMD File : " + parked);
    // checkNotSidecar accepts an existing file that belongs to another clip; checkOutputSidecar
    // below refuses the same path because the file exists.
    EXPECT_FALSE(parking.checkNotSidecar(dir.file("other.RMD")).isError);
    EXPECT_EQ(parking.checkOutputSidecar(dir.file("other.RMD")).messageText(),
              "Output RMD File already exists : " + dir.file("other.RMD"));
    EXPECT_FALSE(parking.checkOutputSidecar(dir.file("new.RMD")).isError);
    // Parked, the sidecar's name is still the input's.
    ASSERT_FALSE(parking.park(dir.path()).isError);
    // No file has this name at the moment, so a check for existence alone would let the output
    // take it and restore would then fail.
    EXPECT_TRUE(parking.checkOutputSidecar(dir.file("clip.RMD")).isError);
    parking.restore({});
}

// Only a file parked by a run that is gone goes back, to the name it had, and only where no file has
// taken that name since; a parked name that is a second name of the file in place (a run killed within a
// move made of a link and an unlink) goes; anything else in the folder stays as it is.
TEST_F(SidecarParkingTest, LeftoversOfEndedRunsGoBackBesideEachClip) {
    const int dead = dmtest::endedProcessId();
    // An empty restoredAs means that the file must keep its parked name. With secondName, the file
    // is in place and the parked name is a hard link to it. The cases left alone are a taken name,
    // a process still running, names without the prefix, and a prefix with no file name after it.
    const struct {
        std::string name;
        std::string restoredAs;
        bool secondName = false;
    } cases[] = {
        {parkedBy(dead, "A.sidecar"), "A.sidecar"},
        {parkedBy(dead, "B.sidecar"), ""},
        {parkedBy(dead, "A001_C001.RMD"), "A001_C001.RMD"},
        {parkedBy(getpid(), "C.sidecar"), ""},
        {"D_tempRenamed.sidecar", ""},
        {"A001_C002_tempRmd.RMD", ""},
        {".dmpark-" + std::to_string(dead) + "-", ""},
        {parkedBy(dead, "E.sidecar"), "E.sidecar", true},
        {parkedBy(dead, "A001_C003.RMD"), "A001_C003.RMD", true},
    };
    fs::create_directories(dir.file("clips"));
    dmtest::writeFile(dir.file("clips/B.sidecar"), "made after the kill");
    for (const auto& c : cases) {
        if (c.secondName) {
            dmtest::writeFile(dir.file("clips/" + c.restoredAs), "content of " + c.name);
            // Both names now lead to one file, so removing the parked one loses no content.
            fs::create_hard_link(dir.file("clips/" + c.restoredAs), dir.file("clips/" + c.name));
        } else {
            dmtest::writeFile(dir.file("clips/" + c.name), "content of " + c.name);
        }
    }
    testing::internal::CaptureStderr();
    // Neither .braw file exists: the paths only tell which folder to search. That is why files
    // named after other clips, such as A001_C001.RMD, go back as well.
    SidecarParking::restoreLeftoversBeside({dir.file("clips/A.braw"), dir.file("clips/B.braw")});
    const std::string err = testing::internal::GetCapturedStderr();

    for (const auto& c : cases) {
        const std::string where = c.restoredAs.empty() ? c.name : c.restoredAs;
        EXPECT_EQ(dmtest::readFile(dir.file("clips/" + where)), "content of " + c.name) << c.name;
        // The parked name must still exist exactly when the file was not meant to go back.
        EXPECT_EQ(fs::exists(dir.file("clips/" + c.name)), c.restoredAs.empty()) << c.name;
    }
    EXPECT_EQ(dmtest::readFile(dir.file("clips/B.sidecar")), "made after the kill");
    EXPECT_THAT(err, testing::StartsWith("File left parked by an interrupted run cannot go back : From " +
                                         dir.file("clips/" + parkedBy(dead, "B.sidecar")) + " to " +
                                         dir.file("clips/B.sidecar") + " - "));
    // B.sidecar gives the sole line: the other files left alone are skipped silently, and a folder
    // shared by two clips is not reported twice.
    EXPECT_EQ(dmtest::linesOf(err).size(), 1u);
}
