#pragma once

#include <chrono>
#include <sys/types.h>

// A child process that must not outlive a moment: waited for until a deadline, then killed.
class qvChildProcess {
public:
    // Waits for the child until deadline, then kills and reaps it if it still runs. True when it ended
    // before the deadline (status, when given, receives its wait status); false when it was killed or is
    // no child to wait for (nothing is killed then).
    static bool endsBy(pid_t child, std::chrono::steady_clock::time_point deadline, int* status);
};
