#include "Copy/CheckedFolder.h"

#include "FileSystem/qvResolvedPath.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder leads where it was checked while its path leads to the same place, whatever numbers the folder
// has by then (made again, as a card's folder loaded again gets new ones), and no longer once a link on its
// path leads elsewhere.
TEST(CheckedFolder, AFolderLeadsWhereCheckedWhileItsPathLeadsThere) {
    dmtest::TempDir dir;
    const std::string existing = dir.file("dest/f");
    const std::string missing = dir.file("dest/missing");
    const struct {
        const char* name;
        // The folder checked, then changed.
        std::string folder;
        std::function<void()> change;
        bool leads;
    } cases[] = {
        {"unchanged", existing, [] {}, true},
        {"made again", existing,
         [&] {
             fs::remove(existing);
             fs::create_directory(existing);
         },
         true},
        {"made where it was missing", missing, [&] { fs::create_directory(missing); }, true},
        {"a link in its place", existing,
         [&] {
             fs::remove(existing);
             fs::create_directory_symlink(dir.file("media"), existing);
         },
         false},
        {"a link where it was missing", missing,
         [&] { fs::create_directory_symlink(dir.file("media"), missing); }, false},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir.file("dest"));
        fs::create_directories(existing);
        fs::create_directories(dir.file("media"));
        CheckedFolder folder(c.folder, qvResolvedPath(c.folder).text());
        c.change();

        EXPECT_EQ(folder.leadsWhereChecked(), c.leads) << c.name;
        // Asked again, as the next copy into the folder asks.
        EXPECT_EQ(folder.leadsWhereChecked(), c.leads) << c.name;
    }
}

} // namespace
