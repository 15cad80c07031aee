/*
 * Exercises the file system helpers on real files: creating, listing, searching, copying, moving,
 * storing, probing and opening, along with the exact error texts. Each test works in the temporary
 * folder of its own fixture, and several finish by listing that folder to show that no helper file
 * stayed behind. One test forks a child that is killed in the middle of a probe, to check the
 * removal of leftovers. The last fixture swaps the desktop launcher for a recorder, so opening a
 * file starts no program.
 */
#include "FileSystem/qvFileSystem.h"

#include "FileSystem/qvLeftoverFiles.h"

#include "Platform/qvDesktopOpener.h"
#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/WatchedFifo.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using dmtest::readFile;
using dmtest::writeFile;

// Returns bare names, hidden ones included, so a forgotten temporary file shows up in a
// comparison. They are sorted because directory iteration has no fixed order.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Copies the texts into plain strings in a fixed order, so results that come in folder order can
// be compared with a literal list.
std::vector<std::string> sorted(const std::vector<qvUtf8String>& texts) {
    std::vector<std::string> result(texts.begin(), texts.end());
    std::sort(result.begin(), result.end());
    return result;
}

// A new fixture is built for each test, so files made in dir by one test are not seen by the next.
class qvFileSystemTest : public testing::Test {
protected:
    dmtest::ScopedHome home;
    dmtest::TempDir dir;
};

TEST_F(qvFileSystemTest, SanitizerMakesNamesValidOnWindows) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // Forbidden characters go before the check for device names: "C:ON" first becomes "CON" and
    // then gets its underscore. "COM10" stays as it is, while "LPT9" is reserved. The NUL case
    // passes its length of 3, since a plain literal would end at the NUL.
    const Case cases[] = {
        {"a<b>c:d", "abcd"},
        {"CON", "_CON"},
        {"con", "con"},
        {"C:ON", "_CON"},
        {"CON.", "CON"},
        {"CON.txt", "CON.txt"},
        {"COM10", "COM10"},
        {"LPT9", "_LPT9"},
        {"", "noName"},
        {"???", "noName"},
        {"...", ""},
        {" . ", ""},
        {"name. . ", "name"},
        {"a\tb\nc", "abc"},
        {std::string("a\0b", 3), "ab"},
        {"x|y*z\"w", "xyzw"},
        {"caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qvFileSystem::sanitizeFileOrFolderNameForWindows(c.name).Str(), c.expected);
    }
}

TEST_F(qvFileSystemTest, SanitizerLeavesNoSeparatorOrParentComponentWhateverTheBytes) {
    // Broken UTF-8 stands next to separators and dots here: 0xFF and 0x80 cannot start a
    // character, and 0xC3 opens a two-byte one that is cut off. A sanitizer that gives up at such
    // a byte could let the rest through. The last case needs its length because of the NUL inside.
    const std::string cases[] = {
        "\xFF/../x",
        "..\xFF\\..",
        "\x80..",
        "a/\xC3",
        std::string(10002, '.'),
        "..\\..\\etc",
        std::string("..\0/..", 6),
    };
    for (const std::string& name : cases) {
        const std::string result = qvFileSystem::sanitizeFileOrFolderNameForWindows(name).Str();
        SCOPED_TRACE(result);
        EXPECT_EQ(result.find('/'), std::string::npos);
        EXPECT_EQ(result.find('\\'), std::string::npos);
        // Only a whole name of one or two dots has a meaning as a path component; dots within a
        // longer name are allowed.
        EXPECT_NE(result, "..");
        EXPECT_NE(result, ".");
    }
}

TEST_F(qvFileSystemTest, CreatesFolders) {
    ASSERT_FALSE(qvFileSystem::createDirectory(dir.file("a")).isError);
    EXPECT_TRUE(fs::is_directory(dir.file("a")));
    // Existing folders and files both pass.
    EXPECT_FALSE(qvFileSystem::createDirectory(dir.file("a")).isError);
    writeFile(dir.file("file"), "x");
    EXPECT_FALSE(qvFileSystem::createDirectory(dir.file("file")).isError);
    EXPECT_TRUE(fs::is_regular_file(dir.file("file")));

    // Backslashes count as separators and the trailing one is ignored. "a" exists already, so a
    // single level is left to create.
    ASSERT_FALSE(qvFileSystem::createDirectory(dir.path() + "\\a\\b\\").isError);
    EXPECT_TRUE(fs::is_directory(dir.file("a/b")));
    // Only the owner bits are compared, because the umask may take rights from the group and
    // others.
    EXPECT_EQ((fs::status(dir.file("a/b")).permissions() & fs::perms::owner_all), fs::perms::owner_all);

    const QvResult empty = qvFileSystem::createDirectory("");
    EXPECT_TRUE(empty.isError);
    // Error 2 is ENOENT, the system's code for a path that does not exist.
    EXPECT_EQ(empty.messageText(), "Impossible to create Directory at :  (error 2)");
}

TEST_F(qvFileSystemTest, CreatingUnderAReadOnlyFolderNamesThePrivilegeError) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root ignores folder permissions";
    }
    fs::create_directory(dir.file("locked"));
    fs::permissions(dir.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    const QvResult result = qvFileSystem::createDirectory(dir.file("locked/x"));
    // Full rights come back right after the call, so the temporary tree does not keep a folder
    // that refuses changes.
    fs::permissions(dir.file("locked"), fs::perms::owner_all);
    EXPECT_EQ(result.messageText(),
              "Impossible to create Directory at : " + dir.file("locked/x") + " - Privilege Access Error");
}

TEST_F(qvFileSystemTest, CreatesEveryLevel) {
    ASSERT_FALSE(qvFileSystem::createDirectoryRecursively(dir.file("x/y/z/")).isError);
    EXPECT_TRUE(fs::is_directory(dir.file("x/y/z")));
    ASSERT_FALSE(qvFileSystem::createDirectoryRecursively(dir.path() + "\\p\\q").isError);
    EXPECT_TRUE(fs::is_directory(dir.file("p/q")));

    // An existing file passes as a level, as in CreatesFolders, so "x/f" itself raises no error.
    // The next level, "x/f/g", fails with error 20 (ENOTDIR), and the message names that level
    // rather than the full path that was asked for.
    writeFile(dir.file("x/f"), "x");
    const QvResult blocked = qvFileSystem::createDirectoryRecursively(dir.file("x/f/g/h"));
    EXPECT_EQ(blocked.messageText(),
              "Impossible to create Directory at : " + dir.file("x/f/g") + " (error 20)");
    EXPECT_FALSE(fs::exists(dir.file("x/f/g")));
}

TEST_F(qvFileSystemTest, ListsFolders) {
    writeFile(dir.file("a.txt"), "x");
    writeFile(dir.file(".hidden"), "x");
    fs::create_directory(dir.file("sub"));

    // The old entry shows that the list is replaced and not added to.
    std::vector<qvUtf8String> out = {"stale"};
    EXPECT_TRUE(qvFileSystem::readDirectory(dir.path(), out, true));
    EXPECT_EQ(sorted(out), (std::vector<std::string>{".hidden", "a.txt", "sub"}));

    // With false the entries come back as full paths, and the trailing slash must not lead to a
    // doubled one in them.
    EXPECT_TRUE(qvFileSystem::readDirectory(dir.path() + "/", out, false));
    EXPECT_EQ(sorted(out),
              (std::vector<std::string>{dir.file(".hidden"), dir.file("a.txt"), dir.file("sub")}));

    // A failed listing must also clear the list, so a caller cannot take old entries for new ones.
    out = {"stale"};
    EXPECT_FALSE(qvFileSystem::readDirectory(dir.file("missing"), out, true));
    EXPECT_TRUE(out.empty());

    // An empty folder text must not list the root folder.
    out = {"stale"};
    EXPECT_FALSE(qvFileSystem::readDirectory("", out, false));
    EXPECT_TRUE(out.empty());
}

TEST_F(qvFileSystemTest, SearchesNamesDownTheTreeWithoutEnteringLinks) {
    fs::create_directories(dir.file("a/b"));
    writeFile(dir.file("target.txt"), "x");
    writeFile(dir.file("a/b/target.txt"), "x");
    writeFile(dir.file("a/other"), "x");
    // The link leads back to the top folder. A search that followed it would find "target.txt"
    // again under "a/loop", and again on each further round.
    fs::create_directory_symlink(dir.path(), dir.file("a/loop"));

    // results[i] collects the matches for names[i]. "b" is a folder, so the search matches folders
    // as well as files.
    std::vector<qvUtf8String> names = {"target.txt", "other", "b"};
    std::vector<std::vector<qvUtf8String>> results(names.size());
    qvFileSystem::searchPathFromFinalenameInDirectoryRecursively(dir.path(), names, results, 0);
    EXPECT_EQ(sorted(results[0]),
              (std::vector<std::string>{dir.file("a/b/target.txt"), dir.file("target.txt")}));
    EXPECT_EQ(sorted(results[1]), (std::vector<std::string>{dir.file("a/other")}));
    EXPECT_EQ(sorted(results[2]), (std::vector<std::string>{dir.file("a/b")}));

    // One slot for three names: the caller must size the results to the names beforehand, as the
    // search does not grow them.
    std::vector<std::vector<qvUtf8String>> tooFew(1);
    EXPECT_THROW(qvFileSystem::searchPathFromFinalenameInDirectoryRecursively(dir.path(), names, tooFew, 0),
                 std::out_of_range);
}

TEST_F(qvFileSystemTest, SearchStopsBelowTheDepthLimit) {
    std::string path = dir.path();
    // Builds 25 nested folders with one "hit" in each, five more than the search will reach:
    // depths 1 to 20 give 20 matches, and those at 21 to 25 stay unfound.
    for (int level = 0; level < 25; ++level) {
        path += "/d";
        fs::create_directory(path);
        writeFile(path + "/hit", "x");
    }
    std::vector<std::vector<qvUtf8String>> results(1);
    qvFileSystem::searchPathFromFinalenameInDirectoryRecursively(dir.path(), {"hit"}, results, 0);
    // Folders at depths 0 to 20 are listed; the top folder holds no "hit".
    EXPECT_EQ(results[0].size(), 20u);
}

TEST_F(qvFileSystemTest, CopiesFiles) {
    // The NUL in the middle shows that the copy goes by length and does not stop as text would.
    writeFile(dir.file("src"), std::string("a\0b", 3));
    ASSERT_FALSE(qvFileSystem::copyFile(dir.file("src"), dir.file("dst")).isError);
    EXPECT_EQ(readFile(dir.file("dst")), std::string("a\0b", 3));

    writeFile(dir.file("empty"), "");
    // The target starts out longer than the source, so old bytes would remain if it were not cut
    // to the new size.
    writeFile(dir.file("longer"), "a much longer old content");
    ASSERT_FALSE(qvFileSystem::copyFile(dir.file("empty"), dir.file("longer")).isError);
    EXPECT_EQ(readFile(dir.file("longer")), "");

    // A copy onto itself keeps the content.
    ASSERT_FALSE(qvFileSystem::copyFile(dir.file("src"), dir.file("src")).isError);
    EXPECT_EQ(readFile(dir.file("src")), std::string("a\0b", 3));

    // The full listing shows that copying left no temporary file next to the targets.
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"dst", "empty", "longer", "src"}));
}

TEST_F(qvFileSystemTest, CopyFailuresLeaveNothingBehind) {
    writeFile(dir.file("src"), "data");
    fs::create_directory(dir.file("folder"));

    // The message tells which stage failed. A missing source fails when it is opened, whereas a
    // folder can be opened on Linux but not read, so the last case fails one step later.
    EXPECT_EQ(qvFileSystem::copyFile(dir.file("missing"), dir.file("dst")).messageText(),
              "Impossible to open input stream");
    EXPECT_EQ(qvFileSystem::copyFile(dir.file("src"), dir.file("none/dst")).messageText(),
              "Impossible to open output stream");
    EXPECT_EQ(qvFileSystem::copyFile(dir.file("src"), dir.file("folder")).messageText(),
              "Impossible to open output stream");
    EXPECT_EQ(qvFileSystem::copyFile(dir.file("folder"), dir.file("dst")).messageText(),
              "Impossible to read input stream " + dir.file("folder"));

    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"folder", "src"}));
    // A folder given as the target is refused; the source is not copied into it under its own
    // name.
    EXPECT_TRUE(fs::is_empty(dir.file("folder")));
}

TEST_F(qvFileSystemTest, StoresAndLoadsFiles) {
    ASSERT_FALSE(qvFileSystem::storeFile(dir.file("f"), "first").isError);
    // Shorter than the first content, so writing over it in place would leave "2irst".
    ASSERT_FALSE(qvFileSystem::storeFile(dir.file("f"), "2").isError);
    bool ok = false;
    EXPECT_EQ(qvFileSystem::loadFile(dir.file("f"), &ok), "2");
    EXPECT_TRUE(ok);
    // ok is still true from the load before, so this shows that a failure sets it to false and
    // does not just leave it alone.
    EXPECT_EQ(qvFileSystem::loadFile(dir.file("missing"), &ok), "");
    EXPECT_FALSE(ok);
    // The flag is optional; without it, a missing file looks the same as an empty one.
    EXPECT_EQ(qvFileSystem::loadFile(dir.file("missing")), "");

    EXPECT_EQ(qvFileSystem::storeFile(dir.file("none/f"), "x").messageText(),
              "Can't open output file stream");
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"f"}));
}

TEST_F(qvFileSystemTest, MovesFilesAndFolders) {
    writeFile(dir.file("a"), "x");
    ASSERT_FALSE(qvFileSystem::moveFile(dir.file("a"), dir.file("b")).isError);
    EXPECT_EQ(readFile(dir.file("b")), "x");
    // "a" went away with the first move, so this one has no source.
    EXPECT_EQ(qvFileSystem::moveFile(dir.file("a"), dir.file("c")).messageText(),
              "Impossible to move file from " + dir.file("a") + " to " + dir.file("c"));

    fs::create_directory(dir.file("f1"));
    fs::create_directory(dir.file("f2"));
    // A POSIX rename would replace an empty folder, so the refusal needs a check of its own before
    // the move.
    EXPECT_EQ(qvFileSystem::moveFolder(dir.file("f1"), dir.file("f2")).messageText(),
              "Impossible to move folder because destination already exist : " + dir.file("f2"));
    EXPECT_EQ(qvFileSystem::moveFolder(dir.file("nope"), dir.file("f3")).messageText(),
              "Impossible to move folder because inFolder does not exist : " + dir.file("nope"));
    ASSERT_FALSE(qvFileSystem::moveFolder(dir.file("f1"), dir.file("f3")).isError);
    EXPECT_TRUE(fs::is_directory(dir.file("f3")));
}

TEST_F(qvFileSystemTest, MovesWithoutReplacingOnlyToAFreeName) {
    writeFile(dir.file("a"), "a");
    writeFile(dir.file("b"), "b");
    // A plain rename would replace "b" without a word. Here the move is refused, and both files
    // must keep their content.
    EXPECT_EQ(qvFileSystem::moveFileWithoutReplacing(dir.file("a"), dir.file("b")).messageText(),
              "Impossible to move file from " + dir.file("a") + " to " + dir.file("b") + " : File exists");
    EXPECT_EQ(readFile(dir.file("a")), "a");
    EXPECT_EQ(readFile(dir.file("b")), "b");
    ASSERT_FALSE(qvFileSystem::moveFileWithoutReplacing(dir.file("a"), dir.file("c")).isError);
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(readFile(dir.file("c")), "a");
}

TEST_F(qvFileSystemTest, RelativePathsCountFromTheCurrentFolder) {
    // The current folder belongs to the whole process, so it is put back for the code and tests
    // that run afterwards.
    const fs::path current = fs::current_path();
    fs::current_path(dir.path());
    EXPECT_EQ(qvFileSystem::getAbsolutePath("clip.braw"), dir.file("clip.braw"));
    // The current folder is only put in front; ".." stays in the result and is not resolved.
    EXPECT_EQ(qvFileSystem::getAbsolutePath("../x/clip.braw"), dir.file("../x/clip.braw"));
    fs::current_path(current);
    EXPECT_EQ(qvFileSystem::getAbsolutePath("/a/clip.braw"), "/a/clip.braw");
    EXPECT_EQ(qvFileSystem::getAbsolutePath(""), "");
}

TEST_F(qvFileSystemTest, AnswersTestsAndSizes) {
    writeFile(dir.file("empty"), "");
    writeFile(dir.file("five"), "12345");
    fs::create_directory(dir.file("sub"));
    // The link itself exists but its target does not. The existence test below follows the link
    // and so answers false.
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));

    EXPECT_EQ(qvFileSystem::getFileSize(dir.file("missing")), -1);
    EXPECT_EQ(qvFileSystem::getFileSize(dir.file("empty")), 0);
    EXPECT_EQ(qvFileSystem::getFileSize(dir.file("five")), 5);
    EXPECT_FALSE(qvFileSystem::isExistingNonRegularFile(dir.file("five")));
    EXPECT_FALSE(qvFileSystem::isExistingNonRegularFile(dir.file("missing")));
    EXPECT_TRUE(qvFileSystem::isExistingNonRegularFile(dir.file("sub")));
    EXPECT_TRUE(qvFileSystem::isFolderPath(dir.file("sub")));
    EXPECT_FALSE(qvFileSystem::isFolderPath(dir.file("five")));
    EXPECT_FALSE(qvFileSystem::doesFilepathExist(dir.file("dangling")));
    EXPECT_TRUE(qvFileSystem::isFileReadable(dir.file("five")));
    EXPECT_TRUE(qvFileSystem::isFolderEmpty(dir.file("sub")));
    // For a file, empty means a size of zero. A missing path throws instead of giving an answer,
    // so callers must check for it first.
    EXPECT_TRUE(qvFileSystem::isFolderEmpty(dir.file("empty")));
    EXPECT_FALSE(qvFileSystem::isFolderEmpty(dir.file("five")));
    EXPECT_THROW(qvFileSystem::isFolderEmpty(dir.file("missing")), fs::filesystem_error);

    // The flag asks for lower case, so "MoV" becomes "mov"; without it the spelling is kept.
    EXPECT_EQ(qvFileSystem::getFilepathExtension("/a/B.MoV", true), "mov");
    EXPECT_EQ(qvFileSystem::getFilepathExtension("/a/B.MoV", false), "MoV");
    EXPECT_EQ(qvFileSystem::getFilenameFromPath("/a/b.txt", false), "b");
    EXPECT_EQ(qvFileSystem::getParentFolder("/a/b.txt"), "/a");
}

TEST_F(qvFileSystemTest, WritableProbeLeavesNothingBehind) {
    EXPECT_TRUE(qvFileSystem::isFolderWritable(dir.path()));
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_FALSE(qvFileSystem::isFolderWritable(dir.file("missing")));
    // Probing a missing folder must not create it.
    EXPECT_FALSE(fs::exists(dir.file("missing")));
    EXPECT_FALSE(qvFileSystem::isFolderWritable(""));
    // A file with the old fixed probe name is neither used nor removed.
    writeFile(dir.file("DunmarrowTempFile_CheckWritableFolder.txt"), "keep");
    EXPECT_TRUE(qvFileSystem::isFolderWritable(dir.path()));
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"DunmarrowTempFile_CheckWritableFolder.txt"}));
}

// A process killed while it probes (here by the file size limit, at the probe's one write) leaves its probe,
// which the leftover removal of a later run recognises and takes out.
TEST_F(qvFileSystemTest, AProbeOfAKilledProcessIsALeftoverOfItsRun) {
    // The limit is set in a child because it holds for the whole process and ends in a deadly
    // signal, which would take the test run with it.
    const pid_t child = fork();
    if (child == 0) {
        const struct rlimit noBytes = {0, 0};
        setrlimit(RLIMIT_FSIZE, &noBytes);
        qvFileSystem::isFolderWritable(dir.path());
        // Reached only if the limit did not kill the child. It ends the child there, before it can
        // run on through the remaining tests or delete the folder that the parent still uses.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // With a limit of zero bytes the first write raises SIGXFSZ, whose default action ends the
    // process before the probe can be removed.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    ASSERT_EQ(entriesOf(dir.path()).size(), 1u);
    // The probe is recognised by its name prefix; the return value counts the removed files.
    EXPECT_EQ(qvLeftoverFiles::removeInFolder(dir.path(), qvLeftoverFiles::kWritePrefix), 1u);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(qvFileSystemTest, StreamsReplaceTheCallersStream) {
    std::ofstream out;
    qvFileSystem::getStream(out, dir.file("s"), std::ios::binary);
    ASSERT_TRUE(out.is_open());
    out << "one";
    // The stream is still open on "s" here. It must be closed before the new attempt, which writes
    // out "one", so the file can be read below although out was never closed by hand.
    qvFileSystem::getStream(out, dir.file("none/s"), std::ios::binary);
    EXPECT_FALSE(out.is_open());
    EXPECT_TRUE(out.fail());
    EXPECT_EQ(readFile(dir.file("s")), "one");

    // The stream comes in failed from the last call and must be usable again. Append mode keeps
    // "one" and adds "two".
    qvFileSystem::getStream(out, dir.file("s"), std::ios::app);
    out << "two";
    out.close();

    std::ifstream in;
    // Mode 0 names no direction, yet the input stream must still open for reading.
    qvFileSystem::getStream(in, dir.file("s"), 0);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "onetwo");

    // The caller owns the returned handle and has to close it.
    FILE* file = qvFileSystem::openFile(dir.file("s"), "rb");
    ASSERT_NE(file, nullptr);
    fclose(file);
    EXPECT_EQ(qvFileSystem::openFile(dir.file("none"), "rb"), nullptr);
}

// A FIFO would hold the reader until some writer comes; it and a folder are refused at once.
TEST_F(qvFileSystemTest, ReadersOpenRegularFilesOnly) {
    fs::create_directory(dir.file("folder"));
    dmtest::WatchedFifo fifo(dir.file("fifo"));
    for (const std::string& path : {fifo.path(), dir.file("folder")}) {
        std::ifstream in;
        qvFileSystem::getStream(in, path, std::ios::binary);
        EXPECT_FALSE(in.is_open()) << path;
        EXPECT_TRUE(in.fail()) << path;
        // Starts as true so that only a write by loadFile can make the check below pass.
        bool ok = true;
        EXPECT_EQ(qvFileSystem::loadFile(path, &ok), "") << path;
        EXPECT_FALSE(ok) << path;
    }
    EXPECT_FALSE(fifo.released()) << "a reader blocked on the FIFO";
}

// Records each launch as its argument list instead of running it, and reports success to the code
// under test.
class qvFileSystemOpenTest : public qvFileSystemTest {
protected:
    void SetUp() override {
        // The launcher captures this fixture, so it must be taken out again before the fixture
        // goes; TearDown does that with the one returned here.
        previous = qvDesktopOpener::setLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }
    void TearDown() override { qvDesktopOpener::setLauncher(previous); }

    qvDesktopOpener::Launcher previous;
    std::vector<std::vector<std::string>> launched;
};

TEST_F(qvFileSystemOpenTest, OpensOrRevealsOnlyWhatIsThere) {
    writeFile(dir.file("log.zip"), "x");

    // Four calls give three launches: the first opens the parent folder, the second the file, and
    // the third a path that is not there yet in an existing folder. The fourth, inside a missing
    // folder, launches nothing.
    qvFileSystem::openFileOrFolder(dir.file("log.zip"), false, true, true);
    qvFileSystem::openFileOrFolder(dir.file("log.zip"), true, true, false);
    qvFileSystem::openFileOrFolder(dir.file("new.zip"), false, false, false);
    qvFileSystem::openFileOrFolder(dir.file("none/x.zip"), true, false, false);

    const std::vector<std::vector<std::string>> expected = {
        {"xdg-open", dir.path()},
        {"xdg-open", dir.file("log.zip")},
        {"xdg-open", dir.file("new.zip")},
    };
    EXPECT_EQ(launched, expected);
}

} // namespace
