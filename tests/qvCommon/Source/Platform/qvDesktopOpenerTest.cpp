/*
 * Checks how opening and revealing a path become an xdg-open command line, first as plain argument
 * lists, then through a replaceable launcher, and last by starting a real process. The launcher,
 * PATH and the SIGPIPE action are state of the whole process, so each test that changes them puts
 * them back.
 */
#include "Platform/qvDesktopOpener.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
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
    // Revealing opens the parent folder: /a/b/ leads to /a, /a to the root, and a bare name to the
    // current folder. A path starting with a dash gets ./ in front, so xdg-open cannot read it as
    // an option. Shell characters stay untouched inside one argument.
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
    // The lambda refers to the local vector, so the previous launcher must be back before this
    // test returns. Its false result must come out of both open and reveal.
    const qvDesktopOpener::Launcher previous = qvDesktopOpener::setLauncher([&](const Arguments& argv) {
        launched.push_back(argv);
        return false;
    });
    EXPECT_FALSE(qvDesktopOpener::open("/x/y"));
    EXPECT_FALSE(qvDesktopOpener::reveal("/x/y"));
    qvDesktopOpener::setLauncher(previous);
    EXPECT_EQ(launched, (std::vector<Arguments>{{"xdg-open", "/x/y"}, {"xdg-open", "/x"}}));
}

// The program ignores SIGPIPE, so that a panel going away never ends a run: what it opens with gets the
// default action back, as from a shell. A stand-in xdg-open found first in PATH writes the signals its
// process ignores into the file it is given.
TEST_F(qvDesktopOpenerTest, TheStartedProgramGetsTheDefaultActionOfSigpipeBack) {
    const dmtest::TempDir bin;
    const std::string report = bin.file("ignored");
    // The script writes a .part file and renames it, so the polling below cannot see a
    // half-written report.
    dmtest::writeFile(bin.file("xdg-open"),
                      "#!/bin/sh\ngrep SigIgn /proc/self/status >\"$1.part\" && mv \"$1.part\" \"$1\"\n");
    ASSERT_EQ(chmod(bin.file("xdg-open").c_str(), 0755), 0);
    // Copied into a string first, because setenv may invalidate the pointer that getenv returned.
    const std::string path = std::getenv("PATH") == nullptr ? "" : std::getenv("PATH");
    setenv("PATH", (bin.path() + ":" + path).c_str(), 1);
    // An ignored signal stays ignored across exec, so without a reset the started program would
    // inherit this.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const bool started = qvDesktopOpener::open(report);
    std::signal(SIGPIPE, previous);
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(started);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(report) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string line = dmtest::readFile(report);
    ASSERT_EQ(line.rfind("SigIgn:\t", 0), 0u) << line;
    // The mask is hexadecimal and follows an eight-character prefix. Signal n sits at bit n - 1,
    // so SIGPIPE, 13 on Linux, is 0x1000.
    const unsigned long long ignored = std::stoull(line.substr(8), nullptr, 16);
    EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << line;
}

} // namespace
