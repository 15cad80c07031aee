#pragma once

#include "support/ProcessRunner.h"

#include <string>
#include <vector>

namespace dmtest {

// A new exFAT file system, as on a camera card, for one run of a program: exfat-fuse over a loop device on
// a small image, mounted in a mount namespace of its own so that nothing stays mounted after the run.
class ExfatCard {
public:
    // Why this system cannot make one, empty when it can: it takes root, a loop device, FUSE, unshare,
    // exfatprogs' mkfs.exfat and exfat-fuse.
    static std::string unavailable();

    // Mounts a new card at the folder card (its image lies beside it while it lives), copies the tree of the
    // folder seed onto it, runs program with args as runProcess does, then copies what the card holds into
    // the new folder kept and unmounts it. The exit status is the program's, or 97 when a step around it
    // failed.
    static ProcessOutput run(const std::string& seed, const std::string& card, const std::string& kept,
                             const std::string& program, const std::vector<std::string>& args,
                             const std::string& home);
};

} // namespace dmtest
