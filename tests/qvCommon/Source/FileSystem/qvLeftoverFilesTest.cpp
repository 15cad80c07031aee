/*
 * Checks which entries of ended processes are found or removed, and which stay. The names under
 * test carry a prefix and a process id, so the tests build them from the id of a process that has
 * ended, from their own id and from near misses. Removal is judged both by the count it returns
 * and by what the folder still lists, since a right count alone could hide the loss of a wrong
 * file.
 */
#include "FileSystem/qvLeftoverFiles.h"

#include "FileSystem/qvStagedFiles.h"
#include "support/FileContent.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using dmtest::folderEntries;
using dmtest::writeFile;

} // namespace

// Only a temporary file of the kind asked for, named by a process that no longer runs and locked by
// nobody, is a leftover.
TEST(qvLeftoverFiles, RemovesOnlyTheFilesOfEndedRunsOfTheKind) {
    dmtest::TempDir dir;
    const std::string dead = std::to_string(dmtest::endedProcessId());
    const std::string own = std::to_string(getpid());
    // Process 1 runs as long as the system does, so its file stays. The near misses each break the
    // pattern in one place: another prefix, nothing after the id, a doubled dash, a letter before
    // the digits, no leading dot.
    const struct {
        std::string name;
        bool leftover;
    } cases[] = {
        {".qvtmp-" + dead + "-0", true},        {".qvtmp-" + dead + "-17", true},
        {".qvtmp-" + own + "-0", false},        {".qvtmp-1-0", false},
        {".dmcopy-" + dead + "-Ab12Cd", false}, {".qvtmp-" + dead, false},
        {".qvtmp--" + dead + "-0", false},      {".qvtmp-x" + dead + "-0", false},
        {"qvtmp-" + dead + "-0", false},        {"result.json", false},
    };
    std::vector<std::string> kept;
    for (const auto& c : cases) {
        writeFile(dir.file(c.name), "partial");
        if (!c.leftover)
            kept.push_back(c.name);
    }
    // A writer on another machine sharing the folder is known by its lock.
    writeFile(dir.file(".qvtmp-" + dead + "-locked"), "partial");
    // A flock lock belongs to the open file, not to the process, so a second open in this same
    // process is refused it. The test can thus play both the writer and the cleaner, as long as
    // this descriptor stays open.
    const int held = open(dir.file(".qvtmp-" + dead + "-locked").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    kept.push_back(".qvtmp-" + dead + "-locked");
    // The name fits and its process has ended, but it is a folder, and this removal takes files
    // only.
    ASSERT_EQ(mkdir(dir.file(".qvtmp-" + dead + "-folder").c_str(), 0755), 0);
    kept.push_back(".qvtmp-" + dead + "-folder");
    std::sort(kept.begin(), kept.end());

    EXPECT_EQ(qvLeftoverFiles::removeInFolder(dir.path(), qvLeftoverFiles::kWritePrefix), 2u);
    EXPECT_EQ(folderEntries(dir.path()), kept);
    close(held);
    // Closing the descriptor dropped the lock, so the one file it protected now goes. The folder
    // of the same kind still stays.
    EXPECT_EQ(qvLeftoverFiles::removeInFolder(dir.path(), qvLeftoverFiles::kWritePrefix), 1u);
    EXPECT_EQ(qvLeftoverFiles::removeInFolder(dir.file("missing"), qvLeftoverFiles::kWritePrefix), 0u);
}

// Leftovers to put back rather than remove: files and folders alike, by name.
TEST(qvLeftoverFiles, FindsTheLeftoversOfEndedRuns) {
    dmtest::TempDir dir;
    const std::string dead = std::to_string(dmtest::endedProcessId());
    writeFile(dir.file(".dmpark-" + dead + "-clip.sidecar"), "parked");
    writeFile(dir.file(".dmpark-" + std::to_string(getpid()) + "-other.sidecar"), "parked now");
    writeFile(dir.file("clip_tempRenamed.sidecar"), "not named by a run");
    ASSERT_EQ(mkdir(dir.file(".dmpark-" + dead + "-folder").c_str(), 0755), 0);
    // The names come back without their folder, and are sorted here because their order is not
    // part of what is tested.
    std::vector<std::string> found = qvLeftoverFiles::findInFolder(dir.path(), ".dmpark-");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found,
              (std::vector<std::string>{".dmpark-" + dead + "-clip.sidecar", ".dmpark-" + dead + "-folder"}));
    EXPECT_EQ(qvLeftoverFiles::findInFolder(dir.file("missing"), ".dmpark-"), std::vector<std::string>{});
}

TEST(qvLeftoverFiles, RemovesBesideEachPathOnce) {
    dmtest::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("a").c_str(), 0755), 0);
    const std::string dead = std::to_string(dmtest::endedProcessId());
    writeFile(dir.file("a/.dmcopy-" + dead + "-x1"), "");
    writeFile(dir.file(".dmcopy-" + dead + "-x2"), "");
    // None of the three paths exists: only the folders they would lie in matter. Those are two, a
    // and the temporary folder, with one leftover each, which makes 2.
    EXPECT_EQ(qvLeftoverFiles::removeBeside({dir.file("a/one"), dir.file("a/two"), dir.file("three")},
                                            qvLeftoverFiles::kCopyPrefix),
              2u);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"a"});
    EXPECT_TRUE(folderEntries(dir.file("a")).empty());
}

// A leftover of an ended run that cannot be opened to try its lock (one this user may neither read nor
// write), file or staging folder, might be held by a run elsewhere: it stays, although the folder would let
// it go. Root opens everything, so an ordinary user looks.
TEST(qvLeftoverFiles, KeepsWhatCannotBeLockedToTell) {
    dmtest::TempDir dir;
    const bool root = geteuid() == 0;
    const std::string dead = std::to_string(dmtest::endedProcessId());
    const std::string folder = dir.file("shared");
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    // The mode given to mkdir is cut by the umask, so it is set again. The other user needs write
    // permission here, so that only the missing lock can be what keeps the entries.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);
    const std::string file = folder + "/.qvtmp-" + dead + "-0";
    const std::string staging = folder + "/.qvstage-" + dead + "-1";
    writeFile(file, "partial");
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    ASSERT_EQ(mkdir(staging.c_str(), 0), 0);
    // The user is changed in a child, since a process that has given up root cannot take it back.
    // The group goes first, because after setuid the right to change it is gone.
    const pid_t child = fork();
    if (child == 0) {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        qvStagedFiles::removeLeftoversBeside({folder + "/result.json"});
        // The child answers by its exit code: 0 when nothing was removed, 1 when something was, 2
        // when it could not change user.
        _exit(qvLeftoverFiles::removeInFolder(folder, qvLeftoverFiles::kWritePrefix) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(folderEntries(folder),
              (std::vector<std::string>{".qvstage-" + dead + "-1", ".qvtmp-" + dead + "-0"}));
    chmod(staging.c_str(), 0700);
}

TEST(qvLeftoverFiles, TellsRunningProcesses) {
    EXPECT_TRUE(qvLeftoverFiles::isProcessRunning(getpid()));
    // An ordinary user may not signal this process, yet it runs: a refusal must not be read as
    // absence.
    EXPECT_TRUE(qvLeftoverFiles::isProcessRunning(1));
    EXPECT_FALSE(qvLeftoverFiles::isProcessRunning(dmtest::endedProcessId()));
    // To kill(), 0 means the caller's process group and not a process, so it has to count as not
    // running.
    EXPECT_FALSE(qvLeftoverFiles::isProcessRunning(0));
}
