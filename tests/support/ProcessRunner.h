#pragma once

#include "support/FileContent.h"

#include <functional>
#include <string>
#include <vector>

namespace dmtest {

struct ProcessOutput {
    // -1 when a signal ended the program.
    int exitCode = -1;
    std::string out;
    std::string err;
    // The signal that ended the program, or 0.
    int signal = 0;
};

// Runs program with args (no shell) and HOME set to home, with no standard input, in folder when one
// is given, and collects what it printed and its exit status.
ProcessOutput runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& home, const std::string& folder = "");

// Starts program as runProcess does, its output discarded, and kills it (SIGKILL) as soon as moment()
// is true; false when the program ended before that.
bool killWhen(const std::string& program, const std::vector<std::string>& args, const std::string& home,
              const std::function<bool()>& moment);

// Whether a process runs under pid; one that has ended but was not yet reaped no longer runs.
bool processRuns(int pid);

// The id of a child process that has already ended and been reaped: for a while no process runs under
// it, as under the id of a run that was killed.
int endedProcessId();

} // namespace dmtest
