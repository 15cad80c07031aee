#include "FileSystem/qvResolvedFolders.h"

#include "FileSystem/qvResolvedPath.h"
#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// One resolver for many paths, their folders resolved once, tells where each leads as the path alone does:
// through links to folders, links to links, links in the folders above, dangling links, files and folders
// still missing.
TEST(qvResolvedFolders, ManyPathsLeadWhereEachAloneLeads) {
    dmtest::TempDir dir;
    fs::create_directories(dir.file("media/sub/deep"));
    dmtest::writeFile(dir.file("media/a.mov"), "a");
    dmtest::writeFile(dir.file("file"), "f");
    fs::create_directory_symlink(dir.file("media"), dir.file("linked"));
    fs::create_directory_symlink("linked/sub", dir.file("chained"));
    fs::create_directory_symlink(dir.file("gone"), dir.file("dangling"));
    fs::create_symlink(dir.file("media/a.mov"), dir.file("media/sub/alias.mov"));
    const std::string paths[] = {
        dir.file("media"),
        dir.file("media/sub/deep"),
        dir.file("media/a.mov"),
        dir.file("linked"),
        dir.file("linked/sub"),
        dir.file("linked/sub/deep"),
        dir.file("chained/deep"),
        dir.file("chained/deep/new"),
        dir.file("media/sub/alias.mov"),
        dir.file("dangling"),
        dir.file("dangling/x"),
        dir.file("missing/new"),
        dir.file("file/x"),
        dir.file("linked/../media/sub"),
        dir.path() + "//media/./sub/",
        "qvResolvedFolders-not-written/x",
        "/",
    };
    qvResolvedFolders resolved;
    for (int round = 0; round < 2; ++round) {
        for (const std::string& path : paths)
            EXPECT_EQ(resolved.text(path), qvResolvedPath(path).text()) << path;
    }
}

} // namespace
