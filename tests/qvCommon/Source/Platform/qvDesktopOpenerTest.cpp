#include "Platform/qvDesktopOpener.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

class qvDesktopOpenerTest : public testing::Test {
protected:
    dmtest::ScopedHome home;
};

TEST_F(qvDesktopOpenerTest, BuildsTheArgumentsOfXdgOpen) {
    struct Case {
        std::string path;
        Arguments open;
        Arguments reveal;
    };
    const Case cases[] = {
        {"/a/b/log.zip", {"xdg-open", "/a/b/log.zip"}, {"xdg-open", "/a/b"}},
        {"/a/b/", {"xdg-open", "/a/b/"}, {"xdg-open", "/a"}},
        {"/a", {"xdg-open", "/a"}, {"xdg-open", "/"}},
        {"name with; $(shell)", {"xdg-open", "name with; $(shell)"}, {"xdg-open", "."}},
        {"-v", {"xdg-open", "./-v"}, {"xdg-open", "."}},
        {"-x/y", {"xdg-open", "./-x/y"}, {"xdg-open", "./-x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(qvDesktopOpener::openArguments(c.path), c.open);
        EXPECT_EQ(qvDesktopOpener::revealArguments(c.path), c.reveal);
    }
}

TEST_F(qvDesktopOpenerTest, HandsTheArgumentsToTheLauncher) {
    std::vector<Arguments> launched;
    const qvDesktopOpener::Launcher previous = qvDesktopOpener::setLauncher([&](const Arguments& argv) {
        launched.push_back(argv);
        return false;
    });
    EXPECT_FALSE(qvDesktopOpener::open("/x/y"));
    EXPECT_FALSE(qvDesktopOpener::reveal("/x/y"));
    qvDesktopOpener::setLauncher(previous);
    EXPECT_EQ(launched, (std::vector<Arguments>{{"xdg-open", "/x/y"}, {"xdg-open", "/x"}}));
}

} // namespace
