#include "dmWindowingProgram.h"

#include "Command/commandLineManager.h"
#include "Platform/qvExecutablePath.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

const char dmWindowingProgram::kFileName[] = "Dunmarrow_Desktop_GUI";
const char dmWindowingProgram::kSnapshotsComparison[] = "-snapshotsComparison";
const char dmWindowingProgram::kUiFromPProPanel[] = "-uiFromPProPanel";

bool dmWindowingProgram::isWindowingRun(int argc, char** argv) {
    if (argc < 2) {
        return true;
    }
    const qvUtf8String command = std::strcmp(argv[1], "-readCmdFile") == 0
                                     ? commandLineManager::commandNameInCommandFile()
                                     : qvUtf8String(argv[1]);
    return command == kSnapshotsComparison || command == kUiFromPProPanel;
}

int dmWindowingProgram::handOver(char** argv) {
    const std::string self = qvExecutablePath::current();
    if (self.empty()) {
        std::cerr << "Impossible to start " << kFileName << ": the program's own folder is unknown\n"
                  << std::flush;
        return -1;
    }
    const std::string program = self.substr(0, self.rfind('/') + 1) + kFileName;
    execv(program.c_str(), argv);
    std::cerr << "Impossible to start " << program << ": " << std::strerror(errno) << '\n' << std::flush;
    return -1;
}
