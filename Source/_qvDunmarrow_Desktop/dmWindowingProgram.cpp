/*
 * Recognises the commands that need the windowing program and replaces the current process with
 * that program, found in the same folder.
 */
#include "dmWindowingProgram.h"

#include "Command/commandLineManager.h"
#include "Command/commandOutcome.h"
#include "Platform/qvExecutablePath.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

const char dmWindowingProgram::kFileName[] = "Dunmarrow_Desktop_GUI";
const char dmWindowingProgram::kSnapshotsComparison[] = "-snapshotsComparison";
const char dmWindowingProgram::kUiFromPProPanel[] = "-uiFromPProPanel";

bool dmWindowingProgram::isWindowingRun(int argc, char** argv) {
    if (argc < 2) {
        return true;
    }
    // With -readCmdFile the real command stands in a file, so its name is taken from there before
    // the comparison.
    const qvUtf8String command = std::strcmp(argv[1], "-readCmdFile") == 0
                                     ? commandLineManager::commandNameInCommandFile()
                                     : qvUtf8String(argv[1]);
    return command == kSnapshotsComparison || command == kUiFromPProPanel;
}

int dmWindowingProgram::handOver(char** argv) {
    const std::string self = qvExecutablePath::current();
    if (self.empty()) {
        commandOutcome::writeRefusal(std::string("Impossible to start ") + kFileName +
                                     ": the program's own folder is unknown\n");
        return -1;
    }
    // Keeps the slash: "/opt/a/tool" becomes "/opt/a/Dunmarrow_Desktop_GUI".
    const std::string program = self.substr(0, self.rfind('/') + 1) + kFileName;
    // On success this does not return, and the new program gets the same arguments; the lines
    // below run only on failure.
    execv(program.c_str(), argv);
    commandOutcome::writeRefusal("Impossible to start " + program + ": " + std::strerror(errno) + "\n");
    return -1;
}
