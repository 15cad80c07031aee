#pragma once

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Child processes, work folders and timing shared by the benchmark programs.
namespace dmbench {

struct ChildRun {
    bool ok = false;
    double seconds = 0;
    long peakKilobytes = 0;
};

// Starts `args` without a shell; `input` and `output` replace standard input and output when >= 0.
inline pid_t spawn(std::vector<std::string> args, int input, int output, char** environment = environ) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for `pid`, started at `start`: ok when it exited with 0, with its wall time and peak memory.
inline ChildRun waitFor(pid_t pid, std::chrono::steady_clock::time_point start = {}) {
    ChildRun run;
    int status = 0;
    struct rusage usage {};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKilobytes = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Runs `args` with HOME set to `home` (the rest of the environment kept) and standard output to /dev/null.
inline ChildRun runWithHome(const std::vector<std::string>& args, const std::string& home) {
    std::vector<std::string> environment = {"HOME=" + home};
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("HOME=", 0) != 0)
            environment.emplace_back(*entry);
    std::vector<char*> pointers;
    for (std::string& entry : environment)
        pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawn(args, -1, devNull, pointers.data());
    close(devNull);
    return waitFor(pid, start);
}

// The run of median time among `runs` runs of `args` with HOME set to `home`; the failed run when one
// fails. The peak memory is the child's own as long as this process stays small: a child started by
// posix_spawn counts its parent's peak until it runs its own program.
inline ChildRun medianRun(int runs, const std::vector<std::string>& args, const std::string& home) {
    std::vector<ChildRun> done;
    for (int i = 0; i < runs; ++i) {
        done.push_back(runWithHome(args, home));
        if (!done.back().ok)
            return done.back();
    }
    std::sort(done.begin(), done.end(),
              [](const ChildRun& a, const ChildRun& b) { return a.seconds < b.seconds; });
    return done[done.size() / 2];
}

// The median of `runs` timings of `action`; -1 when a run fails.
template <typename Action>
double medianSeconds(int runs, Action action) {
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (!action())
            return -1;
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// The shortest of `runs` timings of `action`; -1 when a run fails.
template <typename Action>
double bestSeconds(int runs, Action action) {
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (!action())
            return -1;
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// A new folder named after `prefix` inside `folder`; "" when it cannot be made.
inline std::string makeWorkFolder(const std::string& folder, const std::string& prefix) {
    std::string pattern = folder + "/" + prefix + "XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

} // namespace dmbench
