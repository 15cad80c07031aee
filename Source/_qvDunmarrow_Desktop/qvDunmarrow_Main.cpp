#include "BRAW_Debug_Options.h"
#include "Command/commandLineManager.h"
#include "Command/commandOutcome.h"
#include "Desktop_Utils.h"
#include "Platform/qvMallocTuning.h"
#include "Utils/qvLogging.h"
#include "dmWindowingProgram.h"
#if DM_WINDOWING_PROGRAM
#include "UI/desktop_GUI.h"
#include "command_comparePng.h"
#endif

#include <csignal>
#include <cstring>
#include <exception>
#include <iostream>
#include <vector>

namespace {

#if DM_WINDOWING_PROGRAM
// Handlers whose libraries need wxWidgets core, which the command library does not link.
void registerWindowingCommands() {
    commandLineManager::registerCommand(dmWindowingProgram::kSnapshotsComparison, command_comparePng);
    commandLineManager::registerCommand(dmWindowingProgram::kUiFromPProPanel,
                                        command_launchDunmarrowGUI_fromPProPanel);
}
#endif

int run(int argc, char** argv) {
#if DM_WINDOWING_PROGRAM
    if (argc < 2) {
        return DM_launchDunmarrowGUI(false);
    }
    registerWindowingCommands();
#endif
    std::vector<qvUtf8String> args;
    args.reserve(argc - 1);
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i], -1);
    }
    return commandLineManager::processFromCommandLine(args);
}

// The project commands fill millions of small records: they run faster with huge heap pages.
bool isProjectCommand(int argc, char** argv) {
    return argc >= 2 && (std::strcmp(argv[1], "-getProjectInfos") == 0 ||
                         std::strcmp(argv[1], "-replaceMediaAndFixPrproj") == 0);
}

// An exception that escapes a handler still ends the process with a code and a message.
int reportEscapedException(const char* what) {
    return commandOutcome::refuse(QvLogSite(__FILE__, __func__), what, commandOutcome::kUnexpectedError);
}

} // namespace

int main(int argc, char** argv) {
    // The panel reads standard output and may go away mid-run: a write to the closed pipe then fails and
    // the run goes on without its lines, rather than ending before it has put its sidecars back, removed
    // its staged files and written its results.
    std::signal(SIGPIPE, SIG_IGN);
    if (isProjectCommand(argc, argv))
        qvMallocTuning::restartWithHugePages(argv);
    Desktop_Utils::initGlobal();
#if !DM_WINDOWING_PROGRAM
    // Before the options and the logs, which the windowing program opens itself.
    if (dmWindowingProgram::isWindowingRun(argc, argv))
        return dmWindowingProgram::handOver(argv);
#endif
    BRAWDebugOptions::getDebugOptions();
    BRAWDebugOptions::loadDebugOptions();
    Desktop_Utils::activateDesktopFileLogging("Dunmarrow_Desktop.log");

    int result = 0;
    try {
        result = run(argc, argv);
    } catch (const std::exception& e) {
        result = reportEscapedException(e.what());
    } catch (...) {
        result = reportEscapedException("Unknown exception");
    }

    QV_LOG(QV_LOG_INFO, "End of program - returning resultCode : " << result);
    return result;
}
