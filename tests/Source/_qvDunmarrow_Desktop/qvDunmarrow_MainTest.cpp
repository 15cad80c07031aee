/*
 * Runs the built desktop program as a child process and compares exit code, standard output,
 * standard error and log files with expected values. The fixture gives the child a temporary home
 * folder, where tests place an options file or a command file before the start and look for logs
 * afterwards. Together the tests cover the path from the command line or command file to the
 * command, the hand-over to the windowing program, and the log files written on the way.
 */
#include "support/ProcessRunner.h"
#include "support/StartedProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class DesktopProcess : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so options, command files and logs do not
    // carry over from one test to another.
    dmtest::TempDir home;

    std::string productFolder() const {
        return home.path() + "/Library/Application Support/Tessivane/Dunmarrow";
    }
    std::string logFolder() const { return productFolder() + "/Logs"; }

    dmtest::ProcessOutput run(const std::vector<std::string>& args) {
        return dmtest::runProcess(DM_DESKTOP_EXE, args, home.path());
    }

    // Has to be called before run, as the child finds its logging level in this file; without the
    // file no log folder appears.
    void enableLogging(const std::string& level) {
        fs::create_directories(productFolder());
        dmtest::writeFile(productFolder() + "/Dunmarrow_options.ini", "[General]\nlogging = " + level + "\n");
    }

    static std::string lastLine(const std::string& text) {
        std::string trimmed = text;
        while (!trimmed.empty() && trimmed.back() == '\n') {
            trimmed.pop_back();
        }
        // For "a\nb\n" the trimmed text is "a\nb" and the result is "b". Without a line break
        // rfind gives npos, and adding 1 wraps it to 0, so the whole text is returned.
        return trimmed.substr(trimmed.rfind('\n') + 1);
    }
};

struct GoldenCase {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string err;
};

TEST_F(DesktopProcess, GoldenCommandLines) {
    // Three kinds of ending: 255 for a command that is unknown or cannot be read from a file, 2
    // for missing parameters, and 0 for a folder that does not exist, which is answered with empty
    // names and zero sizes. Command names need their dash and exact case.
    const GoldenCase cases[] = {
        {{"-nosuch"}, 255, "", "Command Line not found !"},
        {{"-INFO"}, 255, "", "Command Line not found !"},
        {{"info"}, 255, "", "Command Line not found !"},
        {{"-getDriveInfos", "/no/such/dir"},
         0,
         "<<{\"type\":\"\",\"fileSystem\":\"\",\"availableSpace\":0,\"totalSpace\":0}>>\n",
         ""},
        {{"-getDriveInfos"}, 2, "", "Impossible to call command_getDriveInfos with less than 2 parameters"},
        {{"-snapshotsComparison"},
         2,
         "",
         "Impossible to call command_comparePng with less than 3 parameters"},
        {{"-readCmdFile"}, 255, "", ""},
    };
    for (const GoldenCase& c : cases) {
        const dmtest::ProcessOutput result = run(c.args);
        const std::string label = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(result.exitCode, c.exitCode) << label;
        EXPECT_EQ(result.out, c.out) << label;
        EXPECT_EQ(result.err, c.err) << label;
    }
    EXPECT_FALSE(fs::exists(logFolder())) << "logging is off without an options file";
}

// The panel that reads the answer may have gone away: a command whose standard output is closed ends as
// it would have, in both programs, rather than by SIGPIPE.
TEST_F(DesktopProcess, ACommandWhoseStandardOutputIsClosedEndsNormally) {
    // The windowing program is expected in the same folder as the command-line one.
    const std::string windowing = (fs::path(DM_DESKTOP_EXE).parent_path() / "Dunmarrow_Desktop_GUI").string();
    const struct {
        std::string program;
        std::vector<std::string> args;
    } cases[] = {
        {DM_DESKTOP_EXE, {"-info"}},
        {DM_DESKTOP_EXE, {"-getDriveInfos", "/"}},
        {windowing, {"-info"}},
    };
    for (const auto& c : cases) {
        const std::string label = c.program + " " + c.args.front();
        dmtest::StartedProcess command(c.program, c.args, home.path(), "",
                                       dmtest::StartedProcess::Output::Pipe);
        // Closes the reading end of the pipe, so the command's write meets a pipe without a
        // reader. By default that raises SIGPIPE and kills the process, which would show up as a
        // non-zero signal below.
        command.closeOutput();
        const dmtest::ProcessOutput output = command.wait();
        EXPECT_EQ(output.signal, 0) << label;
        EXPECT_EQ(output.exitCode, 0) << label;
        EXPECT_EQ(output.err, "") << label;
    }
}

TEST_F(DesktopProcess, InfoPrintsVersionThenDrivesOnOneLine) {
    const dmtest::ProcessOutput result = run({"-info", "ignored"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It also guarantees that the text is not empty for the size() - 1 below.
    ASSERT_EQ(result.out.rfind("{\"version\":\"2.3.3\",\"drivesInfos\":{", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("\"/\":{\"type\":"), std::string::npos);
    // The first line break is also the last character, hence exactly one line.
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1);
}

TEST_F(DesktopProcess, CommandFileIsSplitAtCommasRunAndRemoved) {
    const std::string commandFile = productFolder() + "/CacheDunmarrow_CmdFile.txt";
    fs::create_directories(productFolder());
    dmtest::writeFile(commandFile, "-getDriveInfos,/no/such/dir\n");

    // The drive answer shows that the file's command runs and the -info behind -readCmdFile does
    // not. The file is used up by this run, so the same call fails the second time.
    const dmtest::ProcessOutput first = run({"-readCmdFile", "-info"});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.out, "<<{\"type\":\"\",\"fileSystem\":\"\",\"availableSpace\":0,\"totalSpace\":0}>>\n");
    EXPECT_FALSE(fs::exists(commandFile));

    const dmtest::ProcessOutput second = run({"-readCmdFile"});
    EXPECT_EQ(second.exitCode, 255);
    EXPECT_EQ(second.out, "");
}

// The file names the command without its two paths, so the parameter error is the expected
// outcome. Its exit code and message must reach the caller unchanged through the hand-over, and
// the file must be gone afterwards.
TEST_F(DesktopProcess, CommandFileNamingAWindowingCommandRunsItInTheWindowingProgram) {
    const std::string commandFile = productFolder() + "/CacheDunmarrow_CmdFile.txt";
    fs::create_directories(productFolder());
    dmtest::writeFile(commandFile, "-snapshotsComparison\n");

    const dmtest::ProcessOutput result = run({"-readCmdFile"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Impossible to call command_comparePng with less than 3 parameters");
    EXPECT_FALSE(fs::exists(commandFile));
}

// Loading wxWidgets core, GTK and WebKit would cost every command a quarter of a second at start.
TEST_F(DesktopProcess, ProgramLoadsNoWindowingLibrary) {
    const dmtest::ProcessOutput libraries = dmtest::runProcess("/usr/bin/ldd", {DM_DESKTOP_EXE}, home.path());
    ASSERT_EQ(libraries.exitCode, 0) << libraries.err;
    // Shows that ldd really listed the dependencies; otherwise an empty list would satisfy the
    // checks below.
    EXPECT_NE(libraries.out.find("libavformat"), std::string::npos) << libraries.out;
    for (const char* windowing : {"libwx_gtk3u_core", "libgtk-3", "libwebkit2gtk"}) {
        EXPECT_EQ(libraries.out.find(windowing), std::string::npos) << windowing;
    }
}

TEST_F(DesktopProcess, EmptyCommandFileOrOneWithANulByteIsRemovedAndFails) {
    const std::string commandFile = productFolder() + "/CacheDunmarrow_CmdFile.txt";
    fs::create_directories(productFolder());
    // The length 30 is needed because the text contains a NUL: 16 characters before it, the NUL
    // itself and 13 after it. Without the length the string would end after "-getDriveInfos,/" and
    // the case would test something else.
    for (const std::string& content : {std::string(), std::string("-getDriveInfos,/\0/no/such/dir\n", 30)}) {
        dmtest::writeFile(commandFile, content);
        const dmtest::ProcessOutput result = run({"-readCmdFile"});
        EXPECT_EQ(result.exitCode, 255) << content;
        EXPECT_EQ(result.out, "") << content;
        EXPECT_EQ(result.err, "") << content;
        EXPECT_FALSE(fs::exists(commandFile)) << content;
    }
}

// The start is recorded in the desktop log, while the command's own log takes its name from the
// command without the dash and ends with the result code.
TEST_F(DesktopProcess, LoggingAtInfoWritesDesktopAndCommandLogsAndRotates) {
    enableLogging("INFO");
    ASSERT_EQ(run({"-info"}).exitCode, 0);

    const std::string desktopLog = dmtest::readFile(logFolder() + "/Dunmarrow_Desktop.log");
    const std::string infoLog = dmtest::readFile(logFolder() + "/Dunmarrow_info.log");
    EXPECT_NE(desktopLog.find("Application called with 1 arguments : \n-info"), std::string::npos);
    EXPECT_NE(infoLog.find("Dunmarrow version 2.3.3 - BUILD 316"), std::string::npos);
    EXPECT_NE(infoLog.find("|INFO|"), std::string::npos);
    EXPECT_NE(lastLine(infoLog).find("|qvDunmarrow_Mai| main|End of program - returning resultCode : 0"),
              std::string::npos)
        << lastLine(infoLog);
    // The first run has no earlier log to keep. The second renames it to _lastSession, which must
    // equal the text read before that run.
    EXPECT_FALSE(fs::exists(logFolder() + "/Dunmarrow_info_lastSession.log"));

    ASSERT_EQ(run({"-info"}).exitCode, 0);
    EXPECT_EQ(dmtest::readFile(logFolder() + "/Dunmarrow_info_lastSession.log"), infoLog);
}

// An unknown command gets no log of its own, so the closing line lands in the desktop log. It
// shows -1 where the caller sees 255, because an exit status keeps just the low eight bits.
TEST_F(DesktopProcess, UnknownCommandEndsInDesktopLog) {
    enableLogging("INFO");
    EXPECT_EQ(run({"-nosuch"}).exitCode, 255);
    const std::string desktopLog = dmtest::readFile(logFolder() + "/Dunmarrow_Desktop.log");
    EXPECT_NE(desktopLog.find("Command Line function called but CommandLine not found"), std::string::npos);
    EXPECT_NE(lastLine(desktopLog).find("End of program - returning resultCode : -1"), std::string::npos);
    EXPECT_FALSE(fs::exists(logFolder() + "/Dunmarrow_nosuch.log"));
}

} // namespace
