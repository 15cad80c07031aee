#include "FileSystem/qvLockedEntry.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <regex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t permissionsOf(const std::string& path) {
    struct stat entry {};
    EXPECT_EQ(lstat(path.c_str(), &entry), 0) << path;
    return entry.st_mode & 07777;
}

// Whether another open file of the entry can take its lock now.
bool lockIsFree(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    EXPECT_TRUE(free || errno == EWOULDBLOCK) << path;
    if (fd >= 0)
        close(fd);
    return free;
}

} // namespace

// Each entry has a name nobody can tell in advance: the prefix, this process's id, "-" and eight random
// letters or digits. A folder is for its user alone; a file has the permissions of any new file, as the
// outputs renamed from it must. Each stays locked until it is let go, and stays in place then.
TEST(qvLockedEntry, EntriesHaveNamesOfTheirOwnAndStayLockedWhileHeld) {
    dmtest::TempDir dir;
    const mode_t mask = umask(022);
    qvLockedEntry folder;
    qvLockedEntry other;
    qvLockedEntry file;
    ASSERT_TRUE(folder.createFolder(dir.path(), ".qvstage-"));
    ASSERT_TRUE(other.createFolder(dir.path(), ".qvstage-"));
    ASSERT_TRUE(file.createFile(dir.path(), ".qvtmp-"));
    umask(mask);
    const std::regex named(dir.path() + "/\\.qvstage-" + std::to_string(getpid()) + "-[0-9A-Za-z]{8}");
    EXPECT_TRUE(std::regex_match(folder.path(), named)) << folder.path();
    EXPECT_NE(folder.path(), other.path());
    EXPECT_EQ(permissionsOf(folder.path()), 0700u);
    EXPECT_EQ(permissionsOf(file.path()), 0644u);
    for (qvLockedEntry* entry : {&folder, &file}) {
        const std::string path = entry->path();
        EXPECT_TRUE(entry->isInPlace()) << path;
        EXPECT_FALSE(lockIsFree(path));
        EXPECT_EQ(entry->release(), 0);
        EXPECT_TRUE(lockIsFree(path));
    }
}
