#include "support/ProcessRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace dmtest {

namespace {

std::vector<std::string> environmentWithHome(const std::string& home) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("HOME=", 0) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back("HOME=" + home);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& t : texts) {
        result.push_back(t.data());
    }
    result.push_back(nullptr);
    return result;
}

// Starts program with standard output and error on the descriptors given.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, const std::string& home,
            int outFd, int errFd, const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = environmentWithHome(home);
    std::vector<char*> argvPtrs = pointers(argv);
    std::vector<char*> envPtrs = pointers(env);

    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPtrs.data(), envPtrs.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    return pid;
}

} // namespace

ProcessOutput runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& home, const std::string& folder) {
    char outPath[] = "/tmp/dmtest-out-XXXXXX";
    char errPath[] = "/tmp/dmtest-err-XXXXXX";
    const int outFd = mkstemp(outPath);
    const int errFd = mkstemp(errPath);
    if (outFd < 0 || errFd < 0) {
        throw std::runtime_error("cannot create capture files");
    }
    const pid_t pid = spawn(program, args, home, outFd, errFd, folder);
    close(outFd);
    close(errFd);
    int status = 0;
    waitpid(pid, &status, 0);
    ProcessOutput result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    unlink(outPath);
    unlink(errPath);
    return result;
}

bool killWhen(const std::string& program, const std::vector<std::string>& args, const std::string& home,
              const std::function<bool()>& moment) {
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = spawn(program, args, home, nothing, nothing, "");
    close(nothing);
    int status = 0;
    while (!moment()) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return false;
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return true;
}

int endedProcessId() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        throw std::runtime_error("no child process");
    return child;
}

} // namespace dmtest
