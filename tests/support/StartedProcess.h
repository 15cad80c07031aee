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
    // Where the program's standard output goes: collected, or a pipe that the test reads and may close,
    // as a reader that goes away mid-run.
    enum class Output { Collected, Pipe };

    StartedProcess(const std::string& program, const std::vector<std::string>& args, const std::string& home,
                   const std::string& folder = "", Output output = Output::Collected);
    // A program still running is killed.
    ~StartedProcess();
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    int pid() const { return m_pid; }
    void signal(int number) const;
    // Whether the program has ended, at once or within limit.
    bool ended();
    bool endsWithin(std::chrono::milliseconds limit);
    // Waits for the end: what it printed (through a pipe, what the test read), its exit status or the
    // signal that ended it.
    ProcessOutput wait();

    // Through a pipe: the next line the program prints, with its line end; what is left once it closed
    // its output.
    std::string readLine();
    // Through a pipe: closes the test's end; the program's next write meets a closed pipe.
    void closeOutput();

private:
    int m_outPipe = -1;
    std::string m_read;
    int m_pid = -1;
    int m_status = 0;
    bool m_reaped = false;
    std::string m_outPath;
    std::string m_errPath;
};

} // namespace dmtest
