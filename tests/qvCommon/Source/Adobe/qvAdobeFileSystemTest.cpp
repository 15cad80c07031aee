/*
 * Checks how Adobe log and crash locations are found under the home folder for a given
 * application. Each lookup returns a map from a label, such as a version folder or panel name, to
 * a full path, and an empty map when nothing is found. The tests build the folder layout in a
 * scoped home first and then compare whole maps, so unexpected entries fail as well.
 */
#include "Adobe/qvAdobeFileSystem.h"

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

using PathMap = qvAdobeFileSystem::PathMap;

class qvAdobeFileSystemTest : public testing::Test {
protected:
    // Plain concatenation, so the relative path has to begin with a slash.
    std::string inHome(const std::string& relative) const { return home.path() + relative; }
    std::string touch(const std::string& relative) const {
        const fs::path path = inHome(relative);
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "log";
        return path.string();
    }

    dmtest::ScopedHome home;
};

TEST_F(qvAdobeFileSystemTest, PluginLoadingLogsAreLabelledByVersionFolder) {
    const std::string host = "/Library/Application Support/Adobe/Premiere Pro";
    // Neither a version folder without a log nor a plain file beside the version folders may
    // produce an entry.
    fs::create_directories(inHome(host + "/23.0"));
    const std::string log24 = touch(host + "/24.0/Plugin Loading.log");
    touch(host + "/notAFolder");

    const PathMap expected = {{"24.0", log24}};
    EXPECT_EQ(qvAdobeFileSystem::getAdobePluginLoadingFilePath(QV_APP_PREMIERE_PRO), expected);
    EXPECT_TRUE(qvAdobeFileSystem::getAdobePluginLoadingFilePath(QV_APP_AFTER_EFFECTS).empty());
}

TEST_F(qvAdobeFileSystemTest, PanelLogOnlyForPremiereAndAfterEffects) {
    // Asked before the log exists, to show that a missing file gives an empty map rather than a
    // path.
    EXPECT_TRUE(qvAdobeFileSystem::getAdobePanelLogsPath(QV_APP_PREMIERE_PRO).empty());

    const std::string ppro = touch("/Library/Logs/CSXS/CEP11-PPRO.log");
    const std::string aeft = touch("/Library/Logs/CSXS/CEP11-AEFT.log");
    EXPECT_EQ(qvAdobeFileSystem::getAdobePanelLogsPath(QV_APP_PREMIERE_PRO), (PathMap{{"CEP11", ppro}}));
    EXPECT_EQ(qvAdobeFileSystem::getAdobePanelLogsPath(QV_APP_AFTER_EFFECTS), (PathMap{{"CEP11", aeft}}));
    EXPECT_TRUE(qvAdobeFileSystem::getAdobePanelLogsPath(QV_APP_MEDIA_ENCODER).empty());
    EXPECT_TRUE(qvAdobeFileSystem::getAdobePanelLogsPath(QV_APP_DESKTOP).empty());
}

TEST_F(qvAdobeFileSystemTest, CrashFoldersListOnlyFoldersWithEntries) {
    EXPECT_TRUE(qvAdobeFileSystem::getAdobeCrashFolderPath(QV_APP_PREMIERE_PRO).empty());

    // This folder is still empty at the first comparison, so it adds no entry there.
    fs::create_directories(inHome("/Library/Logs/DiagnosticReports"));
    const std::string cache = "/Library/Caches/Adobe/Premiere Pro";
    // Completed reports are labelled with the app folder's name and pending ones with /latest
    // added. So app1 gives two entries, app2 none because its completed folder is empty, and app3
    // only the pending one.
    touch(cache + "/app1/SentryIO-db/completed/report");
    touch(cache + "/app1/SentryIO-db/pending/report");
    fs::create_directories(inHome(cache + "/app2/SentryIO-db/completed"));
    touch(cache + "/app3/SentryIO-db/pending/report");
    EXPECT_EQ(qvAdobeFileSystem::getAdobeCrashFolderPath(QV_APP_PREMIERE_PRO),
              (PathMap{{"app1", inHome(cache + "/app1/SentryIO-db/completed")},
                       {"app1/latest", inHome(cache + "/app1/SentryIO-db/pending")},
                       {"app3/latest", inHome(cache + "/app3/SentryIO-db/pending")}}));

    // Now that it holds a file, the shared report folder is listed under All.
    touch("/Library/Logs/DiagnosticReports/crash.ips");
    EXPECT_EQ(qvAdobeFileSystem::getAdobeCrashFolderPath(QV_APP_AFTER_EFFECTS),
              (PathMap{{"All", inHome("/Library/Logs/DiagnosticReports")}}));
}

} // namespace
