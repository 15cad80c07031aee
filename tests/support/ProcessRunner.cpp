/*
 * Runs programs for the tests by way of StartedProcess, collecting their output or killing them at
 * a chosen moment, and tells from /proc whether a pid still runs.
 */
#include "support/ProcessRunner.h"

#include "support/StartedProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace dmtest {

ProcessOutput runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& home, const std::string& folder) {
    return StartedProcess(program, args, home, folder).wait();
}

bool killWhen(const std::string& program, const std::vector<std::string>& args, const std::string& home,
              const std::function<bool()>& moment) {
    StartedProcess started(program, args, home);
    // moment() is asked before ended(), so a moment that has come counts even if the program ended
    // meanwhile.
    while (!moment()) {
        if (started.ended())
            return false;
    }
    started.signal(SIGKILL);
    started.wait();
    return true;
}

bool processRuns(int pid) {
    std::string stat;
    try {
        stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    } catch (const std::exception&) {
        return false;
    }
    // "pid (name) state ...": the name may hold any byte, the state follows its last ')'.
    const size_t close = stat.rfind(')');
    // For "7 (a) b) S 1" the last ')' leads to S; Z is a zombie, X a dead process.
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' &&
           stat[close + 2] != 'X';
}

int endedProcessId() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    // Reaping the child frees its pid, so that not even a zombie is left under it.
    if (child < 0 || waitpid(child, &status, 0) != child)
        throw std::runtime_error("no child process");
    return child;
}

} // namespace dmtest
