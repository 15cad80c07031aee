#include "FileSystem/qvResolvedPath.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(qvResolvedPath, APathLeadsWhereTheKernelTakesIt) {
    dmtest::TempDir dir;
    const std::string real = fs::canonical(dir.path()).string();
    fs::create_directory(dir.file("sub"));
    dmtest::writeFile(dir.file("a"), "a");
    fs::create_directory_symlink(dir.file("sub"), dir.file("linked"));
    fs::create_directories(dir.file("p/q"));
    fs::create_directory_symlink(dir.file("p/q"), dir.file("pq"));
    fs::create_directory_symlink(dir.file("gone"), dir.file("dangling"));
    const std::string here = fs::canonical(fs::current_path()).string();
    const struct {
        std::string path;
        std::string text;
    } cases[] = {
        {dir.file("a"), real + "/a"},
        {dir.path() + "//sub/./", real + "/sub"},
        {dir.file("linked"), real + "/sub"},
        // Folders still missing: the deepest existing one resolved, then the rest as written.
        {dir.file("linked/new"), real + "/sub/new"},
        {dir.file("linked/none/x/../new"), real + "/sub/none/new"},
        // "pq/.." is the folder above pq's target, not the folder holding pq.
        {dir.file("pq/../new"), real + "/p/new"},
        {dir.file("pq/none/../.."), real + "/p"},
        // A link that leads nowhere yet stands as its own name, so once it leads somewhere the path leads
        // elsewhere.
        {dir.file("dangling/x"), real + "/dangling/x"},
        {dir.file("a/../x"), ""},
        {"qvResolvedPath-not-written/x", here + "/qvResolvedPath-not-written/x"},
        {"/qvResolvedPath-not-written", "/qvResolvedPath-not-written"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qvResolvedPath(c.path).text(), c.text) << c.path;
}

// Where a path leads changes when a link on it starts to lead somewhere, not when a folder it names is made.
TEST(qvResolvedPath, APathLeadsElsewhereOnlyThroughALink) {
    dmtest::TempDir dir;
    fs::create_directory(dir.file("media"));
    fs::create_directory_symlink(dir.file("gone"), dir.file("dangling"));
    const std::string dangling = qvResolvedPath(dir.file("dangling/x")).text();
    const std::string made = qvResolvedPath(dir.file("made/x")).text();
    fs::create_directory_symlink(dir.file("media"), dir.file("gone"));
    fs::create_directory(dir.file("made"));

    EXPECT_EQ(qvResolvedPath(dir.file("dangling/x")).text(),
              fs::canonical(dir.file("media")).string() + "/x");
    EXPECT_NE(qvResolvedPath(dir.file("dangling/x")).text(), dangling);
    EXPECT_EQ(qvResolvedPath(dir.file("made/x")).text(), made);
}

} // namespace
