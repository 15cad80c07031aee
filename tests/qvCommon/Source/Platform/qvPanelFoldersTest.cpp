/*
 * Checks how the root folder for panels is chosen from an environment variable and how the two
 * ProcessUtils folders are built on it. An unusable value falls back to the default root, and the
 * result ends in exactly one slash.
 */
#include "Platform/qvPanelFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

struct RootCase {
    const char* label;
    std::optional<std::string> environment;
    const char* expected;
};

TEST(qvPanelFoldersTest, TheVariableReplacesTheRootOnlyWhenSetNonEmptyAndAbsolute) {
    const RootCase cases[] = {
        {"not set", std::nullopt, "/Library/Application Support/Adobe/CEP/extensions/"},
        {"empty", "", "/Library/Application Support/Adobe/CEP/extensions/"},
        {"relative", "tmp/ext", "/Library/Application Support/Adobe/CEP/extensions/"},
        {"absolute", "/tmp/ext", "/tmp/ext/"},
        {"absolute with slash", "/tmp/ext/", "/tmp/ext/"},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qvPanelFolders::chooseRoot(c.environment), c.expected);
    }
}

TEST(qvPanelFoldersTest, ProcessUtilsFoldersFollowTheVariable) {
    setenv(qvPanelFolders::kEnvironmentVariable, "/opt/panels", 1);
    const std::vector<qvUtf8String> folders = qvPanelFolders::processUtilsFolders();
    // Unset before the first assertion, so that a failing one cannot leave the variable to later
    // tests.
    unsetenv(qvPanelFolders::kEnvironmentVariable);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], "/opt/panels/com.tessivane.dunmarrowpanel/ProcessUtils/");
    EXPECT_EQ(folders[1], "/opt/panels/DunmarrowPanel/ProcessUtils/");
    // The second call sees the default again, so the root must not be cached between calls.
    EXPECT_EQ(qvPanelFolders::processUtilsFolders()[0],
              "/Library/Application Support/Adobe/CEP/extensions/com.tessivane.dunmarrowpanel/ProcessUtils/");
}

} // namespace
