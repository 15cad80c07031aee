#pragma once

#include "support/ProcessRunner.h"

#include <string>
#include <vector>

namespace dmtest {

// Runs a program as runProcess does, in a mount namespace of its own (and a user namespace of its own, so
// that no privilege is needed), where folders are read-only or full: from the start, or once a name that
// begins with a given path appears. Nothing changes outside the run. It takes util-linux's unshare, a
// shell and a kernel that lets a process have such namespaces.
class FaultyFolders {
public:
    // Whether this system can run programs so.
    static bool available();

    // The folder, as it is, turns read-only.
    FaultyFolders& readOnly(const std::string& folder, const std::string& once = "");
    // The folder is replaced for the run by an empty file system of its own that turns full (a file
    // ".filler" takes its space); what the program leaves in it is copied into the folder afterwards.
    FaultyFolders& full(const std::string& folder, const std::string& once = "");

    // The exit status is 128 plus the signal when one ended the program. Without faults, the program
    // runs as runProcess runs it.
    ProcessOutput run(const std::string& program, const std::vector<std::string>& args,
                      const std::string& home) const;

private:
    struct Fault {
        bool full;
        std::string folder;
        // The fault comes once a name beginning with this path appears; at once when empty.
        std::string once;
    };
    std::string script() const;

    std::vector<Fault> m_faults;
};

} // namespace dmtest
