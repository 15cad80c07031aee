#include "BRAW_Debug_Options.h"
#include "Command/commandLineManager.h"
#include "Desktop_Utils.h"
#include "UI/desktop_GUI.h"
#include "Utils/qvLogging.h"
#include "command_comparePng.h"

#include <exception>
#include <iostream>
#include <vector>

namespace {

// Handlers whose libraries need wxWidgets core, which the command library does not link.
void registerWindowingCommands() {
    commandLineManager::registerCommand("-snapshotsComparison", command_comparePng);
    commandLineManager::registerCommand("-uiFromPProPanel", command_launchDunmarrowGUI_fromPProPanel);
}

int run(int argc, char** argv) {
    if (argc < 2) {
        return DM_launchDunmarrowGUI(false);
    }
    registerWindowingCommands();
    std::vector<qvUtf8String> args;
    args.reserve(argc - 1);
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i], -1);
    }
    return commandLineManager::processFromCommandLine(args);
}

// An exception that escapes a handler still ends the process with a code and a message.
int reportEscapedException(const char* what) {
    QV_LOG(QV_LOG_ERR, what);
    std::cerr << what << std::flush;
    return -4;
}

} // namespace

int main(int argc, char** argv) {
    Desktop_Utils::initGlobal();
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
