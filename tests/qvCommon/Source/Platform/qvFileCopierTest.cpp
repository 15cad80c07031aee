/*
 * Runs the copier on real files and checks three things: the returned error number, the status
 * reports handed to the callback, and what is left on disk. A Recorder collects the reports and
 * can ask for a stop at a chosen one, while patterned content exposes misplaced data. Failing
 * copies must keep the old destination, and listing the folder afterwards shows any temporary file
 * left behind.
 */
#include "Platform/qvFileCopier.h"

#include "support/TempDir.h"

#include "support/FileContent.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

using dmtest::readFile;

using dmtest::writeFile;

using Status = qvFileCopier::Status;

// Bytes that differ from chunk to chunk, so a chunk written at the wrong place shows.
std::string patterned(size_t size) {
    std::string data;
    data.reserve(size);
    for (unsigned block = 0; data.size() < size; ++block) {
        // The block number keeps blocks distinct even after the fill byte repeats, which happens
        // every 256 blocks.
        data += std::to_string(block) + ':';
        // The label can overshoot the size; the unsigned difference then wraps and min picks 4093.
        // For size 4096, block 0 gives 4095 bytes and the label of block 1 makes 4097, so the
        // final resize has to cut the surplus.
        data.append(std::min<size_t>(4093, size - data.size()), static_cast<char>(block * 131));
    }
    data.resize(size);
    return data;
}

struct stat lstatOf(const std::string& path) {
    struct stat st {};
    // Uses lstat so that a symbolic link is described itself and not its target. A failure is
    // recorded but does not stop the test, and the caller then gets a zeroed struct.
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Names left in the folder besides the expected ones; a failed or finished copy leaves no temporary file.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order, so sorting makes the exact list comparisons
    // possible.
    std::sort(names.begin(), names.end());
    return names;
}

struct Recorder {
    std::vector<Status> reports;
    // Zero-based index of the report to answer with quit; -1 matches no report, so the copy runs
    // on.
    int quitOnReport = -1;

    qvFileCopier::StatusCallback callback() {
        // The callback holds a pointer to this Recorder, which must stay in place and alive until
        // the copy returns.
        return [this](const Status& status) {
            reports.push_back(status);
            // The report has already been added, so its index is the size less one.
            const bool quit = static_cast<int>(reports.size()) - 1 == quitOnReport;
            return quit ? qvFileCopier::kReplyQuit : qvFileCopier::kReplyContinue;
        };
    }

    // Keeps only the byte counts of data progress; reports of other kinds or stages would disturb
    // the comparisons between steps.
    std::vector<int64_t> dataProgress() const {
        std::vector<int64_t> copied;
        for (const Status& s : reports) {
            if (s.what == qvFileCopier::kWhatData && s.stage == qvFileCopier::kStageProgress) {
                copied.push_back(s.copied);
            }
        }
        return copied;
    }
};

} // namespace

TEST(qvFileCopier, CopiesDataModeTimesAndXattrsWithProgressAfterEveryChunk) {
    dmtest::TempDir dir;
    const std::string from = dir.file("source.mov");
    const std::string to = dir.file("copy.mov");
    // Two full chunks and a remainder need at least three progress reports, which the test relies
    // on further down.
    const std::string data = patterned(2 * qvFileCopier::kChunkSize + 12345);
    writeFile(from, data);
    // An unusual mode, so that a copy left with default permissions would not pass by chance.
    ASSERT_EQ(chmod(from.c_str(), 0751), 0);
    // The first entry is the access time and the second the modification time; the nanoseconds
    // show that no precision is lost.
    const struct timespec times[2] = {{1000000000, 123456789}, {1500000000, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, from.c_str(), times, 0), 0);
    // The file system may not support user attributes, so they are checked only if setting one
    // worked.
    const bool xattrs = setxattr(from.c_str(), "user.dm.test", "value", 5, 0) == 0;

    Recorder recorder;
    ASSERT_EQ(qvFileCopier::copy(from, to, recorder.callback()), 0);

    // Taken before the copy is read back, because reading may move its access time.
    const struct stat st = lstatOf(to);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_atim.tv_nsec, 123456789);
    EXPECT_EQ(readFile(to), data);
    if (xattrs) {
        char value[16] = {};
        EXPECT_EQ(getxattr(to.c_str(), "user.dm.test", value, sizeof value), 5);
        EXPECT_STREQ(value, "value");
    }

    const std::vector<int64_t> progress = recorder.dataProgress();
    ASSERT_GE(progress.size(), 3u);
    // Counts must rise strictly and by at most one chunk, so neither a repeated report nor a
    // skipped one passes.
    for (size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GT(progress[i], progress[i - 1]);
        EXPECT_LE(progress[i] - progress[i - 1], static_cast<int64_t>(qvFileCopier::kChunkSize));
    }
    EXPECT_EQ(progress.back(), static_cast<int64_t>(data.size()));
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"copy.mov", "source.mov"}));
}

// Between two file systems the kernel may refuse to copy: the data then goes through a buffer.
TEST(qvFileCopier, CopiesAcrossFileSystems) {
    std::string shm = "/dev/shm/dmtest-XXXXXX";
    // mkdtemp replaces the X characters inside the string itself, so shm holds the real folder
    // name afterwards.
    if (mkdtemp(shm.data()) == nullptr) {
        GTEST_SKIP() << "no /dev/shm";
    }
    dmtest::TempDir dir;
    const std::string data = patterned(qvFileCopier::kChunkSize + 777);
    writeFile(shm + "/src", data);
    Recorder recorder;
    const int error = qvFileCopier::copy(shm + "/src", dir.file("dst"), recorder.callback());
    // Removed before the assertion, which would leave the test early and keep the folder in shared
    // memory.
    std::filesystem::remove_all(shm);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(readFile(dir.file("dst")), data);
    EXPECT_EQ(recorder.dataProgress().back(), static_cast<int64_t>(data.size()));
}

TEST(qvFileCopier, EmptyFileGetsOneFinalReport) {
    dmtest::TempDir dir;
    writeFile(dir.file("empty"), "");
    Recorder recorder;
    ASSERT_EQ(qvFileCopier::copy(dir.file("empty"), dir.file("out"), recorder.callback()), 0);
    EXPECT_EQ(readFile(dir.file("out")), "");
    // Without any data there is still one progress report, with a count of zero.
    EXPECT_EQ(recorder.dataProgress(), std::vector<int64_t>{0});
}

TEST(qvFileCopier, ReplacesAnExistingDestinationAndALinkAtItsPlaceWithoutFollowingIt) {
    dmtest::TempDir dir;
    writeFile(dir.file("src"), "new");
    // Longer than the new content, so old bytes left at the end would show.
    writeFile(dir.file("dst"), "a much longer old content");
    ASSERT_EQ(qvFileCopier::copy(dir.file("src"), dir.file("dst"), nullptr), 0);
    EXPECT_EQ(readFile(dir.file("dst")), "new");

    writeFile(dir.file("victim"), "untouched");
    ASSERT_EQ(symlink(dir.file("victim").c_str(), dir.file("link").c_str()), 0);
    // The link itself gives way to a regular file; writing through it would have overwritten
    // victim.
    ASSERT_EQ(qvFileCopier::copy(dir.file("src"), dir.file("link"), nullptr), 0);
    EXPECT_TRUE(S_ISREG(lstatOf(dir.file("link")).st_mode));
    EXPECT_EQ(readFile(dir.file("link")), "new");
    EXPECT_EQ(readFile(dir.file("victim")), "untouched");
}

TEST(qvFileCopier, RecreatesASymbolicLinkInsteadOfFollowingIt) {
    dmtest::TempDir dir;
    // The target does not exist, so the copy can only work by reading the link text, which must
    // come out unchanged and relative. No status is reported for a link.
    ASSERT_EQ(symlink("nowhere/target.mov", dir.file("link").c_str()), 0);
    Recorder recorder;
    ASSERT_EQ(qvFileCopier::copy(dir.file("link"), dir.file("copy"), recorder.callback()), 0);
    EXPECT_TRUE(S_ISLNK(lstatOf(dir.file("copy")).st_mode));
    EXPECT_EQ(std::filesystem::read_symlink(dir.file("copy")).string(), "nowhere/target.mov");
    EXPECT_TRUE(recorder.reports.empty());
}

TEST(qvFileCopier, RefusesADestinationThatIsTheSourceItself) {
    dmtest::TempDir dir;
    writeFile(dir.file("media"), "precious");
    ASSERT_EQ(link(dir.file("media").c_str(), dir.file("hardlink").c_str()), 0);
    ASSERT_EQ(symlink("media", dir.file("symlink").c_str()), 0);

    // Sameness cannot be judged by comparing names: a hard link and a path with an extra /./ reach
    // the same file and must be refused too. Replacing the destination in these cases would put
    // the only source at risk.
    EXPECT_EQ(qvFileCopier::copy(dir.file("media"), dir.file("media"), nullptr), EINVAL);
    EXPECT_EQ(qvFileCopier::copy(dir.file("media"), dir.file("hardlink"), nullptr), EINVAL);
    EXPECT_EQ(qvFileCopier::copy(dir.file("symlink"), dir.file("symlink"), nullptr), EINVAL);
    EXPECT_EQ(qvFileCopier::copy(dir.file("media"), dir.path() + "/./media", nullptr), EINVAL);
    EXPECT_EQ(readFile(dir.file("media")), "precious");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"hardlink", "media", "symlink"}));
}

TEST(qvFileCopier, FailuresReportTheirErrorAndLeaveNothingBehind) {
    dmtest::TempDir dir;
    writeFile(dir.file("src"), "data");
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    ASSERT_TRUE(dmtest::makeSpecialFile(dmtest::SpecialFile::Device, dir.file("device")));

    struct Case {
        std::string from;
        std::string to;
        int error;
    };
    // The first four rows fail on the source or on the missing target folder, the others on what
    // already stands at the destination. EISDIR covers a folder on either side.
    const std::vector<Case> cases = {
        {dir.file("missing"), dir.file("out"), ENOENT},
        {dir.file("src"), dir.file("no/such/folder/out"), ENOENT},
        {dir.file("folder"), dir.file("out"), EISDIR},
        {dir.file("fifo"), dir.file("out"), ENOTSUP},
        {dir.file("src"), dir.file("folder"), EISDIR},
        // The copy would replace them with a regular file.
        {dir.file("src"), dir.file("fifo"), EEXIST},
        {dir.file("src"), dir.file("device"), EEXIST},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qvFileCopier::copy(c.from, c.to, nullptr), c.error) << c.from << " -> " << c.to;
    }
    // No out file appears and the special files are still there, so the refusals came without side
    // effects.
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"device", "fifo", "folder", "src"}));
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo")));
    EXPECT_TRUE(std::filesystem::is_character_file(dir.file("device")));
    EXPECT_TRUE(entries(dir.file("folder")).empty());
}

TEST(qvFileCopier, QuittingStopsTheCopyAndKeepsTheOldDestination) {
    dmtest::TempDir dir;
    // One byte more than a chunk, so work is still left when the first report asks to stop.
    writeFile(dir.file("src"), patterned(qvFileCopier::kChunkSize + 1));
    writeFile(dir.file("dst"), "old");
    Recorder recorder;
    recorder.quitOnReport = 0;
    EXPECT_EQ(qvFileCopier::copy(dir.file("src"), dir.file("dst"), recorder.callback()), ECANCELED);
    // After the quit reply no further report may follow, not even one for the cancellation.
    EXPECT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(readFile(dir.file("dst")), "old");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"dst", "src"}));
}

// A write that fails part way (here the file-size limit) is a data error, and the partial file goes.
TEST(qvFileCopier, AFailingWriteIsReportedAndRemovesThePartialFile) {
    dmtest::TempDir dir;
    writeFile(dir.file("src"), patterned(3 << 20));
    // Runs in the child process of the exit test, so the ignored signal and the lowered limit do
    // not reach the other tests.
    const auto child = [&] {
        // The default action of SIGXFSZ would kill the process; ignored, the write past the limit
        // fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is 1 MiB against a source of 3 MiB, so some data is written before the
        // failure.
        const struct rlimit limit = {1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        Recorder recorder;
        const int error = qvFileCopier::copy(dir.file("src"), dir.file("dst"), recorder.callback());
        const bool reported = !recorder.reports.empty() &&
                              recorder.reports.back().stage == qvFileCopier::kStageError &&
                              recorder.reports.back().error == EFBIG;
        const bool clean = entries(dir.path()) == std::vector<std::string>{"src"};
        // The verdict travels as the exit code, since expectations recorded in the child would not
        // reach the parent. _Exit also skips destructors, leaving the folder object to the parent.
        std::_Exit(error == EFBIG && reported && clean ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

// A source cut, grown or touched while it is read (here after the first chunk) is not kept as a copy:
// the old destination stays and the partial copy, named with the copying process's id, goes.
TEST(qvFileCopier, ASourceThatChangesDuringTheCopyFailsTheCopy) {
    const int64_t size = qvFileCopier::kChunkSize + 4096;
    const struct {
        const char* name;
        // The change is made at the first progress report with at least this many bytes: 1 means
        // the first data, the full size means after the last chunk. The latter can only be noticed
        // by a check once reading has finished.
        int64_t changeAt;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"cut", 1, [](const std::string& src) { ASSERT_EQ(truncate(src.c_str(), 1 << 20), 0); }},
        {"grown", 1, [](const std::string& src) { std::ofstream(src, std::ios::app) << "more"; }},
        {"cut after the last chunk", size,
         [](const std::string& src) { ASSERT_EQ(truncate(src.c_str(), qvFileCopier::kChunkSize), 0); }},
        {"touched", 1,
         [](const std::string& src) {
             // UTIME_OMIT leaves the access time alone. Only the modification time moves while the
             // size stays, so comparing sizes would not be enough.
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 0}};
             ASSERT_EQ(utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
         }},
    };
    const std::string ownPrefix = ".dmcopy-" + std::to_string(getpid()) + "-";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dmtest::TempDir dir;
        const std::string src = dir.file("src");
        writeFile(src, patterned(size));
        writeFile(dir.file("dst"), "old");
        bool changed = false;
        std::string partial;
        const int error = qvFileCopier::copy(src, dir.file("dst"), [&](const Status& status) {
            if (!changed && status.stage == qvFileCopier::kStageProgress && status.copied >= c.changeAt) {
                // Set before the change, so that later reports do not repeat it.
                changed = true;
                // Listing the folder in the middle of the copy catches the temporary name. Without
                // that, its absence at the end would not prove that it was ever there and removed.
                for (const std::string& name : entries(dir.path()))
                    if (name.rfind(ownPrefix, 0) == 0)
                        partial = name;
                c.change(src);
            }
            return qvFileCopier::kReplyContinue;
        });
        EXPECT_TRUE(changed);
        EXPECT_EQ(error, qvFileCopier::kSourceChanged);
        EXPECT_FALSE(partial.empty());
        EXPECT_EQ(readFile(dir.file("dst")), "old");
        EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"dst", "src"}));
    }
}
