#pragma once

#include "support/ProcessRunner.h"

#include <string>
#include <vector>

namespace dmtest {

// Shell commands around a run in a mount namespace of its own (and a user namespace of its own, so that
// mounts need no privilege), each run in the run's folder: before the program starts, while it is stopped,
// and once it has ended. FaultyFolders::available() tells whether this system allows such runs.
struct MountSteps {
    std::string before;
    std::string paused;
    std::string after;
};

// Runs program with args as runProcess does, in folder, with the steps: once the program has printed lines
// lines it is stopped (SIGSTOP), the paused steps run while every thread of it is stopped, and it goes on
// (SIGCONT). Nothing more of its output is read until then, so a program that prints a line for each item
// is held within the items whose lines exceed, past those lines, what a pipe holds (16 pages). Its output is
// passed on whole. The exit status is the program's, or 97 when a step failed.
ProcessOutput runPaused(const MountSteps& steps, size_t lines, const std::string& program,
                        const std::vector<std::string>& args, const std::string& home,
                        const std::string& folder);

// Whether the shell commands succeed in a mount namespace and a user namespace of their own, run in folder.
bool succeedInMountNamespace(const std::string& commands, const std::string& folder);

} // namespace dmtest
