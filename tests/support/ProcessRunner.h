#pragma once

#include "support/FileContent.h"

#include <string>
#include <vector>

namespace dmtest {

struct ProcessOutput {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs program with args (no shell) and HOME set to home, with no standard input, and collects
// what it printed and its exit status.
ProcessOutput runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& home);

// The id of a child process that has already ended and been reaped: for a while no process runs under
// it, as under the id of a run that was killed.
int endedProcessId();

} // namespace dmtest
