/*
 * Checks how single units are copied and how progress is printed as JSON over a run of several
 * files. initCopyProgress sets the shared g_totalSize, g_currentSize and g_currentIndex, and the
 * copies after it count on from there, so it has to come first and the order of the copies decides
 * the percentages. Outcomes are read from the unit's success and details, from captured stdout and
 * from the disk. The status callback is also called directly, without a copy.
 */
#include "Copy/copyFileOSX.h"

#include "Copy/DM_CopyManager.h"
#include "support/TempDir.h"

#include "support/FileContent.h"
#include "support/ProgressLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

using dmtest::fileProgressLine;
using dmtest::kFirstCopyLine;
using dmtest::readFile;

using dmtest::writeFile;

// Takes the progress as text, so that the digits are compared as printed and not as a number.
std::string json(int index, const std::string& progress) {
    return "{\"currentFileIndex\": " + std::to_string(index) + ",\"progress\": " + progress + "}";
}

CopyActionUnit unit(const std::string& from, const std::string& to) {
    CopyActionUnit u;
    u.inputFile = from;
    u.outFilepath = to;
    return u;
}

// Copies one unit and returns what it printed.
std::string copyCapturing(CopyActionUnit& u, int index) {
    testing::internal::CaptureStdout();
    // copyFile reports no error even for a unit that could not be copied, as the failing cases
    // below pass through here too. Such a failure shows only in the unit's success and details.
    EXPECT_FALSE(copyFile(u, index).isError);
    return testing::internal::GetCapturedStdout();
}

// A decimal comma, to show that the process locale never reaches a progress value.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

} // namespace

TEST(copyFileOSX, ProgressValuesPrintAsAStreamPrintsADouble) {
    struct Case {
        int32_t index;
        int64_t copied;
        uint64_t handled;
        uint64_t total;
        std::string progress;
    };
    // Progress is (copied + handled) * 100 / total, printed with six significant digits: 1 of 3
    // gives 33.3333, and 9999999 of 10000000 is 99.99999, which rounds to 100. A total of zero
    // can't be divided by and has results of its own: 0 when bytes were copied, 100 when there
    // were none.
    const Case cases[] = {
        {0, 1000, 0, 2000, "50"},
        {1, 1000, 1000, 2000, "100"},
        {3, 1, 0, 3, "33.3333"},
        {0, 1, 0, 1310720, "7.62939e-05"},
        {0, 9999999, 0, 10000000, "100"},
        {0, 0, 0, 5, "0"},
        {0, 10, 0, 0, "0"},
        {0, 0, 0, 0, "100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(copyProgressJson(c.index, c.copied, c.handled, c.total), json(c.index, c.progress))
            << c.copied << " + " << c.handled << " / " << c.total;
    }

    // The new locale owns the facet and deletes it, so there is no delete here. The former global
    // locale has to be put back, or later tests would run with the decimal comma.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    EXPECT_EQ(copyProgressJson(0, 1, 0, 3), json(0, "33.3333"));
    std::locale::global(previous);
}

TEST(copyFileOSX, InitPrintsTheFixedFirstLineAndResetsTheRun) {
    // Values left from an earlier run are planted first, so the zeros below show a reset and not
    // just untouched globals.
    g_currentSize = 77;
    g_currentIndex = 4;
    testing::internal::CaptureStdout();
    initCopyProgress(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kFirstCopyLine);
    EXPECT_EQ(g_totalSize, 0u);
    EXPECT_EQ(g_currentSize, 0u);
    EXPECT_EQ(g_currentIndex, 0);
}

TEST(copyFileOSX, TwoFilesOfARunReachFiftyThenHundredUnderTheirEntryIndex) {
    dmtest::TempDir dir;
    writeFile(dir.file("a"), std::string(1000, 'a'));
    writeFile(dir.file("b"), std::string(1000, 'b'));
    // An unusual mode, which a newly created file would hardly get by default, so finding it on
    // the copy shows that it came from the source.
    ASSERT_EQ(chmod(dir.file("a").c_str(), 0604), 0);

    testing::internal::CaptureStdout();
    // The total covers both files: the first 1000 bytes make 50 percent, and the second file
    // counts on top of them to reach 100.
    initCopyProgress(2000);
    testing::internal::GetCapturedStdout();

    CopyActionUnit first = unit(dir.file("a"), dir.file("a.copy"));
    EXPECT_EQ(copyCapturing(first, 0), fileProgressLine(0, "50"));
    CopyActionUnit second = unit(dir.file("b"), dir.file("b.copy"));
    EXPECT_EQ(copyCapturing(second, 1), fileProgressLine(1, "100"));

    EXPECT_TRUE(first.success && second.success);
    EXPECT_EQ(first.details, "");
    EXPECT_EQ(readFile(dir.file("a.copy")), std::string(1000, 'a'));
    struct stat st {};
    ASSERT_EQ(stat(dir.file("a.copy").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(g_currentSize, 2000u);
}

TEST(copyFileOSX, MissingSourcePrintsNothingAndLeavesTheRunAsItWas) {
    dmtest::TempDir dir;
    testing::internal::CaptureStdout();
    initCopyProgress(100);
    testing::internal::GetCapturedStdout();

    CopyActionUnit u = unit(dir.file("missing"), dir.file("out"));
    // Set beforehand, so that the check below shows copyFile clearing it.
    u.success = true;
    // Index 3 is passed in, yet g_currentIndex is still 0 afterwards: a missing source leaves the
    // counters of the run alone.
    EXPECT_EQ(copyCapturing(u, 3), "");
    EXPECT_FALSE(u.success);
    EXPECT_EQ(u.details, "Input File not found");
    EXPECT_EQ(g_currentSize, 0u);
    EXPECT_EQ(g_currentIndex, 0);
}

TEST(copyFileOSX, AFailedCopyStillCountsItsBytesForTheNextFile) {
    dmtest::TempDir dir;
    writeFile(dir.file("a"), std::string(1000, 'a'));
    writeFile(dir.file("b"), std::string(1000, 'b'));
    testing::internal::CaptureStdout();
    initCopyProgress(2000);
    testing::internal::GetCapturedStdout();

    // The source exists but its target folder does not. The 1000 bytes of "a" are counted all the
    // same, so the next file prints 100 (1000 + 1000 of 2000) and not 50.
    CopyActionUnit failed = unit(dir.file("a"), dir.file("no/folder/a"));
    copyCapturing(failed, 0);
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.details, "Copy Failed with errCode : -1");

    CopyActionUnit next = unit(dir.file("b"), dir.file("b.copy"));
    EXPECT_EQ(copyCapturing(next, 0), fileProgressLine(0, "100"));
    EXPECT_TRUE(next.success);
}

TEST(copyFileOSX, ReplacesAnExistingDestinationButNeverTheSourceItself) {
    dmtest::TempDir dir;
    writeFile(dir.file("media"), "fresh");
    writeFile(dir.file("old"), "stale content");
    testing::internal::CaptureStdout();
    initCopyProgress(5);
    testing::internal::GetCapturedStdout();

    // The new content is shorter than the old, so an exact match also shows that no tail of the
    // old file remains.
    CopyActionUnit replace = unit(dir.file("media"), dir.file("old"));
    copyCapturing(replace, 0);
    EXPECT_TRUE(replace.success);
    EXPECT_EQ(readFile(dir.file("old")), "fresh");

    // With one file as both source and destination, emptying or removing the destination first
    // would destroy the only copy. The unit has to fail with the content intact.
    CopyActionUnit self = unit(dir.file("media"), dir.file("media"));
    EXPECT_EQ(copyCapturing(self, 0), "");
    EXPECT_FALSE(self.success);
    EXPECT_EQ(self.details, "Copy Failed with errCode : -1");
    EXPECT_EQ(readFile(dir.file("media")), "fresh");
}

// A kept unit is copied only where its destination's folder led when it was kept: a link put in place of a
// folder still missing then fails it with nothing written, while that folder made meanwhile, or a folder
// that stays as it was, takes the copy.
TEST(copyFileOSX, AKeptUnitIsCopiedOnlyWhereItsFolderLedThen) {
    dmtest::TempDir dir;
    std::filesystem::create_directory(dir.file("media"));
    std::filesystem::create_directories(dir.file("dest/same"));
    writeFile(dir.file("a"), "A");
    CopyActionUnit linked = unit(dir.file("a"), dir.file("dest/linked/a"));
    CopyActionUnit made = unit(dir.file("a"), dir.file("dest/made/a"));
    CopyActionUnit same = unit(dir.file("a"), dir.file("dest/same/a"));
    CheckedFolders checked;
    qvResolvedFolders resolved;
    // All units are kept before the link and the folder are made below. Kept later, "dest/linked"
    // would already lead to "media", and that would count as its checked place.
    for (CopyActionUnit* kept : {&linked, &made, &same})
        keepToOutputFolder(*kept, checked, resolved);
    std::filesystem::create_directory_symlink(dir.file("media"), dir.file("dest/linked"));
    std::filesystem::create_directory(dir.file("dest/made"));
    testing::internal::CaptureStdout();
    initCopyProgress(3);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(copyCapturing(linked, 0), "");
    EXPECT_FALSE(linked.success);
    EXPECT_EQ(linked.details, "Copy Failed : the output folder changed during the run");
    // "media" is where the link leads, so a copy that followed it would have landed here.
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("media")));
    for (CopyActionUnit* copied : {&made, &same}) {
        copyCapturing(*copied, 0);
        EXPECT_TRUE(copied->success) << copied->outFilepath << " " << copied->details;
        EXPECT_EQ(readFile(copied->outFilepath.Str()), "A");
    }
}

TEST(copyFileOSX, StatusCallbackQuitsOnDataErrorsAndCancellationOnly) {
    // The operation is never run. It only serves as the context pointer through which the callback
    // learns of a cancel, so the two paths need not exist.
    DM_CopyManager operation("from", "to");
    qvFileCopier::Status status;
    // The stage is an error in both of the first calls: on extended attributes the copy goes on,
    // on the data it quits.
    status.what = qvFileCopier::kWhatXattr;
    status.stage = qvFileCopier::kStageError;
    testing::internal::CaptureStdout();
    EXPECT_EQ(DM_CopyProgress(status.what, status.stage, status, "from", "to", &operation),
              qvFileCopier::kReplyContinue);
    EXPECT_EQ(
        DM_CopyProgress(qvFileCopier::kWhatData, qvFileCopier::kStageError, status, "from", "to", &operation),
        qvFileCopier::kReplyQuit);
    EXPECT_EQ(DM_CopyProgress(0, 0, status, "from", "to", &operation), qvFileCopier::kReplyContinue);
    // After the cancel, a plain data progress report with no error in it gets the quit reply as
    // well.
    operation.cancel();
    EXPECT_EQ(DM_CopyProgress(qvFileCopier::kWhatData, qvFileCopier::kStageProgress, status, "from", "to",
                              &operation),
              qvFileCopier::kReplyQuit);
    // The cancelled progress report must not print a line either.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
