#include "Command/command_zipLogs.h"

#include "FileSystem/qvFileSystem.h"
#include "Utils/qvLogging.h"
#include "dmUtils.h"
#include "qvCommon/Source/wxUI/ZipEntries.h"
#include "qvConfig/QvConfig.h"
#include "support/FileContent.h"
#include "support/ProcessOutputCheck.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/WatchedFifo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A product folder and a Premiere Pro installation's logs under a temporary home.
class CommandZipLogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_config.setBuildValues();
        g_logger.desactivateFileLogging();
        ASSERT_FALSE(qvFileSystem::getOrCreateProductAppDataFolder(m_product).isError);
        touch(product("Dunmarrow_options.ini"));
        touch(product("Cache/project.xml"));
        touch(product("Cache/media.zip"));
        touch(product("Cache/notes.ZIP"));
        touch(product("Logs/Final_Zip_To_Send/stale.log"));
        touch(home("Library/Application Support/Adobe/Premiere Pro/24.0/Plugin Loading.log"));
        touch(home("Library/Logs/CSXS/CEP11-PPRO.log"));
    }

    void TearDown() override { g_logger.desactivateFileLogging(); }

    static void touch(const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "content";
    }

    std::string home(const std::string& relative) const { return m_home.path() + "/" + relative; }
    std::string product(const std::string& relative) const { return m_product.Str() + "/" + relative; }

    // The one zip of the final folder, checked against the product's naming.
    std::set<std::string> zipEntries() const {
        std::vector<fs::path> zips;
        for (const auto& entry : fs::directory_iterator(product("Final_Zip_To_Send"))) {
            zips.push_back(entry.path());
        }
        EXPECT_EQ(zips.size(), 1u);
        if (zips.size() != 1) {
            return {};
        }
        const std::regex name("Dunmarrow_logs_TO_SEND_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.zip");
        EXPECT_TRUE(std::regex_match(zips[0].filename().string(), name)) << zips[0];
        const std::vector<std::string> names = dmtest::zipEntryNames(zips[0].string());
        return std::set<std::string>(names.begin(), names.end());
    }

    dmtest::ScopedHome m_home;
    qvUtf8String m_product;
};

TEST_F(CommandZipLogsTest, ZipHoldsProductFilesAndPremiereLogs) {
    g_logger.activateFileLogging(QV_LOG_INFO, "Dunmarrow_zipLogs.log", QV_APP_ENUM(QV_APP_DESKTOP), "2.3.3",
                                 dmUtils::getFilesOrFolderToAddInLogZip, true);

    EXPECT_EQ(command_zipLogs({"-zipLogs", "ignored"}), 0);

    const std::set<std::string> expected = {"Dunmarrow_options.ini",
                                            "Cache/",
                                            "Cache/project.xml",
                                            "Cache/notes.ZIP",
                                            "Logs/",
                                            "Logs/Dunmarrow_zipLogs.log",
                                            "Premiere Pro/24.0/",
                                            "Premiere Pro/24.0/Plugin Loading.log",
                                            "Premiere Pro/CEP11/",
                                            "Premiere Pro/CEP11/CEP11-PPRO.log"};
    EXPECT_EQ(zipEntries(), expected);
}

TEST_F(CommandZipLogsTest, WithLoggingOffTheZipHasNoHostLogs) {
    EXPECT_EQ(command_zipLogs({"-zipLogs"}), 0);

    const std::set<std::string> entries = zipEntries();
    EXPECT_EQ(entries.count("Cache/project.xml"), 1u);
    for (const std::string& entry : entries) {
        EXPECT_NE(entry.rfind("Premiere Pro", 0), 0u) << entry;
    }
}

// A link in the zip folder's place (to the user's Desktop, say) is removed as a link: the program empties
// nothing it points to and zips into a folder of its own.
TEST_F(CommandZipLogsTest, AZipFolderThatIsALinkGoesAsALink) {
    touch(home("Desktop/notes.txt"));
    touch(home("Desktop/Project/cut.prproj"));
    const auto desktop = dmtest::folderTree(home("Desktop"));
    fs::remove_all(product("Final_Zip_To_Send"));
    fs::create_directory_symlink(home("Desktop"), product("Final_Zip_To_Send"));

    dmtest::expectOutput(dmtest::runProcess(DM_DESKTOP_EXE, {"-zipLogs"}, m_home.path()), 0, "", "",
                         "-zipLogs");
    EXPECT_EQ(dmtest::folderTree(home("Desktop")), desktop);
    EXPECT_FALSE(fs::is_symlink(product("Final_Zip_To_Send")));
    EXPECT_EQ(zipEntries().count("Cache/project.xml"), 1u);
}

// What support gets is the product's and the host's own regular files: a link (to a file or a folder,
// in a walked folder, in place of one, or as a host log) is left out and logged, never followed, and a
// FIFO is no log to wait for.
TEST_F(CommandZipLogsTest, LinksAndFifosAreLeftOutAndLogged) {
    std::ofstream(product("Dunmarrow_options.ini")) << "[General]\nlogging = INFO\n";
    const std::string secret = home("Elsewhere/secret.txt");
    fs::create_directories(home("Elsewhere/folder"));
    std::ofstream(secret) << "SECRET-LINKED";
    std::ofstream(home("Elsewhere/folder/inner.txt")) << "SECRET-LINKED";
    fs::rename(product("Cache"), home("Elsewhere/cache"));
    touch(product("Logs/sub/own.log"));
    const std::vector<std::pair<std::string, std::string>> links = {
        {product("Logs/linked.log"), secret},
        {product("Logs/linkedFolder"), home("Elsewhere/folder")},
        {product("Logs/sub/deep.log"), secret},
        {product("Logs/dangling.log"), home("nowhere")},
        {product("Cache"), home("Elsewhere/cache")},
        {home("Library/Application Support/Adobe/Premiere Pro/24.0/Plugin Loading.log"), secret},
    };
    for (const auto& [link, target] : links) {
        fs::remove(link);
        fs::create_symlink(target, link);
    }
    const auto elsewhere = dmtest::folderTree(home("Elsewhere"));
    dmtest::WatchedFifo fifo(product("Logs/pipe"), std::chrono::seconds(5));

    dmtest::expectOutput(dmtest::runProcess(DM_DESKTOP_EXE, {"-zipLogs"}, m_home.path()), 0, "", "",
                         "-zipLogs");

    EXPECT_FALSE(fifo.released()) << "the zip waited on the FIFO";
    const std::set<std::string> expected = {"Dunmarrow_options.ini",
                                            "Logs/",
                                            "Logs/Dunmarrow_Desktop.log",
                                            "Logs/Dunmarrow_zipLogs.log",
                                            "Logs/sub/",
                                            "Logs/sub/own.log",
                                            "Premiere Pro/CEP11/",
                                            "Premiere Pro/CEP11/CEP11-PPRO.log"};
    EXPECT_EQ(zipEntries(), expected);
    const fs::path zip = fs::directory_iterator(product("Final_Zip_To_Send"))->path();
    for (const dmtest::ZipEntryInfo& entry : dmtest::readZipEntries(zip.string())) {
        EXPECT_EQ(entry.content.find("SECRET"), std::string::npos) << entry.name;
    }
    EXPECT_EQ(dmtest::folderTree(home("Elsewhere")), elsewhere);
    const std::string log = dmtest::readFile(product("Logs/Dunmarrow_zipLogs.log"));
    for (const auto& [link, target] : links) {
        EXPECT_NE(log.find("Link left out of LogZip, not followed : " + link), std::string::npos) << link;
    }
    EXPECT_NE(log.find("Not a regular file, left out of LogZip : " + product("Logs/pipe")),
              std::string::npos);
}

} // namespace
