#include "FileSystem/qvCaseRule.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

dev_t deviceOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_dev;
}

// The test's own folders tell case apart (ext4, tmpfs); the probe leaves nothing behind, and a folder still
// to be made is asked through its deepest existing folder.
TEST(qvCaseRule, AFileSystemThatTellsCaseApartIsAskedAndSaysSo) {
    dmtest::TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    qvCaseRule cases;
    cases.learnFrom(dir.file("sub/missing/deeper"));
    cases.learnFrom(dir.path());

    EXPECT_FALSE(cases.ignoresCase(deviceOf(dir.path())));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("sub")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

} // namespace
