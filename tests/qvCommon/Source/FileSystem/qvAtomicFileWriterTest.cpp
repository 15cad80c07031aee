/*
 * Checks that a file is replaced completely or not at all. The writer opens a temporary file
 * beside the target, takes the writes there, and puts it in place on commit; without a commit the
 * target keeps its old content. Failures are provoked with a lowered file size limit, a swapped
 * temporary file, special files as targets and a folder without read permission. Counting the
 * folder's entries afterwards shows that no temporary file remains.
 */
#include "FileSystem/qvAtomicFileWriter.h"

#include "FileSystem/qvFileSystem.h"
#include "support/FileContent.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using dmtest::readFile;

// Lowers the process's file size limit so that writes past it fail with EFBIG, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default this signal ends the process when a write passes the limit; ignored, the
        // write returns an error instead.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        // Only the soft limit is lowered, so the destructor may raise it again without privileges.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

class qvAtomicFileWriterTest : public testing::Test {
protected:
    dmtest::ScopedHome home;
    dmtest::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string target = dir.file("result.json");
};

TEST_F(qvAtomicFileWriterTest, ReplacesTheTargetOnlyOnCommit) {
    std::ofstream(target) << "old";
    qvAtomicFileWriter writer(target);
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.write("new", 3));
    EXPECT_EQ(readFile(target), "old");
    EXPECT_TRUE(fs::exists(writer.temporaryPath()));
    // The same folder means the same file system, which a rename needs to replace the target in
    // one step.
    EXPECT_EQ(fs::path(writer.temporaryPath()).parent_path(), fs::path(dir.path()));
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(readFile(target), "new");
    // One entry remains, the target: the temporary name is gone after the commit.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Another file put under the temporary name before the rename (by anyone who may write in the folder) is
// never published, and, not being the writer's, stays.
TEST_F(qvAtomicFileWriterTest, ATemporaryNameTakenOverPublishesNothing) {
    std::ofstream(target) << "old";
    qvAtomicFileWriter writer(target);
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.write("new", 3));
    const std::string temporary = writer.temporaryPath();
    std::ofstream(dir.file("planted")) << "planted";
    // The rename puts a different file under the name the writer had opened, while the writer
    // still holds its own.
    fs::rename(dir.file("planted"), temporary);
    EXPECT_FALSE(writer.commit());
    EXPECT_EQ(writer.error(), EEXIST);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(readFile(temporary), "planted");
}

TEST_F(qvAtomicFileWriterTest, AbandonedWriteLeavesTheTargetAndNoTemporaryFile) {
    std::ofstream(target) << "old";
    {
        qvAtomicFileWriter writer(target);
        ASSERT_TRUE(writer.open());
        writer.write("partial", 7);
    }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(qvAtomicFileWriterTest, FailedWritesAreErrorsAndLeaveNoPartialFile) {
    const std::string big(64 * 1024, 'x');
    std::ofstream(dir.file("source")) << big;
    std::ofstream(target) << "old";
    QvResult stored;
    QvResult copied;
    QvResult fresh;
    {
        // The limit covers the whole process, so only the calls under test run inside this scope
        // and the results are checked after it. The 64 KiB of data is far past the 1024 bytes
        // allowed.
        FileSizeLimit limit(1024);
        stored = qvFileSystem::storeFile(target, big);
        copied = qvFileSystem::copyFile(dir.file("source"), target);
        fresh = qvFileSystem::copyFile(dir.file("source"), dir.file("fresh"));
    }
    EXPECT_EQ(stored.messageText(), "Can't write output file stream");
    EXPECT_EQ(copied.messageText(), "Impossible to write output stream " + target);
    EXPECT_EQ(fresh.messageText(), "Impossible to write output stream " + dir.file("fresh"));
    EXPECT_EQ(readFile(target), "old");
    EXPECT_FALSE(fs::exists(dir.file("fresh")));
    // The two entries are the source and the old target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// A rename would replace a FIFO or a device with a regular file: they stay as they are.
TEST_F(qvAtomicFileWriterTest, RefusesAFolderFifoOrDeviceAsTarget) {
    ASSERT_TRUE(dmtest::makeSpecialFile(dmtest::SpecialFile::Fifo, dir.file("fifo")));
    ASSERT_TRUE(dmtest::makeSpecialFile(dmtest::SpecialFile::Device, dir.file("device")));
    const struct {
        std::string target;
        int error;
    } cases[] = {{dir.path(), EISDIR}, {dir.file("fifo"), EEXIST}, {dir.file("device"), EEXIST}};
    for (const auto& c : cases) {
        qvAtomicFileWriter writer(c.target);
        EXPECT_FALSE(writer.open()) << c.target;
        // Calls after a refused open must fail too, and must not overwrite the error that open
        // stored.
        EXPECT_FALSE(writer.write("x", 1)) << c.target;
        EXPECT_FALSE(writer.commit()) << c.target;
        EXPECT_EQ(writer.error(), c.error) << c.target;
    }
    EXPECT_EQ(dmtest::folderTree(dir.path()),
              (std::map<std::string, std::string>{{"device", "<other>"}, {"fifo", "<other>"}}));
}

// A folder that takes new files but may not be read (a drop box) cannot be opened to be synced after the
// rename: the file is written all the same. Root reads every folder, so an ordinary user writes.
TEST_F(qvAtomicFileWriterTest, AFolderThatMayNotBeReadStillTakesTheFile) {
    const bool root = geteuid() == 0;
    const uid_t user = root ? 65534 : geteuid();
    const std::string box = dir.file("box");
    fs::create_directory(box);
    ASSERT_EQ(chown(box.c_str(), user, static_cast<gid_t>(-1)), 0);
    // Write and execute without read: files can be created inside, but the folder cannot be listed
    // or opened for reading.
    fs::permissions(box, fs::perms::owner_write | fs::perms::owner_exec);
    // The unprivileged user must be able to pass through the parent folder to reach the box.
    fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
    // Giving up root cannot be undone, so it happens in a child process and the test itself keeps
    // its rights.
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it. Exit
        // code 2 means the switch failed, 1 that the write did.
        if (root && (setgid(65534) != 0 || setuid(user) != 0))
            _exit(2);
        _exit(qvFileSystem::storeFile(box + "/f", "content").isError ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Read permission returns before the content is checked.
    fs::permissions(box, fs::perms::owner_all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(box + "/f"), "content");
}

TEST_F(qvAtomicFileWriterTest, AFailureKeepsTheReasonOfTheStepThatFailed) {
    qvAtomicFileWriter fine(target);
    ASSERT_TRUE(fine.open());
    EXPECT_EQ(fine.error(), 0);

    qvAtomicFileWriter noFolder(dir.file("missing/result.json"));
    EXPECT_FALSE(noFolder.open());
    EXPECT_FALSE(noFolder.commit());
    EXPECT_EQ(noFolder.error(), ENOENT);

    qvAtomicFileWriter tooBig(target);
    ASSERT_TRUE(tooBig.open());
    {
        FileSizeLimit limit(16);
        EXPECT_FALSE(tooBig.write(std::string(64, 'x').data(), 64));
    }
    // The limit is already lifted here, yet the commit must fail because an earlier write did, and
    // the error stays EFBIG.
    EXPECT_FALSE(tooBig.commit());
    EXPECT_EQ(tooBig.error(), EFBIG);
}

} // namespace
