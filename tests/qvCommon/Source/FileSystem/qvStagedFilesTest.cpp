#include "FileSystem/qvStagedFiles.h"

#include "support/FileContent.h"
#include "support/LogCapture.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

using dmtest::exists;
using dmtest::folderEntries;
using dmtest::readFile;
using dmtest::writeFile;

// One entry of a publish journal: what identifies the file at path (device, inode, size, modification and
// birth times), under name.
std::string journalEntryText(const std::string& path, const std::string& name) {
    struct statx file {};
    EXPECT_EQ(statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &file), 0)
        << path;
    const bool born = (file.stx_mask & STATX_BTIME) != 0;
    return std::to_string(makedev(file.stx_dev_major, file.stx_dev_minor)) + " " +
           std::to_string(file.stx_ino) + " " + std::to_string(file.stx_size) + " " +
           std::to_string(file.stx_mtime.tv_sec) + " " + std::to_string(file.stx_mtime.tv_nsec) + " " +
           (born ? "1 " : "0 ") + std::to_string(born ? file.stx_btime.tv_sec : 0) + " " +
           std::to_string(born ? file.stx_btime.tv_nsec : 0) + " " + std::to_string(name.size()) + "\n" +
           name + "\n";
}

class qvStagedFilesTest : public testing::Test {
protected:
    dmtest::TempDir dir;

    // Three targets holding an earlier run's results, staged with new content.
    void stageThree(qvStagedFiles& staged) {
        for (const char* name : {"a", "b", "c"}) {
            writeFile(dir.file(name), std::string("old ") + name);
            const std::filesystem::path temporary = staged.stage(dir.file(name)).Str();
            EXPECT_EQ(temporary.parent_path().parent_path(), dir.path());
            EXPECT_EQ(temporary.parent_path().filename().string().rfind(".qvstage-", 0), 0u) << temporary;
            writeFile(temporary.string(), std::string("new ") + name);
        }
    }
};

} // namespace

TEST_F(qvStagedFilesTest, PutsEveryFileInPlaceOnlyOnPublish) {
    qvStagedFiles staged;
    stageThree(staged);
    EXPECT_EQ(readFile(dir.file("b")), "old b");
    ASSERT_FALSE(staged.publish().isError);
    EXPECT_EQ(readFile(dir.file("a")), "new a");
    EXPECT_EQ(readFile(dir.file("b")), "new b");
    EXPECT_EQ(readFile(dir.file("c")), "new c");
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(qvStagedFilesTest, AnAbandonedSetLeavesTheEarlierFiles) {
    {
        qvStagedFiles staged;
        stageThree(staged);
    }
    EXPECT_EQ(readFile(dir.file("a")), "old a");
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"a", "b", "c"}));
}

// A folder in a target's place: before any rename the earlier set stays whole; after one, no file of
// either run is left, and the folder is not touched.
TEST_F(qvStagedFilesTest, AFailedPublishLeavesNoMixOfTwoRuns) {
    const struct {
        const char* folderTarget;
        std::vector<std::string> left;
    } cases[] = {
        {"a", {"a", "b", "c"}},
        {"b", {"b"}},
        {"c", {"c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folderTarget);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        qvStagedFiles staged;
        stageThree(staged);
        std::filesystem::remove(dir.file(c.folderTarget));
        ASSERT_EQ(mkdir(dir.file(c.folderTarget).c_str(), 0755), 0);
        const QvResult published = staged.publish();
        ASSERT_TRUE(published.isError);
        EXPECT_EQ(published.messageText(),
                  "Impossible to write " + dir.file(c.folderTarget) + " : Is a directory");
        EXPECT_EQ(folderEntries(dir.path()), c.left);
        EXPECT_TRUE(std::filesystem::is_directory(dir.file(c.folderTarget)));
        if (c.left.size() == 3) {
            EXPECT_EQ(readFile(dir.file("c")), "old c");
        }
    }
}

// Put in place as new files: all of them, or, when a target exists, none and nothing moved.
TEST_F(qvStagedFilesTest, NewFilesGoInPlaceOnlyWhereNoFileIs) {
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        if (taken)
            writeFile(dir.file("b"), "earlier b");
        qvStagedFiles staged;
        for (const char* name : {"a", "b"})
            writeFile(staged.stage(dir.file(name), ".braw").Str(), std::string("new ") + name);
        const QvResult published = staged.publishNew();
        if (!taken) {
            ASSERT_FALSE(published.isError) << published.messageText();
            EXPECT_EQ(readFile(dir.file("a")), "new a");
            EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"a", "b"}));
            continue;
        }
        EXPECT_EQ(published.messageText(), "Impossible to write " + dir.file("b") + " : File exists");
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"b"});
        EXPECT_EQ(readFile(dir.file("b")), "earlier b");
    }
}

// The staging folder taken away and a link put at its name, to a folder elsewhere holding a file of the
// staged file's name: nothing is published, whichever way the set goes in place, and nothing changes.
TEST_F(qvStagedFilesTest, NothingIsPublishedFromAFolderPutInPlaceOfTheStagingFolder) {
    for (const bool asNew : {false, true}) {
        SCOPED_TRACE(asNew);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.file("elsewhere"));
        if (!asNew)
            writeFile(dir.file("a"), "old a");
        qvStagedFiles staged;
        const std::filesystem::path temporary = staged.stage(dir.file("a")).Str();
        writeFile(temporary.string(), "new a");
        writeFile(dir.file("elsewhere/" + temporary.filename().string()), "planted");
        std::filesystem::rename(temporary.parent_path(), dir.file("moved"));
        std::filesystem::create_directory_symlink(dir.file("elsewhere"), temporary.parent_path());
        const auto before = dmtest::folderTree(dir.path());
        EXPECT_TRUE((asNew ? staged.publishNew() : staged.publish()).isError);
        EXPECT_EQ(dmtest::folderTree(dir.path()), before);
    }
}

// A writer that names its own files writes them in a staging folder; they are put in place under
// their names, and the folder goes.
TEST_F(qvStagedFilesTest, FilesOfAStagingFolderAreAdopted) {
    std::filesystem::create_directories(dir.file("out"));
    qvStagedFiles staged;
    const qvUtf8String folder = staged.stageFolder(dir.file("out"));
    ASSERT_FALSE(folder.Empty());
    writeFile(folder.Str() + "/A_001.R3D", "clip");
    staged.adopt(dir.file("out/A_001.R3D"), folder.Str() + "/A_001.R3D");
    writeFile(staged.stage(dir.file("out/A.RMD")).Str(), "rmd");
    ASSERT_FALSE(staged.publishNew().isError);
    EXPECT_EQ(folderEntries(dir.file("out")), (std::vector<std::string>{"A.RMD", "A_001.R3D"}));
    EXPECT_EQ(staged.stageFolder(dir.file("missing")), "");
}

// What a killed run left: a journal naming a set put half in place, and a staging folder. Only files
// still the ones that run put in place are taken out; a file made since under such a name stays.
TEST_F(qvStagedFilesTest, SetsOfStoppedRunsAreTakenOut) {
    const std::string dead = std::to_string(dmtest::endedProcessId());
    writeFile(dir.file("t.braw"), "published by the stopped run");
    writeFile(dir.file("t.sidecar"), "made since");
    writeFile(dir.file("kept"), "kept");
    writeFile(dir.file(".qvpublish-" + dead + "-0"), journalEntryText(dir.file("t.braw"), "t.braw") +
                                                         journalEntryText(dir.file("t.braw"), "t.sidecar"));
    writeFile(dir.file(".qvpublish-" + dead + "-1"), "damaged");
    std::filesystem::create_directories(dir.file(".qvstage-" + dead + "-2/sub"));
    writeFile(dir.file(".qvstage-" + dead + "-2/sub/A_001.R3D"), "partial");
    const std::string own = ".qvstage-" + std::to_string(getpid()) + "-3";
    std::filesystem::create_directories(dir.file(own));

    qvStagedFiles::removeLeftoversBeside({dir.file("t.braw"), dir.file("other")});
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{own, "kept", "t.sidecar"}));
    EXPECT_EQ(readFile(dir.file("t.sidecar")), "made since");
}

// Leftovers planted in a folder the run writes to reach nothing beyond it: a journal naming files of
// other folders (by any path, with their true identity), a journal or staging folder that is a link.
// Every link goes as a link; what lies elsewhere stays byte for byte, and each ignored name is logged.
TEST_F(qvStagedFilesTest, LeftoversOfStoppedRunsReachNothingOutsideTheirFolder) {
    const dmtest::LogCapture log(QV_LOG_WARN);
    const std::string dead = std::to_string(dmtest::endedProcessId());
    const std::string out = dir.file("out");
    const std::string elsewhere = dir.file("elsewhere");
    std::filesystem::create_directories(out + "/sub");
    std::filesystem::create_directories(elsewhere);
    writeFile(elsewhere + "/victim", "the user's");
    writeFile(out + "/kept", "kept");
    writeFile(elsewhere + "/journal", journalEntryText(out + "/kept", "kept"));
    writeFile(out + "/sub/inner", "inner");
    const std::string planted = out + "/.qvpublish-" + dead + "-0";
    const std::vector<std::string> outside = {elsewhere + "/victim", "../elsewhere/victim", "sub/inner",
                                              ".."};
    std::string text;
    for (const std::string& name : outside)
        text += journalEntryText(name.front() == '/' ? name : out + "/" + name, name);
    writeFile(planted, text);
    std::filesystem::create_symlink(elsewhere + "/journal", out + "/.qvpublish-" + dead + "-1");
    std::filesystem::create_directory_symlink(elsewhere, out + "/.qvstage-" + dead + "-2");
    const auto before = dmtest::folderTree(dir.path());

    qvStagedFiles::removeLeftoversBeside({out + "/t.braw"});
    auto expected = before;
    for (const std::string& left :
         {".qvpublish-" + dead + "-0", ".qvpublish-" + dead + "-1", ".qvstage-" + dead + "-2"})
        expected.erase("out/" + left);
    EXPECT_EQ(dmtest::folderTree(dir.path()), expected);
    std::vector<std::string> warnings;
    for (const std::string& name : outside)
        warnings.push_back("Ignored a path outside its folder in the journal of a stopped run : " + planted +
                           " : " + name);
    warnings.push_back("Unreadable journal of a stopped run : " + out + "/.qvpublish-" + dead + "-1");
    // The journals are read in the folder's order.
    std::vector<std::string> logged = log.messages();
    std::sort(logged.begin(), logged.end());
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(logged, warnings);
}
