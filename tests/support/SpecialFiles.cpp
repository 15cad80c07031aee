/*
 * Makes special files and builds commands that run a program inside Linux namespaces, with a bind
 * mount or under a chosen process id. Both kinds of command go through unshare and a small shell
 * script that prepares the namespace first. The two can functions try the real thing once, so they
 * cover every step a test would depend on.
 */
#include "support/SpecialFiles.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace dmtest {

namespace {

const char* const kUnshare = "/usr/bin/unshare";
// $0 and $1 are the folders; the rest is the command run once the mount is made.
const char* const kMountThenRun = "mount --bind \"$0\" \"$1\" || exit 97; shift; exec \"$@\"";
// $0 is the id before the program's: the shell, the namespace's first process, starts the program next.
const char* const kSetIdThenRun = "echo \"$0\" > /proc/sys/kernel/ns_last_pid || exit 97; \"$@\"; exit $?";

} // namespace

// Neither call replaces an existing file, so a taken path also gives false.
bool makeSpecialFile(SpecialFile kind, const std::string& path) {
    if (kind == SpecialFile::Fifo)
        return ::mkfifo(path.c_str(), 0644) == 0;
    return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
}

const char* specialFileName(SpecialFile kind) {
    return kind == SpecialFile::Fifo ? "FIFO" : "device";
}

bool canBindMount(const std::string& source, const std::string& target) {
    return runWithBindMount(source, target, "/bin/true", {}, "/").exitCode == 0;
}

ProcessOutput runWithBindMount(const std::string& source, const std::string& target,
                               const std::string& program, const std::vector<std::string>& args,
                               const std::string& home) {
    // The -r maps the user to root, which permits the mount. After the script's shift, "$@" is
    // program and args, and exec makes the exit status the program's own.
    std::vector<std::string> all = {"-rm", "/bin/sh", "-c", kMountThenRun, source, target, program};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess(kUnshare, all, home);
}

bool canChooseProcessId() {
    const std::vector<std::string> command = underProcessId(30000, "/bin/sh", {"-c", "echo $$"});
    return runProcess(command.front(), {command.begin() + 1, command.end()}, "/").out == "30000\n";
}

std::vector<std::string> underProcessId(int id, const std::string& program,
                                        const std::vector<std::string>& args) {
    std::vector<std::string> all = {kUnshare, "--pid", "--fork", "--kill-child", "--mount-proc"};
    if (geteuid() != 0)
        all.push_back("--map-root-user");
    // The kernel gives out the number after the last one, so 30000 needs 29999 written. The
    // shell's built-in echo uses up no id in between.
    all.insert(all.end(), {"/bin/sh", "-c", kSetIdThenRun, std::to_string(id - 1), program});
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

} // namespace dmtest
