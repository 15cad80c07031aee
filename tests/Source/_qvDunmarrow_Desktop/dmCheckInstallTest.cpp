/*
 * Checks which files dmCheckInstall expects in the panel's folder, and how its folder check adds
 * to the caller's texts. The expected lists are built from a folder prefix, so the same six names
 * serve for the default location and for one moved by an environment variable.
 */
#include "dmCheckInstall.h"

#include "Platform/qvPanelFolders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The prefix is joined as it is, so it must end with a slash. The order counts too, because the
// lists are compared as vectors.
std::vector<std::string> filesUnder(const std::string& folder) {
    return {folder + "Dunmarrow_Desktop.app",
            folder + "libavformat.dylib",
            folder + "libavcodec.dylib",
            folder + "libavutil.dylib",
            folder + "BlackmagicRawAPI.framework/BlackmagicRawAPI",
            folder + "REDR3D.dylib"};
}

std::vector<std::string> expectedInstallFiles() {
    std::vector<std::string> files;
    for (const qvUtf8String& file : dmCheckInstall::expectedInstallFiles())
        files.push_back(file.Str());
    return files;
}

TEST(dmCheckInstallTest, ExpectedFilesLieInThePanelsProcessUtilsFolder) {
    setenv(qvPanelFolders::kEnvironmentVariable, "/opt/panels", 1);
    const std::vector<std::string> moved = expectedInstallFiles();
    // Unset before the checks, so the second call sees the default folder; this relies on the
    // variable being read at each call.
    unsetenv(qvPanelFolders::kEnvironmentVariable);
    EXPECT_EQ(moved, filesUnder("/opt/panels/com.tessivane.dunmarrowpanel/ProcessUtils/"));
    EXPECT_EQ(expectedInstallFiles(),
              filesUnder("/Library/Application Support/Adobe/CEP/extensions/com.tessivane.dunmarrowpanel/"
                         "ProcessUtils/"));
}

TEST(dmCheckInstallTest, AppendsTheDiagnosticAndTimingTextsAndKeepsTheLevel) {
    QV_LOG_LVL level = QV_LOG_WARN;
    // Both texts start non-empty, to tell appending from overwriting.
    qvUtf8String report = "before\n";
    qvUtf8String details = "before\n";
    const QvResult result = dmCheckInstall::checkInstallFolder(level, report, details);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(level, QV_LOG_WARN);
    EXPECT_EQ(report.Str(), "before\nInstallation Diagnostic :\n\n");
    EXPECT_THAT(details.Str(),
                testing::MatchesRegex("before\nChecking folders - Start\nChecking folders - Stats "
                                      ":\n    - Time for checking install folder : [0-9]+ us \n"));
}

} // namespace
