/*
 * Checks which host log files are gathered for a log zip and under which entry names, running
 * against a per-test home folder. Tests create files with touch and compare the whole returned
 * content, so an extra, missing or misfiled entry fails.
 */
#include "dmUtils.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class LogZipProviderTest : public ::testing::Test {
protected:
    std::string touch(const std::string& relative) {
        const fs::path path = fs::path(m_home.path()) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "log";
        return path.string();
    }

    dmtest::ScopedHome m_home;
};

TEST_F(LogZipProviderTest, NoHostFoldersGiveNothing) {
    EXPECT_TRUE(dmUtils::getFilesOrFolderToAddInLogZip().empty());
}

TEST_F(LogZipProviderTest, PremiereLogsGoUnderTheHostName) {
    const std::string adobe = "Library/Application Support/Adobe/";
    // A version folder without a log gives no entry, so 23.0 is absent from the expected content.
    // The After Effects files are there to show that they are left out too.
    fs::create_directories(fs::path(m_home.path()) / (adobe + "Premiere Pro/23.0"));
    const std::string v24 = touch(adobe + "Premiere Pro/24.0/Plugin Loading.log");
    const std::string v25 = touch(adobe + "Premiere Pro/25.0/Plugin Loading.log");
    touch(adobe + "After Effects/24.0/Plugin Loading.log");
    const std::string panel = touch("Library/Logs/CSXS/CEP11-PPRO.log");
    touch("Library/Logs/CSXS/CEP11-AEFT.log");

    const QvLogZipContent expected = {
        {"Premiere Pro/24.0", {v24}},
        {"Premiere Pro/25.0", {v25}},
        {"Premiere Pro/CEP11", {panel}},
    };
    EXPECT_EQ(dmUtils::getFilesOrFolderToAddInLogZip(), expected);
}

} // namespace
