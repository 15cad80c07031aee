/*
 * Checks what goes, what stays and which message comes back when folder trees and single entries
 * are removed. Each test gets a new fixture with its own temporary folder and an empty folder in
 * it, fills that folder through the standard library, calls the removal functions and then looks
 * at the disk through the standard library again. The verdict therefore does not rest on the code
 * under test. Messages are compared as whole texts, so a change of wording fails here too.
 */
#include "FileSystem/qvFileSystem.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void writeFile(const std::string& path) {
    std::ofstream(path) << "x";
}

// A chain of `levels` folders below top; answers the deepest.
std::string makeChain(const std::string& top, int levels) {
    // With 0 levels the answer is top itself, with 2 it is top/d/d. create_directory makes one
    // level at a time, so top has to exist already.
    std::string path = top;
    for (int level = 0; level < levels; ++level) {
        path += "/d";
        fs::create_directory(path);
    }
    return path;
}

class qvFileSystemRemovalTest : public testing::Test {
protected:
    dmtest::ScopedHome home;
    dmtest::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // their declaration. The folder itself is only made in SetUp.
    std::string tree = dir.file("tree");
    void SetUp() override { fs::create_directory(tree); }
};

TEST_F(qvFileSystemRemovalTest, CleanFolderEmptiesTheTreeAndKeepsTheFolder) {
    fs::create_directories(tree + "/a/b");
    writeFile(tree + "/a/b/f");
    // A walk that skipped names starting with a dot would leave these entries behind, and could
    // not remove the folder holding one.
    writeFile(tree + "/.hidden");
    fs::create_directory(tree + "/.hiddenFolder");
    writeFile(tree + "/.hiddenFolder/.x");

    ASSERT_FALSE(qvFileSystem::cleanFolder(tree).isError);
    EXPECT_TRUE(fs::is_directory(tree));
    EXPECT_TRUE(fs::is_empty(tree));
}

TEST_F(qvFileSystemRemovalTest, LinksAreRemovedAsLinksAndTheirTargetsSurvive) {
    const std::string outside = dir.file("outside");
    fs::create_directory(outside);
    writeFile(outside + "/precious");
    writeFile(dir.file("outsideFile"));
    fs::create_directory(tree + "/sub");
    // One link lies a level down, so that the recursion meets it too and not only the first
    // listing.
    fs::create_directory_symlink(outside, tree + "/sub/toFolder");
    fs::create_symlink(dir.file("outsideFile"), tree + "/toFile");
    // The target does not exist, so a check that follows links would take this entry for missing
    // and leave it in the folder.
    fs::create_symlink(dir.file("nowhere"), tree + "/dangling");

    ASSERT_FALSE(qvFileSystem::cleanFolder(tree).isError);
    EXPECT_TRUE(fs::is_empty(tree));
    EXPECT_TRUE(fs::exists(outside + "/precious"));
    EXPECT_TRUE(fs::exists(dir.file("outsideFile")));
}

// A link in the place of the folder handed (with or without a trailing '/') is removed as a link and never
// entered, by every way of removing a folder: what it points to stays byte for byte.
TEST_F(qvFileSystemRemovalTest, AFolderHandedAsALinkGoesAsALink) {
    const std::string outside = dir.file("outside");
    fs::create_directories(outside + "/sub");
    writeFile(outside + "/precious");
    writeFile(outside + "/sub/more");
    const std::string link = tree + "/link";
    // The lambdas give the three calls one signature, so that each runs against both spellings of
    // the link.
    const std::function<QvResult(const std::string&)> removals[] = {
        [](const std::string& path) { return qvFileSystem::cleanFolder(path); },
        [](const std::string& path) { return removeFolderRecursif(path, 0, false); },
        [](const std::string& path) { return removeFolderRecursif(path, 0, true); },
    };
    const auto before = dmtest::folderTree(outside);
    for (size_t i = 0; i < std::size(removals); ++i) {
        // With a trailing '/' the system resolves the link even in calls that otherwise look at
        // the link itself, so this spelling can lead a removal into the target.
        for (const std::string& handed : {link, link + "/"}) {
            SCOPED_TRACE(std::to_string(i) + " " + handed);
            fs::create_directory_symlink(outside, link);
            EXPECT_FALSE(removals[i](handed).isError);
            EXPECT_FALSE(fs::is_symlink(link));
            EXPECT_EQ(dmtest::folderTree(outside), before);
            // Does nothing when the removal worked. After a failed expectation it clears the name,
            // as creating the link again in the next round would throw.
            fs::remove(link);
        }
    }
}

TEST_F(qvFileSystemRemovalTest, CleanFolderReachesFiftyLevels) {
    // The file sits inside the fiftieth folder, so the walk has to list that folder as well before
    // it can empty it.
    writeFile(makeChain(tree, 50) + "/f");
    ASSERT_FALSE(qvFileSystem::cleanFolder(tree).isError);
    EXPECT_TRUE(fs::is_empty(tree));
}

TEST_F(qvFileSystemRemovalTest, CleanFolderStopsAtTheFiftyFirstLevel) {
    const std::string deepest = makeChain(tree, 51);
    const QvResult result = qvFileSystem::cleanFolder(tree);
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.messageText(), "removeFolderRecursif - Max Depth Reached");
    // The error does not come after a partial removal of this chain: its deepest folder still
    // stands, and so do all those above it.
    EXPECT_TRUE(fs::is_directory(deepest));
}

TEST_F(qvFileSystemRemovalTest, CleanFolderOnMissingPathsAndFiles) {
    EXPECT_FALSE(qvFileSystem::cleanFolder(dir.file("missing")).isError);
    writeFile(dir.file("file"));
    EXPECT_EQ(qvFileSystem::cleanFolder(dir.file("file")).messageText(),
              "cleanFolder - FolderPath input is not a folder");
    EXPECT_TRUE(fs::exists(dir.file("file")));
}

TEST_F(qvFileSystemRemovalTest, RecursiveRemovalRefusesEmptyAndRootPaths) {
    // Apart from the empty path, each of these leads to the root: repeated slashes count as one,
    // and the parent of the root is the root.
    for (const char* path : {"", "/", "//", "/.", "/.."}) {
        SCOPED_TRACE(path);
        const QvResult result = removeFolderRecursif(path, 0, true);
        EXPECT_TRUE(result.isError);
        // The message ends with the path exactly as it was handed in, not in a normalised form.
        EXPECT_EQ(result.messageText(),
                  std::string("removeFolderRecursif - Refused to remove the root folder : ") + path);
    }
    EXPECT_TRUE(fs::exists(dir.path()));
}

TEST_F(qvFileSystemRemovalTest, RecursiveRemovalCanTakeTheFolderItself) {
    fs::create_directories(tree + "/a/b");
    writeFile(tree + "/a/f");
    ASSERT_FALSE(removeFolderRecursif(tree, 0, true).isError);
    EXPECT_FALSE(fs::exists(tree));
}

TEST_F(qvFileSystemRemovalTest, RemovesSingleEntries) {
    EXPECT_FALSE(qvFileSystem::removeFileIfExists(dir.file("missing")).isError);
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    EXPECT_FALSE(qvFileSystem::removeFileIfExists(dir.file("dangling")).isError);
    // is_symlink looks at the link itself. exists would follow it and answer false whether or not
    // the link was removed.
    EXPECT_FALSE(fs::is_symlink(dir.file("dangling")));

    // A missing folder is an error with the system's text, unlike the missing file above.
    EXPECT_EQ(qvFileSystem::removeFolderIfExists(dir.file("missing")).messageText(),
              "Impossible to remove Directory at : " + dir.file("missing") + " : " + std::strerror(ENOENT));
    writeFile(tree + "/f");
    // This removal does not recurse: one file inside is enough to refuse, and the same call
    // succeeds once that file is gone.
    EXPECT_EQ(qvFileSystem::removeFolderIfExists(tree).messageText(),
              "Impossible to remove Directory at : " + tree + " : " + std::strerror(ENOTEMPTY));
    fs::remove(tree + "/f");
    EXPECT_FALSE(qvFileSystem::removeFolderIfExists(tree).isError);
}

TEST_F(qvFileSystemRemovalTest, AnEntryThatCannotGoStopsTheWalkWithItsMessage) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root ignores folder permissions";
    }
    fs::create_directory(tree + "/locked");
    writeFile(tree + "/locked/f");
    // Read and execute still let the walk list and enter the folder, but removing an entry needs
    // write permission on the folder that holds it.
    fs::permissions(tree + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
    const QvResult result = qvFileSystem::cleanFolder(tree);
    // Restored before the expectation, so that the temporary folder can be cleared whatever the
    // outcome.
    fs::permissions(tree + "/locked", fs::perms::owner_all);
    EXPECT_EQ(result.messageText(), "Impossible to remove file " + tree + "/locked/f");
}

} // namespace
