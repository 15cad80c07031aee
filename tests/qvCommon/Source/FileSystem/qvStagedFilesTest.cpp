#include "FileSystem/qvStagedFiles.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using dmtest::exists;
using dmtest::folderEntries;
using dmtest::readFile;
using dmtest::writeFile;

class qvStagedFilesTest : public testing::Test {
protected:
    dmtest::TempDir dir;

    // Three targets holding an earlier run's results, staged with new content.
    void stageThree(qvStagedFiles& staged) {
        for (const char* name : {"a", "b", "c"}) {
            writeFile(dir.file(name), std::string("old ") + name);
            const qvUtf8String temporary = staged.stage(dir.file(name));
            EXPECT_EQ(std::filesystem::path(temporary.Str()).parent_path(), dir.path());
            writeFile(temporary.Str(), std::string("new ") + name);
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
