#pragma once

#include "support/ProcessRunner.h"

#include <string>
#include <vector>

namespace dmtest {

// New exFAT file systems, as on camera cards, for one run of a program: exfat-fuse over a loop device on
// a small image each, mounted in a mount namespace of their own so that nothing stays mounted after the run.
class ExfatCard {
public:
    // A card: the folder whose tree it is given, the folder it is mounted at (its image lies beside it while
    // it lives), and the new folder that gets what it holds after the run.
    struct Card {
        std::string seed;
        std::string mountPoint;
        std::string kept;
    };

    // Why this system cannot make one, empty when it can: it takes root, a loop device, FUSE, unshare,
    // exfatprogs' mkfs.exfat and exfat-fuse.
    static std::string unavailable();

    // Mounts each card in turn, copies its seed onto it, runs program with args as runProcess does, then
    // copies what each card holds into its kept folder and unmounts it. The exit status is the program's,
    // or 97 when a step around it failed.
    static ProcessOutput run(const std::vector<Card>& cards, const std::string& program,
                             const std::vector<std::string>& args, const std::string& home);
};

} // namespace dmtest
