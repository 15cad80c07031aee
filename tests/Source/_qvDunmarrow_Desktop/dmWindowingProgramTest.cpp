/*
 * Checks how dmWindowingProgram decides whether a run belongs to the windowing program, and what
 * happens when that program is absent. The decision is tested in-process with made-up argument
 * vectors, first from the command line and then from a command file. The last test starts a copied
 * executable to see its exit code, messages and lack of logs.
 */
#include "dmWindowingProgram.h"

#include "Command/commandLineManager.h"
#include "Desktop_Utils.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool windowingRunFor(std::vector<std::string> args) {
    // The name goes in before the pointers are taken, since an insertion can move the strings and
    // leave argv dangling.
    args.insert(args.begin(), "Dunmarrow_Desktop");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // Matches what main receives: a null after the last argument, not counted in argc.
    argv.push_back(nullptr);
    return dmWindowingProgram::isWindowingRun(static_cast<int>(args.size()), argv.data());
}

// The first argument alone decides, with case respected, and a run without arguments is a
// windowing one.
TEST(dmWindowingProgram, WindowingRunsAreTheSettingsWindowAndTheSnapshotComparison) {
    const struct {
        std::vector<std::string> args;
        bool windowing;
    } cases[] = {
        {{}, true},
        {{"-uiFromPProPanel", "ignored"}, true},
        {{"-snapshotsComparison", "in.json", "out.json"}, true},
        {{"-info"}, false},
        {{"-getProjectInfos", "-snapshotsComparison"}, false},
        {{"-SnapshotsComparison"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windowingRunFor(c.args), c.windowing) << (c.args.empty() ? "(none)" : c.args.front());
    }
}

// With -readCmdFile the file's first comma-separated field decides and the -info after it is
// ignored. Asking must leave the file intact, as the program that runs the command still has to
// read it.
TEST(dmWindowingProgram, CommandFileDecidesAndStaysForTheProgramThatReadsIt) {
    dmtest::ScopedHome home;
    Desktop_Utils::initGlobal();
    const std::string commandFile = commandLineManager::getCommandFilePath().Str();
    const struct {
        std::string content;
        bool windowing;
    } cases[] = {
        {"-snapshotsComparison,in.json,out.json\n", true},
        {"-uiFromPProPanel", true},
        {"-uiFromPPro,Panel\n", false},
        {"-info\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        dmtest::writeFile(commandFile, c.content);
        EXPECT_EQ(windowingRunFor({"-readCmdFile", "-info"}), c.windowing) << c.content;
        EXPECT_EQ(dmtest::readFile(commandFile), c.content);
    }
    fs::remove(commandFile);
    EXPECT_FALSE(windowingRunFor({"-readCmdFile"}));
}

// The command-line program alone in a folder, logging on: the windowing runs fail before any start-up.
TEST(dmWindowingProgram, MissingWindowingProgramFailsWithAMessageAndNoLog) {
    dmtest::TempDir folder;
    dmtest::TempDir home;
    const std::string program = folder.file("Dunmarrow_Desktop");
    // Copied without its neighbour, so the lookup for the windowing program beside it fails.
    fs::copy_file(DM_DESKTOP_EXE, program);
    const std::string productFolder = home.path() + "/Library/Application Support/Tessivane/Dunmarrow";
    fs::create_directories(productFolder);
    dmtest::writeFile(productFolder + "/Dunmarrow_options.ini", "[General]\nlogging = INFO\n");

    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"-uiFromPProPanel"},
                                                 {"-snapshotsComparison", "in.json", "out.json"}}) {
        const dmtest::ProcessOutput result = dmtest::runProcess(program, args, home.path());
        EXPECT_EQ(result.exitCode, 255);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "Impossible to start " + folder.file("Dunmarrow_Desktop_GUI") +
                                  ": No such file or directory\n");
    }
    EXPECT_FALSE(fs::exists(productFolder + "/Logs"));
    // A plain command still works without the windowing program. It runs after the Logs check
    // because, with logging on, it may create that folder itself.
    EXPECT_EQ(dmtest::runProcess(program, {"-getDriveInfos"}, home.path()).exitCode, 2);
}

} // namespace
