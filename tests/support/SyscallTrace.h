#pragma once

#include "support/ProcessRunner.h"

#include <string>
#include <vector>

namespace dmtest {

// Runs program as runProcess does, under strace (Debian's package, see scripts/install-deps.sh) following
// every thread and child process, with straceOptions before the program (which calls to trace, faults to
// inject); the trace, one call a line, goes to *trace when given. A sanitized program makes no leak check
// there: LeakSanitizer cannot run under a tracer.
ProcessOutput runTraced(const std::vector<std::string>& straceOptions, const std::string& program,
                        const std::vector<std::string>& args, const std::string& home,
                        std::string* trace = nullptr);

// The strace options that trace what publishing a file takes: the renames and links, and every fsync and
// fdatasync with the path of its descriptor.
std::vector<std::string> publishingCalls();

// What is wrong with the publication of each output (an absolute path) in a trace of publishingCalls():
// not put in place by a rename or link, its file not synced before (but for a symbolic link, whose text
// its folder's sync takes to the disk), or its folder not synced after.
// Empty when every output reached the disk before it was published and its name after.
std::vector<std::string> unsyncedPublications(const std::string& trace,
                                              const std::vector<std::string>& outputs);

} // namespace dmtest
