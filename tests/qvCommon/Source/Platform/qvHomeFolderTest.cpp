/*
 * Checks the choice of the home folder, first with made-up values for the HOME variable and the
 * password entry, then with the real environment of the process. An absolute HOME wins, and
 * otherwise the password entry decides.
 */
#include "Platform/qvHomeFolder.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

class qvHomeFolderTest : public testing::Test {
protected:
    dmtest::ScopedHome home;
};

struct HomeCase {
    const char* label;
    // No value means that the variable is not set, while an empty string means set but empty; both
    // fall through to the password entry.
    std::optional<std::string> environment;
    std::optional<std::string> passwordEntry;
    const char* expected;
    // An empty text marks a row that must succeed.
    const char* error;
};

TEST_F(qvHomeFolderTest, PrefersAnAbsoluteHomeVariableThenThePasswordEntry) {
    // A password entry without a folder and a missing entry both fail, with different messages.
    const HomeCase cases[] = {
        {"absolute HOME", "/tmp/h", "/home/u", "/tmp/h", ""},
        {"HOME kept as written", "/tmp/h/", std::nullopt, "/tmp/h/", ""},
        {"relative HOME", "rel", "/home/u", "/home/u", ""},
        {"empty HOME", "", "/home/u", "/home/u", ""},
        {"no HOME", std::nullopt, "/home/u", "/home/u", ""},
        {"entry without folder", std::nullopt, "", "", "Impossible to get AppData folder from getpwuid"},
        {"nothing", std::nullopt, std::nullopt, "", "Impossible to get AppData folder from HOME env var"},
        {"relative HOME, no entry", "rel", std::nullopt, "rel",
         "Impossible to get AppData folder from HOME env var"},
    };
    for (const HomeCase& c : cases) {
        SCOPED_TRACE(c.label);
        qvUtf8String out;
        const QvResult result = qvHomeFolder::choose({c.environment, c.passwordEntry}, out);
        EXPECT_EQ(result.isError, *c.error != '\0');
        EXPECT_EQ(result.messageText(), c.error);
        // The folder is compared only on success, so failing rows say nothing about out.
        if (!result.isError) {
            EXPECT_EQ(out, c.expected);
        }
    }
}

TEST_F(qvHomeFolderTest, FindsTheHomeVariableOfTheProcess) {
    qvUtf8String out;
    ASSERT_FALSE(qvHomeFolder::find(out).isError);
    EXPECT_EQ(out, home.path());
}

} // namespace
