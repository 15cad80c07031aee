/*
 * Checks that what keeps new files out of a folder is told as the system's error text, and as an
 * empty text when nothing does.
 */
#include "FileSystem/qvFolderObstacle.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

// Read-only and full file systems are seen through the trim command's tests, which make them.
TEST(qvFolderObstacleTest, NamesWhatKeepsANewFileOut) {
    const dmtest::TempDir dir;
    // An ordinary file in a folder's place gives "Not a directory", for itself and for paths below
    // it.
    dmtest::writeFile(dir.file("file"), "");
    const struct {
        std::string folder;
        std::string obstacle;
    } cases[] = {
        {dir.path(), ""},
        {dir.file("missing"), "No such file or directory"},
        {dir.file("missing/deeper"), "No such file or directory"},
        {dir.file("file"), "Not a directory"},
        {dir.file("file/below"), "Not a directory"},
        {"", "No such file or directory"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qvFolderObstacle::of(c.folder), c.obstacle) << c.folder;
}
