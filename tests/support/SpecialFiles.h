#pragma once

#include "support/ProcessRunner.h"

#include <string>
#include <vector>

namespace dmtest {

// A file that is neither a regular file nor a folder, in the place of an output that must never replace it.
enum class SpecialFile { Fifo, Device };

// Makes a FIFO, or a character device with the null device's numbers, at path; false when this system
// refuses (a device needs the privilege to make one).
bool makeSpecialFile(SpecialFile kind, const std::string& path);
const char* specialFileName(SpecialFile kind);

// Whether this system lets a test mount a folder on another in a mount namespace of its own.
bool canBindMount(const std::string& source, const std::string& target);
// Runs program as runProcess does, in a mount namespace of its own where folder target shows folder
// source (a bind mount); the mount is gone with the process.
ProcessOutput runWithBindMount(const std::string& source, const std::string& target,
                               const std::string& program, const std::vector<std::string>& args,
                               const std::string& home);

// Whether this system lets a test run a program in a process-id namespace of its own (in a user namespace of
// its own too when the test is not root) under a process id the test chooses.
bool canChooseProcessId();
// The command line (unshare's path first) that runs program with args so, under process id: the namespace's
// last given id is set (/proc/sys/kernel/ns_last_pid) just before the program starts.
std::vector<std::string> underProcessId(int id, const std::string& program,
                                        const std::vector<std::string>& args);

} // namespace dmtest
