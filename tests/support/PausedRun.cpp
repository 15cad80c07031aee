#include "support/PausedRun.h"

namespace dmtest {

namespace {

const char* const kUnshare = "/usr/bin/unshare";

// The steps as a command that fails at their first failing command.
std::string stepsCommand(const std::string& steps) {
    return "(\nset -e\n" + steps + "\n)\n";
}

// $1 is the number of lines, the rest the program and its arguments. The program writes into a FIFO that
// the shell reads line by line, so that no line past those is taken from it before it is stopped.
std::string pausingScript(const MountSteps& steps) {
    return "lines=$1\nshift\n" + stepsCommand(steps.before) +
           "[ $? = 0 ] || exit 97\n"
           "fifo=$(mktemp -d) && mkfifo \"$fifo/out\" || exit 97\n"
           "\"$@\" >\"$fifo/out\" &\n"
           "program=$!\n"
           "exec 3<\"$fifo/out\"\n"
           "rm -r \"$fifo\"\n"
           "while [ \"$lines\" -gt 0 ] && IFS= read -r line <&3; do\n"
           "    printf '%s\\n' \"$line\"\n"
           "    lines=$((lines - 1))\n"
           "done\n"
           "kill -STOP $program\n"
           // "pid (name) state ...": the state follows the name's last ')'.
           "stopped() {\n"
           "    for task in /proc/$program/task/*/stat; do\n"
           "        read -r stat <\"$task\" || return 1\n"
           "        case ${stat##*) } in [TtZ]*) ;; *) return 1 ;; esac\n"
           "    done\n"
           "}\n"
           "until stopped; do :; done\n" +
           stepsCommand(steps.paused) +
           "paused=$?\n"
           "kill -CONT $program\n"
           "cat <&3\n"
           "wait $program\n"
           "status=$?\n" +
           stepsCommand(steps.after) +
           "[ $? = 0 ] && [ $paused = 0 ] || exit 97\n"
           "exit $status\n";
}

} // namespace

ProcessOutput runPaused(const MountSteps& steps, size_t lines, const std::string& program,
                        const std::vector<std::string>& args, const std::string& home,
                        const std::string& folder) {
    std::vector<std::string> all = {"--mount", "--map-root-user",     "/bin/sh", "-c", pausingScript(steps),
                                    "sh",      std::to_string(lines), program};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess(kUnshare, all, home, folder);
}

bool succeedInMountNamespace(const std::string& commands, const std::string& folder) {
    return runProcess(kUnshare, {"--mount", "--map-root-user", "/bin/sh", "-c", commands}, "/", folder)
               .exitCode == 0;
}

} // namespace dmtest
