#pragma once

#include "support/ProcessRunner.h"

#include <chrono>
#include <string>
#include <vector>

namespace dmtest {

// A program started with args (no shell) and HOME set to home, with no standard input, in folder when one
// is given, and with the signals that end a program at their default action; it runs while the test goes
// on, what it prints collected until it ends.
class StartedProcess {
public:
    StartedProcess(const std::string& program, const std::vector<std::string>& args, const std::string& home,
                   const std::string& folder = "");
    // A program still running is killed.
    ~StartedProcess();
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    int pid() const { return m_pid; }
    void signal(int number) const;
    // Whether the program has ended, at once or within limit.
    bool ended();
    bool endsWithin(std::chrono::milliseconds limit);
    // Waits for the end: what it printed, its exit status or the signal that ended it.
    ProcessOutput wait();

private:
    int m_pid = -1;
    int m_status = 0;
    bool m_reaped = false;
    std::string m_outPath;
    std::string m_errPath;
};

} // namespace dmtest
