#include "Platform/qvDesktopOpener.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <utility>

extern char** environ;

namespace {
const char* const kOpener = "xdg-open";
} // namespace

bool qvDesktopOpener::open(const std::string& path) {
    return launcher()(openArguments(path));
}

bool qvDesktopOpener::reveal(const std::string& path) {
    return launcher()(revealArguments(path));
}

std::vector<std::string> qvDesktopOpener::openArguments(const std::string& path) {
    return {kOpener, asOperand(path)};
}

std::vector<std::string> qvDesktopOpener::revealArguments(const std::string& path) {
    return {kOpener, asOperand(folderHolding(path))};
}

qvDesktopOpener::Launcher qvDesktopOpener::setLauncher(Launcher replacement) {
    return std::exchange(launcher(), std::move(replacement));
}

std::string qvDesktopOpener::folderHolding(const std::string& path) {
    std::string text = path;
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : text.substr(0, slash);
}

// A path that begins with '-' would be read as an option of xdg-open.
std::string qvDesktopOpener::asOperand(const std::string& path) {
    return !path.empty() && path.front() == '-' ? "./" + path : path;
}

bool qvDesktopOpener::spawnDetached(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    // Our standard output carries answers to the panel: the child must not write into it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // This process ignores SIGPIPE; what it starts gets the default action back, as from a shell.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return false;
    }
    // Reaped in the background so the caller never waits and no zombie stays behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

qvDesktopOpener::Launcher& qvDesktopOpener::launcher() {
    static Launcher current = &qvDesktopOpener::spawnDetached;
    return current;
}
