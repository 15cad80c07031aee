#include "Platform/qvModuleProbe.h"

#include "Platform/qvChildProcess.h"

#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child only loads: a fault leaves no core file and no report on the parent's outputs, it never
// outlives the parent, and it leaves without running the parent's exit handlers.
[[noreturn]] void loadInChild(const std::string& path, pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(1);
    ::prctl(PR_SET_DUMPABLE, 0);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    ::_exit(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr ? 0 : 1);
}

} // namespace

bool qvModuleProbe::loadsSafely(const std::string& path, std::chrono::milliseconds limit) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        loadInChild(path, parent);
    int status = 0;
    return qvChildProcess::endsBy(child, std::chrono::steady_clock::now() + limit, &status) &&
           WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
