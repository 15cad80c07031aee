/*
 * Polls a child without blocking until it ends or its deadline passes; a child still running then
 * is killed and reaped.
 */
#include "Platform/qvChildProcess.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <thread>

bool qvChildProcess::endsBy(pid_t child, std::chrono::steady_clock::time_point deadline, int* status) {
    int ended = 0;
    for (;;) {
        const pid_t waited = ::waitpid(child, &ended, WNOHANG);
        if (waited == child) {
            if (status != nullptr)
                *status = ended;
            return true;
        }
        if (waited < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(child, SIGKILL);
    // Blocks until the killed child is reaped, so no zombie stays; a signal only restarts the
    // wait.
    while (::waitpid(child, &ended, 0) < 0 && errno == EINTR) {
    }
    return false;
}
