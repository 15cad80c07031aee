/*
 * Tests the zip helpers on an open zip stream first, then the whole log export as the logger runs
 * it on a product folder in a temporary home. The helpers return true when something failed, so a
 * successful addition is checked with EXPECT_FALSE. For the export, file logging is switched on
 * first, together with an optional provider of further files. An export that fails returns an
 * empty path. Archives are read back entry by entry to compare names, order and content.
 */
#include "wxUI/qvZipLogs.h"

#include "FileSystem/qvFileSystem.h"
#include "Utils/qvLogging.h"
#include "qvCommon/Source/wxUI/ZipEntries.h"
#include "qvConfig/QvConfig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

void writeText(const std::string& path, const std::string& text) {
    // An ofstream does not create folders, so the parents must exist before the file is opened.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Bytes that deflate cannot shrink, so the zip grows as large as its input.
void writeRandomFile(const std::string& path, size_t size) {
    // The fixed seed gives the same bytes on every run.
    std::mt19937 generator(42);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator());
    }
    writeText(path, bytes);
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> sortedNames(const std::vector<std::string>& names) {
    return std::set<std::string>(names.begin(), names.end());
}

// A zip written into a temporary folder through the functions under test.
class ZipFileTest : public ::testing::Test {
protected:
    void openZip(const std::string& path) {
        m_file = std::make_unique<wxFFileOutputStream>(wxString::FromUTF8(path), "wb");
        m_zip = std::make_unique<wxZipOutputStream>(*m_file, -1, wxConvUTF8);
    }

    std::vector<dmtest::ZipEntryInfo> closeAndRead() {
        // The order matters: closing the zip writes its directory of entries into the file, and
        // closing the file then puts all of it on disk before it is read back.
        EXPECT_TRUE(m_zip->Close());
        EXPECT_TRUE(m_file->Close());
        return dmtest::readZipEntries(m_dir.file("out.zip"));
    }

    void SetUp() override { openZip(m_dir.file("out.zip")); }

    dmtest::TempDir m_dir;
    // Declared before m_zip and so destroyed after it: the zip stream refers to this stream and
    // may still write to it while it is destroyed. The folder comes first and outlives both.
    std::unique_ptr<wxFFileOutputStream> m_file;
    std::unique_ptr<wxZipOutputStream> m_zip;
};

TEST_F(ZipFileTest, AddFileGoesUnderItsKeyWithItsTime) {
    const std::string log = m_dir.file("src/24.0/Plugin Loading.log");
    writeText(log, "loaded");
    // A date long past cannot be mistaken for the time at which the zip was written. The seconds
    // are even because the DOS time of a zip entry moves in steps of two.
    const time_t stamp = wxDateTime(5, wxDateTime::Mar, 2021, 10, 20, 30).GetTicks();
    const utimbuf times{stamp, stamp};
    ASSERT_EQ(utime(log.c_str(), &times), 0);

    // A missing file is no failure. It adds nothing, not even a folder for its key, as the count
    // of three entries below confirms.
    EXPECT_FALSE(addFileInZipRoot(*m_zip, m_dir.file("missing.log"), "Nothing"));
    EXPECT_FALSE(addFileInZipRoot(*m_zip, log, ""));
    // The key becomes a folder entry followed by the file under it, so this call adds two entries
    // and the one with the empty key adds one.
    EXPECT_FALSE(addFileInZipRoot(*m_zip, log, "Premiere Pro/24.0"));
    const std::vector<dmtest::ZipEntryInfo> entries = closeAndRead();

    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Plugin Loading.log");
    EXPECT_EQ(entries[0].content, "loaded");
    EXPECT_EQ(entries[0].time.GetTicks(), stamp);
    EXPECT_EQ(entries[1].name, "Premiere Pro/24.0/");
    EXPECT_EQ(entries[2].name, "Premiere Pro/24.0/Plugin Loading.log");
}

TEST_F(ZipFileTest, UnreadableFileAddsOnlyItsKeyFolder) {
    // File permissions do not stop root, so the file would be readable and the case could not
    // arise.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    const std::string locked = m_dir.file("locked.log");
    writeText(locked, "secret");
    fs::permissions(locked, fs::perms::none);
    // Unlike a missing file, a file that exists but cannot be opened is reported as a failure.
    EXPECT_TRUE(addFileInZipRoot(*m_zip, locked, "Key"));
    const std::vector<dmtest::ZipEntryInfo> entries = closeAndRead();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Key/");
}

TEST_F(ZipFileTest, FolderWalkSkipsZipsAndTheZipFolder) {
    // The tree holds one case for each rule of the walk. A hidden file is kept, "old.zip" is
    // skipped but "notes.ZIP" is not, the Final_Zip_To_Send folder is left out even below the top,
    // and an empty folder gets no entry.
    const std::string logs = m_dir.file("Logs");
    writeText(logs + "/a.log", "alpha");
    writeText(logs + "/.hidden.log", "h");
    writeText(logs + "/old.zip", "z");
    writeText(logs + "/notes.ZIP", "n");
    writeText(logs + "/sub/b.log", "beta");
    writeText(logs + "/sub/Final_Zip_To_Send/c.log", "c");
    fs::create_directories(logs + "/empty");

    // An absent folder counts as a failure, while an absent file does not.
    EXPECT_TRUE(addFolderInZipRoot(*m_zip, m_dir.file("absent"), ""));
    EXPECT_FALSE(addFolderInZipRoot(*m_zip, logs, ""));
    // With a key, the folder keeps its own name below it: "sub" goes to "Premiere Pro/CEP11/sub/".
    EXPECT_FALSE(addFolderInZipRoot(*m_zip, logs + "/sub", "Premiere Pro/CEP11"));
    const std::vector<dmtest::ZipEntryInfo> entries = closeAndRead();

    std::vector<std::string> names;
    for (const dmtest::ZipEntryInfo& entry : entries) {
        names.push_back(entry.name);
        if (entry.name == "Logs/a.log") {
            EXPECT_EQ(entry.content, "alpha");
        }
    }
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "Logs/");
    const std::set<std::string> expected = {"Logs/",
                                            "Logs/a.log",
                                            "Logs/.hidden.log",
                                            "Logs/notes.ZIP",
                                            "Logs/sub/",
                                            "Logs/sub/b.log",
                                            "Premiere Pro/CEP11/",
                                            "Premiere Pro/CEP11/sub/",
                                            "Premiere Pro/CEP11/sub/b.log"};
    EXPECT_EQ(sortedNames(names), expected);
    // The set hides duplicates and order. Comparing the counts shows that no entry was written
    // twice.
    EXPECT_EQ(names.size(), expected.size());
}

TEST(ZipWriteFailure, AFullDeviceIsReportedByTheFileAddition) {
    dmtest::TempDir dir;
    const std::string big = dir.file("big.log");
    // One mebibyte of random bytes is still about that size when compressed, so it cannot just sit
    // in a buffer and has to reach the device.
    writeRandomFile(big, 1 << 20);
    // Silences the wxWidgets error messages that the failing writes would print.
    wxLogNull quiet;
    // This Linux device opens normally and then refuses each write as if the disk were full.
    wxFFileOutputStream full("/dev/full", "wb");
    ASSERT_TRUE(full.IsOk());
    wxZipOutputStream zip(full, -1, wxConvUTF8);
    EXPECT_TRUE(addFileInZipRoot(zip, big, ""));
}

// The export against a product folder under a temporary home, with logging on.
class ExportZipLogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_config.setBuildValues();
        // The logger is global, so logging that an earlier test left on is ended before the
        // folders are set up.
        g_logger.desactivateFileLogging();
        // Fills m_product, from which product() builds the paths below, so nothing can be written
        // before this has succeeded.
        ASSERT_FALSE(qvFileSystem::getOrCreateProductAppDataFolder(m_product).isError);
        writeText(product("Dunmarrow_options.ini"), "[General]\nlogging = INFO\n");
        writeText(product("Cache/state.json"), "{}");
        writeText(product("Cache/old.zip"), "z");
        writeText(product("Final_Zip_To_Send/previous.zip"), "p");
        writeText(m_home.path() + "/host/24.0/Plugin Loading.log", "plugins");
        writeText(m_home.path() + "/host/CSXS/CEP11-PPRO.log", "panel");
    }

    // The log file lies in the product folder under m_home, which is destroyed after this call.
    // The global logger must have let go of the file by then.
    void TearDown() override { g_logger.desactivateFileLogging(); }

    void activate(QvLogZipContentProvider provider) {
        g_logger.activateFileLogging(QV_LOG_INFO, "Dunmarrow_zipTest.log", QV_APP_ENUM(QV_APP_DESKTOP),
                                     "2.3.3", std::move(provider), true);
    }

    std::string product(const std::string& relative) const { return m_product.Str() + "/" + relative; }

    std::vector<std::string> zipsInFinalFolder() const {
        std::vector<std::string> zips;
        for (const auto& entry : fs::directory_iterator(product("Final_Zip_To_Send"))) {
            zips.push_back(entry.path().filename().string());
        }
        return zips;
    }

    dmtest::ScopedHome m_home;
    qvUtf8String m_product;
};

TEST_F(ExportZipLogsTest, ZipHoldsProductFilesThenProviderContent) {
    const std::string host = m_home.path() + "/host";
    activate([&host] {
        QV_LOG(QV_LOG_INFO, "provider asked");
        return QvLogZipContent{{"Premiere Pro/24.0", {host + "/24.0/Plugin Loading.log"}},
                               {"Premiere Pro/CEP11", {host + "/CSXS/CEP11-PPRO.log"}},
                               {"Premiere Pro/All", {host + "/CSXS", host + "/missing.log"}}};
    });

    const qvUtf8String zipPath = g_logger.exportZipLogs();

    ASSERT_NE(zipPath.Str(), "");
    const std::regex name(
        ".*/Final_Zip_To_Send/Dunmarrow_logs_TO_SEND_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.zip");
    EXPECT_TRUE(std::regex_match(zipPath.Str(), name)) << zipPath.Str();
    EXPECT_EQ(zipsInFinalFolder().size(), 1u) << "the previous content is cleaned";
    // A separate tool tests the archive too, so the check does not rest on the library that wrote
    // it. The unzip command must be installed.
    EXPECT_EQ(std::system(("unzip -tqq '" + zipPath.Str() + "' >/dev/null").c_str()), 0);

    const std::vector<dmtest::ZipEntryInfo> entries = dmtest::readZipEntries(zipPath.Str());
    std::vector<std::string> names;
    for (const dmtest::ZipEntryInfo& entry : entries) {
        names.push_back(entry.name);
    }
    // The min keeps the iterators inside the vector. With too few entries the comparison fails
    // instead of reading past the end.
    const std::vector<std::string> head(names.begin(), names.begin() + std::min<size_t>(names.size(), 3));
    EXPECT_EQ(head, (std::vector<std::string>{"Dunmarrow_options.ini", "Cache/", "Cache/state.json"}));
    // The last seven entries are two for "24.0", three for "All" and two for "CEP11"; the missing
    // log adds none. Keys come out sorted, so "All" precedes "CEP11" although the provider lists
    // it last.
    const std::vector<std::string> tail(names.end() - std::min<size_t>(names.size(), 7), names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Premiere Pro/24.0/", "Premiere Pro/24.0/Plugin Loading.log",
                                              "Premiere Pro/All/", "Premiere Pro/All/CSXS/",
                                              "Premiere Pro/All/CSXS/CEP11-PPRO.log", "Premiere Pro/CEP11/",
                                              "Premiere Pro/CEP11/CEP11-PPRO.log"}));
    const auto logEntry = std::find_if(entries.begin(), entries.end(), [](const dmtest::ZipEntryInfo& entry) {
        return entry.name == "Logs/Dunmarrow_zipTest.log";
    });
    ASSERT_NE(logEntry, entries.end());
    // Asked before the log file was held, the provider could write its line into it.
    EXPECT_NE(logEntry->content.find("provider asked"), std::string::npos);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Logs/"), 1);
}

TEST_F(ExportZipLogsTest, SecondExportInTheSameSecondReplacesTheFirst) {
    activate(nullptr);
    const qvUtf8String first = g_logger.exportZipLogs();
    const qvUtf8String second = g_logger.exportZipLogs();
    EXPECT_NE(first.Str(), "");
    EXPECT_NE(second.Str(), "");
    // Holds even if the clock moves on between the two calls: within one second both zips have the
    // same name, and otherwise cleaning the folder removes the first.
    EXPECT_EQ(zipsInFinalFolder().size(), 1u);
}

TEST_F(ExportZipLogsTest, ThrowingProviderStillGivesTheProductFiles) {
    // The return type must be written out, since a lambda that only throws would be deduced to
    // return void.
    activate([]() -> QvLogZipContent { throw std::runtime_error("no host folder"); });
    const qvUtf8String zipPath = g_logger.exportZipLogs();
    ASSERT_NE(zipPath.Str(), "");
    const std::set<std::string> names = sortedNames(dmtest::zipEntryNames(zipPath.Str()));
    EXPECT_EQ(names.count("Dunmarrow_options.ini"), 1u);
    EXPECT_EQ(names.count("Logs/Dunmarrow_zipTest.log"), 1u);
    // The failure is not lost: the text of the exception ends up in the log file.
    EXPECT_NE(readText(g_logger.getLogFilePath().Str())
                  .find("Exception raised when files were added to LogZip : no host folder"),
              std::string::npos);
}

TEST_F(ExportZipLogsTest, FailedZipWriteLeavesNoZip) {
    activate(nullptr);
    // Far above the limit set below, and random, so compression cannot bring the zip under it.
    writeRandomFile(product("Cache/big.bin"), 1 << 20);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error that the export can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Lowers the soft limit alone; the hard limit stays, so the old value can be restored. The
    // limit applies to each file, which leaves the small log file room for its error message.
    limited.rlim_cur = 256 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    const qvUtf8String zipPath = g_logger.exportZipLogs();

    // Limit and handler belong to the whole process, so both are restored before the checks and
    // before other tests run.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(zipPath.Str(), "");
    // The partly written zip must be gone as well, not just missing from the returned path.
    EXPECT_TRUE(zipsInFinalFolder().empty());
    EXPECT_NE(readText(g_logger.getLogFilePath().Str())
                  .find("Impossible to zip logs : the zip could not be written"),
              std::string::npos);
}

} // namespace
