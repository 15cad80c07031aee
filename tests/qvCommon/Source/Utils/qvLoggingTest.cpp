/*
 * Exercises QvLogging against real files. A fixture test has its own home folder, activates file
 * logging at some level, writes lines and reads the file back. A record is one line of fields
 * separated by '|', placed after a header that is enclosed by two dashed lines and skipped by
 * bodyOf. The tests cover level filtering, the line format, moving the previous session aside,
 * locking between threads, folder lookup and the QV_LOG macro, which works on the shared g_logger.
 */
#include "Utils/qvLogging.h"

#include "qvConfig/QvConfig.h"
#include "support/TempDir.h"

#include "support/FileContent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using dmtest::readFile;

// Must equal the header's dashed line exactly, since bodyOf finds the header by comparing whole
// lines.
const std::string kDashes(68, '-');
const QvVersion kVersion{2, 3, 3, 0};

std::vector<std::string> fileLines(const std::string& path) {
    return dmtest::linesOf(readFile(path));
}

// The lines written after the header's closing dashes.
std::vector<std::string> bodyOf(const std::string& path) {
    // Without a dashed line the whole file counts as body, which suits files that never got a
    // header. With an opening line but no closing one the result is empty.
    const std::vector<std::string> lines = fileLines(path);
    const auto first = std::find(lines.begin(), lines.end(), kDashes);
    if (first == lines.end()) {
        return lines;
    }
    const auto second = std::find(first + 1, lines.end(), kDashes);
    return std::vector<std::string>(second == lines.end() ? second : second + 1, lines.end());
}

// The n-th "|"-separated field of a line.
std::string fieldOf(const std::string& line, size_t n) {
    // For "12|INFO|7" and n = 1 the loop moves begin to 3, and the next bar at 7 gives the 4
    // characters "INFO". The field must exist: a failed find returns npos, and adding 1 wraps
    // begin back to 0.
    size_t begin = 0;
    for (size_t i = 0; i < n; ++i) {
        begin = line.find('|', begin) + 1;
    }
    return line.substr(begin, line.find('|', begin) - begin);
}

class QvLoggingTest : public testing::Test {
protected:
    // Product names have to be in g_config before a logger resolves its folders, as the paths
    // below contain them.
    void SetUp() override { g_config.setBuildValues(); }

    std::string productFolder() const {
        return home.path() + "/Library/Application Support/Tessivane/Dunmarrow";
    }
    std::string logPath(const std::string& name) const { return productFolder() + "/Logs/" + name; }

    // With force set, an existing file is moved aside and a new one is begun; without it, lines
    // are appended to the existing file. The nullptr stands for no zip content provider.
    static void activate(QvLogging& logger, QV_LOG_LVL level, bool force,
                         const char* name = "Dunmarrow_Desktop.log") {
        logger.activateFileLogging(level, name, QV_APP_ENUM(QV_APP_DESKTOP), kVersion, nullptr, force);
    }

    // Leaves the product folder impossible to create.
    void blockProductFolder() const { std::ofstream(home.path() + "/Library") << "not a folder"; }

    // Lives from before SetUp until after the test body, so loggers local to a test are destroyed
    // before their home folder goes away.
    dmtest::ScopedHome home;
};

} // namespace

TEST_F(QvLoggingTest, NothingPassesOrIsWrittenBeforeActivation) {
    QvLogging logger;
    EXPECT_FALSE(logger.isLoggingActivated(QV_LOG_ERR));
    EXPECT_FALSE(logger.getZipContentProvider());
    logger.log("lost", QV_LOG_ERR, __FILE__, "test");
    // Not even the top folder may appear: a logger that is off must not touch the disk.
    EXPECT_FALSE(fs::exists(home.path() + "/Library"));
}

TEST_F(QvLoggingTest, LinesBelowTheLevelAreDropped) {
    QvLogging logger;
    activate(logger, QV_LOG_INFO, true);
    EXPECT_FALSE(logger.isLoggingActivated(QV_LOG_DEBUG));
    EXPECT_TRUE(logger.isLoggingActivated(QV_LOG_INFO));
    // The 7 lies above the named levels. It passes the filter and, having no label, is written as
    // its number.
    for (QV_LOG_LVL level : {QV_LOG_TRACE, QV_LOG_DEBUG, QV_LOG_INFO, QV_LOG_WARN, QV_LOG_ERR, 7}) {
        logger.log("line", level, "/src/file.cpp", "fn");
    }
    std::vector<std::string> levels;
    for (const std::string& line : bodyOf(logPath("Dunmarrow_Desktop.log"))) {
        levels.push_back(fieldOf(line, 1));
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"INFO", "WARN", "ERR", "7"}));
}

TEST_F(QvLoggingTest, LineHoldsElapsedLevelThreadFileFunctionAndMessage) {
    QvLogging logger;
    activate(logger, QV_LOG_TRACE, true);
    // The pause gives the elapsed field a lower bound: 20 ms must show as at least 20'000, which
    // also proves that the unit is microseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The message holds a '|' itself. It is written unescaped, which stays readable because the
    // message is the last field.
    logger.log("a|b", QV_LOG_WARN, "/work/Source/_qvDunmarrow_Desktop/qvDunmarrow_Main.cpp", "main");

    const std::vector<std::string> body = bodyOf(logPath("Dunmarrow_Desktop.log"));
    ASSERT_EQ(body.size(), 1u);
    const std::string& line = body[0];
    const size_t bar = line.find('|');
    const long long elapsedMicros = std::stoll(line.substr(0, bar));
    EXPECT_GE(elapsedMicros, 20'000);
    // The upper bound of one minute tells time since activation apart from a clock value counted
    // from some distant start.
    EXPECT_LT(elapsedMicros, 60'000'000);
    // The file name without its extension, qvDunmarrow_Main, has 16 characters and loses the last
    // one.
    EXPECT_EQ(line.substr(bar),
              "|WARN|" + QvLogging::formatThreadId(gettid()).Str() + "|qvDunmarrow_Mai| main|a|b");
}

TEST(QvLogging, FileFieldIsTheNameCutOrPaddedTo15Characters) {
    // The name loses its folder and its last extension, so archive.tar.gz keeps ".tar" and the dot
    // in the folder a.d has no effect. Width is counted in characters, not bytes: the accented
    // name has 5 bytes but 3 characters and gets 12 blanks.
    const std::pair<const char*, const char*> cases[] = {
        {"/src/abcdefghijklmno.cpp", "abcdefghijklmno"},
        {"/src/abcdefghijklmnopqrst.h", "abcdefghijklmno"},
        {"/src/abc.cpp", "abc            "},
        {"noFolderNoExt", "noFolderNoExt  "},
        {"/a.d/archive.tar.gz", "archive.tar    "},
        {"/src/\xC3\xA9t\xC3\xA9.cpp", "\xC3\xA9t\xC3\xA9            "},
        {"", "               "},
    };
    for (const auto& [path, field] : cases) {
        EXPECT_EQ(QvLogging::GetPathFilename(path), field) << path;
    }
}

TEST(QvLogging, ThreadFieldIsPaddedToFiveCharacters) {
    // Five is a minimum width: the seven digits of 1234567 are kept whole, as cutting them could
    // make two threads look alike.
    const std::pair<uint64_t, const char*> cases[] = {
        {1, "1    "}, {1234, "1234 "}, {12345, "12345"}, {1234567, "1234567"}};
    for (const auto& [id, field] : cases) {
        EXPECT_EQ(QvLogging::formatThreadId(id), field) << id;
    }
    EXPECT_EQ(QvLogging::GetCurrentThreadIdStr(), QvLogging::formatThreadId(gettid()));
}

TEST(QvLogging, LastSessionNameReplacesTheLogEnding) {
    EXPECT_EQ(QvLogging::getOldSessionFilepathFromCurrentOne("/L/Dunmarrow_Desktop.log"),
              "/L/Dunmarrow_Desktop_lastSession.log");
    // A name without the .log ending loses nothing and simply gains the suffix.
    EXPECT_EQ(QvLogging::getOldSessionFilepathFromCurrentOne("/L/ab"), "/L/ab_lastSession.log");
}

TEST_F(QvLoggingTest, ForcedActivationMovesThePreviousFileAside) {
    QvLogging logger;
    const std::string current = logPath("Dunmarrow_Desktop.log");
    const std::string previous = logPath("Dunmarrow_Desktop_lastSession.log");
    activate(logger, QV_LOG_INFO, true);
    logger.log("first session", QV_LOG_INFO, __FILE__, "test");
    // The second activation finds the file of the first, renames it to the last-session name and
    // starts a new file that holds just a header.
    activate(logger, QV_LOG_INFO, true);

    const std::vector<std::string> header = fileLines(current);
    ASSERT_GE(header.size(), 4u);
    EXPECT_EQ(header[0], kDashes);
    EXPECT_EQ(header[2], "Host and version : Desktop 2.3.3");
    EXPECT_EQ(header.back(), kDashes);
    EXPECT_TRUE(bodyOf(current).empty());
    const std::vector<std::string> moved = bodyOf(previous);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NE(moved[0].find("|first session"), std::string::npos);
    // The moved file still begins with its own header, so it was moved whole and not copied line
    // by line without it.
    EXPECT_EQ(fileLines(previous).front(), kDashes);

    logger.log("second session", QV_LOG_INFO, __FILE__, "test");
    activate(logger, QV_LOG_INFO, true);
    const std::vector<std::string> replaced = bodyOf(previous);
    // A single line proves that the older last-session file was replaced; had it been appended to,
    // "first session" would still be there too.
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_NE(replaced[0].find("|second session"), std::string::npos);
}

TEST_F(QvLoggingTest, UnforcedActivationAppendsToAnExistingFile) {
    QvLogging logger;
    const std::string current = logPath("Dunmarrow_other.log");
    activate(logger, QV_LOG_INFO, false, "Dunmarrow_other.log");
    // No file existed yet, so even an unforced activation starts one with a header.
    EXPECT_EQ(fileLines(current).front(), kDashes);
    EXPECT_FALSE(fs::exists(logPath("Dunmarrow_other_lastSession.log")));

    // Replacing the content with one plain line makes later changes visible: exactly two lines
    // afterwards mean that no second header was written and nothing was cut.
    std::ofstream(current, std::ios::trunc) << "kept\n";
    activate(logger, QV_LOG_INFO, false, "Dunmarrow_other.log");
    logger.log("appended", QV_LOG_INFO, __FILE__, "test");
    const std::vector<std::string> lines = fileLines(current);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "kept");
    EXPECT_NE(lines[1].find("|appended"), std::string::npos);
    EXPECT_FALSE(fs::exists(logPath("Dunmarrow_other_lastSession.log")));
}

TEST_F(QvLoggingTest, LinesOfConcurrentThreadsNeverInterleave) {
    QvLogging logger;
    activate(logger, QV_LOG_INFO, true);
    constexpr int kThreads = 8;
    constexpr int kLinesPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&logger, t] {
            // A thread repeats its own letter 300 times, so a piece of another thread's line
            // inside a message breaks the pattern below.
            const std::string message(300, static_cast<char>('a' + t));
            for (int i = 0; i < kLinesPerThread; ++i) {
                logger.log(message, QV_LOG_INFO, "/src/worker.cpp", "run");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    // Group 4 captures the first letter and \4{299} demands the same letter 299 more times, which
    // makes 300 in total.
    const std::regex shape(R"((\d+)\|INFO\|(\d+ *)\|worker         \| run\|(([a-h])\4{299}))");
    std::map<char, int> perThread;
    const std::vector<std::string> body = bodyOf(logPath("Dunmarrow_Desktop.log"));
    for (const std::string& line : body) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, shape)) << line;
        ++perThread[match[4].str()[0]];
    }
    // 8 threads times 200 lines give 1600. Together with the count of 200 per letter seen, this
    // also proves that no thread is absent from the map, which by itself would not show a missing
    // letter.
    EXPECT_EQ(body.size(), static_cast<size_t>(kThreads * kLinesPerThread));
    for (const auto& [letter, count] : perThread) {
        EXPECT_EQ(count, kLinesPerThread) << letter;
    }
}

TEST_F(QvLoggingTest, IoLockHoldsLinesBackUntilUnlock) {
    QvLogging logger;
    activate(logger, QV_LOG_INFO, true);
    const std::string current = logPath("Dunmarrow_Desktop.log");
    logger.ioLock();
    std::thread writer([&logger] { logger.log("waited", QV_LOG_INFO, __FILE__, "writer"); });
    // Gives the writer time to reach the lock. On a slow machine it may not have got there yet, in
    // which case the check below still passes but proves less.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(bodyOf(current).empty());
    // The lock must be released before the join, because the writer cannot finish while it is
    // held.
    logger.ioUnlock();
    writer.join();
    EXPECT_EQ(bodyOf(current).size(), 1u);
}

TEST_F(QvLoggingTest, LogFolderIsResolvedOnceThenCached) {
    QvLogging logger;
    qvUtf8String folder;
    ASSERT_FALSE(logger.getLogFolder(folder).isError);
    EXPECT_EQ(folder, productFolder() + "/Logs");
    EXPECT_TRUE(fs::is_directory(folder.Str()));

    // Deleting the folder exposes the cache: the second call returns the same path without
    // creating the folder again. The removal works because nothing has been logged, so the folder
    // is empty.
    fs::remove(folder.Str());
    qvUtf8String again;
    EXPECT_FALSE(logger.getLogFolder(again).isError);
    EXPECT_EQ(again, folder);
    EXPECT_FALSE(fs::exists(folder.Str()));
}

TEST_F(QvLoggingTest, UnresolvableLogFolderKeepsFileLoggingOff) {
    blockProductFolder();
    dmtest::TempDir workingFolder;
    const fs::path previousFolder = fs::current_path();
    // With no log folder, a bare file name would end up in the working folder. An empty temporary
    // folder is made current so that such a stray file would be noticed.
    fs::current_path(workingFolder.path());

    QvLogging logger;
    // The old text shows that a failed lookup clears its output instead of leaving it as it was.
    qvUtf8String folder = "stale";
    EXPECT_TRUE(logger.getLogFolder(folder).isError);
    EXPECT_EQ(folder, "");
    activate(logger, QV_LOG_TRACE, true);
    logger.log("lost", QV_LOG_ERR, __FILE__, "test");
    // The working folder is put back before the checks and before the temporary folder is
    // destroyed, so later tests do not start in a folder that is gone.
    fs::current_path(previousFolder);

    EXPECT_FALSE(logger.isLoggingActivated(QV_LOG_ERR));
    EXPECT_EQ(logger.getLogFilePath(), "");
    EXPECT_TRUE(fs::is_empty(workingFolder.path()));
}

TEST_F(QvLoggingTest, FinalLogFolderIsCreatedInTheProductFolder) {
    QvLogging logger;
    qvUtf8String folder;
    ASSERT_FALSE(logger.getFinalLogFolder(folder).isError);
    EXPECT_EQ(folder, productFolder() + "/Final_Zip_To_Send");
    EXPECT_TRUE(fs::is_directory(folder.Str()));
    // The marker file shows that a second call accepts the existing folder and leaves its content
    // alone.
    std::ofstream(folder.Str() + "/keep.zip") << "zip";

    qvUtf8String again;
    EXPECT_FALSE(logger.getFinalLogFolder(again).isError);
    EXPECT_EQ(again, folder);
    EXPECT_TRUE(fs::exists(folder.Str() + "/keep.zip"));
}

TEST_F(QvLoggingTest, FinalLogFolderFailsWithoutProductFolder) {
    blockProductFolder();
    QvLogging logger;
    qvUtf8String folder = "stale";
    EXPECT_TRUE(logger.getFinalLogFolder(folder).isError);
    EXPECT_EQ(folder, "");
}

TEST_F(QvLoggingTest, ActivationKeepsTheZipContentProvider) {
    QvLogging logger;
    const QvLogZipContent content = {{"Premiere Pro/CEP11", {"/a/CEP11-PPRO.log"}}};
    // The host version is given as text here, whereas the fixture's helper passes a QvVersion;
    // activation takes both.
    logger.activateFileLogging(
        QV_LOG_INFO, "Dunmarrow_Desktop.log", QV_APP_ENUM(QV_APP_DESKTOP), "2.3.3",
        [content] { return content; }, true);
    ASSERT_TRUE(logger.getZipContentProvider());
    EXPECT_EQ(logger.getZipContentProvider()(), content);
}

TEST_F(QvLoggingTest, MacroLogsThroughTheGlobalLoggerOnlyWhenTheLevelPasses) {
    // The macro writes to the global logger, which outlives this test, so it is switched off again
    // below and does not stay bound to this test's home folder.
    activate(g_logger, QV_LOG_INFO, true);
    int built = 0;
    auto count = [&built] { return ++built; };
    // count() has a side effect on purpose. As built stays 0, the macro must test the level before
    // it evaluates the message expression, so costly arguments cost nothing when a line is
    // dropped.
    QV_LOG(QV_LOG_TRACE, "never " << count());
    QV_LOG(QV_LOG_INFO, "value " << 42 << " " << qvUtf8String("\xC3\xA9") << " " << 0.5);
    g_logger.desactivateFileLogging();
    QV_LOG(QV_LOG_ERR, "after " << count());

    EXPECT_EQ(built, 0);
    const std::vector<std::string> body = bodyOf(logPath("Dunmarrow_Desktop.log"));
    ASSERT_EQ(body.size(), 1u);
    // The file field comes from this source file's name, padded from 13 to 15 characters, and
    // TestBody is the method that the test macro generates.
    EXPECT_NE(body[0].find("|qvLoggingTest  | TestBody|value 42 \xC3\xA9 0.5"), std::string::npos) << body[0];
}
