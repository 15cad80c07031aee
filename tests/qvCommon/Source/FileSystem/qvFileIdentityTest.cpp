/*
 * Checks when two paths count as the same file. Existing files are matched through hard links,
 * symbolic links and odd spellings, while files not yet written are matched by their resolved
 * paths. A table of path pairs drives the first test, which compares each pair in both directions.
 * The second test shows that an identity taken while a file is missing stops matching once the
 * file is there.
 */
#include "FileSystem/qvFileIdentity.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(qvFileIdentity, PathsNameTheSameFileWhateverTheSpelling) {
    dmtest::TempDir dir;
    fs::create_directory(dir.file("sub"));
    dmtest::writeFile(dir.file("a"), "a");
    // "b" holds the same byte as "a", so a comparison by content would wrongly match them.
    dmtest::writeFile(dir.file("b"), "a");
    fs::create_hard_link(dir.file("a"), dir.file("hard"));
    fs::create_symlink(dir.file("a"), dir.file("soft"));
    fs::create_directory_symlink(dir.file("sub"), dir.file("linked"));
    fs::create_directories(dir.file("p/q"));
    fs::create_directory_symlink(dir.file("p/q"), dir.file("pq"));
    // This spelling counts from the current folder, so that folder must not change before the
    // comparisons.
    const std::string relative = fs::relative(dir.file("a"), fs::current_path()).string();
    // Nothing may create this name in the current folder: its pairs need a path that does not
    // exist.
    const std::string here = (fs::current_path() / "qvFileIdentity-not-written").string();
    const struct {
        std::string first;
        std::string second;
        bool same;
    } cases[] = {
        {dir.file("a"), dir.file("a"), true},
        {dir.file("a"), dir.path() + "//sub/.././a", true},
        {dir.file("a"), relative, true},
        {dir.file("a"), dir.file("hard"), true},
        {dir.file("a"), dir.file("soft"), true},
        {dir.file("a"), dir.file("b"), false},
        // Files still to be written: their normalised paths, existing folders resolved through links.
        {dir.file("new"), dir.path() + "/sub/../new", true},
        {dir.file("new"), dir.path() + "/./new/", true},
        {dir.file("sub/new"), dir.file("linked/new"), true},
        {dir.file("sub/none/new"), dir.file("linked/none/x/../new"), true},
        // The kernel reads "pq/.." as the folder above pq's target, not as the folder holding pq.
        {dir.file("p/new"), dir.file("pq/../new"), true},
        {dir.file("new"), dir.file("pq/../new"), false},
        {dir.file("p/none/new"), dir.file("pq/../none/new"), true},
        {dir.file("p/new"), dir.file("p/q/none/../../new"), true},
        {dir.file("p/new"), dir.file("pq/none/../../new"), true},
        {dir.file("p"), dir.file("pq/none/../.."), true},
        {here, "qvFileIdentity-not-written", true},
        {here, "./qvFileIdentity-not-written/", true},
        {dir.file("new"), dir.file("other"), false},
        {dir.file("a"), dir.file("sub/a"), false},
        // An empty path names no file, not even the same empty path.
        {"", "", false},
        {"", dir.file("a"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qvFileIdentity(c.first).sameFileAs(qvFileIdentity(c.second)), c.same)
            << c.first << " / " << c.second;
        // The swapped call shows that the answer does not depend on which side holds the link or
        // the odd spelling.
        EXPECT_EQ(qvFileIdentity(c.second).sameFileAs(qvFileIdentity(c.first)), c.same)
            << c.second << " / " << c.first;
    }
}

TEST(qvFileIdentity, AFileCreatedLaterIsNoLongerItsPathAlone) {
    dmtest::TempDir dir;
    // Must be built before the write below, so that it describes "a" while it is still missing.
    const qvFileIdentity before(dir.file("a"));
    dmtest::writeFile(dir.file("a"), "a");

    EXPECT_FALSE(before.sameFileAs(qvFileIdentity(dir.file("a"))));
    EXPECT_TRUE(qvFileIdentity(dir.file("a")).sameFileAs(qvFileIdentity(dir.file("a"))));
}

} // namespace
