/*
 * Runs a program in a mount namespace of its own where chosen folders are read-only or full, from
 * the start or once a certain file appears. readOnly and full only record faults and return the
 * object for chaining; run has script turn them into a shell script and starts it through unshare.
 * With no faults the program runs directly.
 */
#include "support/FaultyFolders.h"

namespace dmtest {

namespace {

// The text as one word of a shell command.
std::string quoted(const std::string& text) {
    std::string word = "'";
    for (const char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string faultCommand(bool full, const std::string& folder) {
    // cat writes zeros until the file system has no space left, so its error message is expected
    // and dropped.
    return full ? "cat /dev/zero >" + quoted(folder + "/.filler") + " 2>/dev/null\n"
                : "mount -o remount,bind,ro " + quoted(folder) + "\n";
}

} // namespace

bool FaultyFolders::available() {
    // The static makes the probe run once per process.
    static const bool kAvailable =
        runProcess("/usr/bin/unshare", {"--mount", "--map-root-user", "true"}, "/").exitCode == 0;
    return kAvailable;
}

FaultyFolders& FaultyFolders::readOnly(const std::string& folder, const std::string& once) {
    m_faults.push_back({false, folder, once});
    return *this;
}

FaultyFolders& FaultyFolders::full(const std::string& folder, const std::string& once) {
    m_faults.push_back({true, folder, once});
    return *this;
}

// Runs "$@" with the faults; the program's outputs and exit status are the shell's.
std::string FaultyFolders::script() const {
    // The argument is a prefix. If nothing matches, the shell leaves the pattern as text, and the
    // -e test rejects it.
    std::string text =
        "appeared() { for name in \"$1\"*; do [ -e \"$name\" ] && return 0; done; return 1; }\n";
    for (const Fault& fault : m_faults) {
        // The folder becomes a mount point before the program starts, so a later fault changes
        // only this mount. The tmpfs starts empty and hides what the folder held.
        text += fault.full ? "mount -t tmpfs -o size=256k tmpfs " + quoted(fault.folder) + "\n"
                           : "mount --bind " + quoted(fault.folder) + " " + quoted(fault.folder) + "\n";
        if (fault.once.empty())
            text += faultCommand(fault.full, fault.folder);
    }
    // The program runs in the background so that the script can watch for files meanwhile.
    text += "\"$@\" &\nprogram=$!\n";
    for (const Fault& fault : m_faults) {
        if (fault.once.empty())
            continue;
        // kill -0 only asks whether the program still exists, which ends the wait if the file
        // never appears. The waits run one after another, in the order the faults were added.
        text += "until appeared " + quoted(fault.once) +
                "; do kill -0 $program 2>/dev/null || break; done\n" + faultCommand(fault.full, fault.folder);
    }
    // The status is saved before the cleanup commands overwrite it.
    text += "wait $program\nstatus=$?\n";
    for (const Fault& fault : m_faults) {
        if (!fault.full)
            continue;
        const std::string folder = quoted(fault.folder);
        // A tmpfs loses its files when unmounted, so they go through a temporary folder into the
        // real one. The filler is removed first so that it is not copied.
        text += "rm -f " + quoted(fault.folder + "/.filler") + "\nleft=$(mktemp -d)\ncp -a " + folder +
                "/. \"$left\"\numount " + folder + "\ncp -a \"$left\"/. " + folder + "\nrm -rf \"$left\"\n";
    }
    return text + "exit $status\n";
}

ProcessOutput FaultyFolders::run(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& home) const {
    if (m_faults.empty())
        return runProcess(program, args, home);
    // The word "sh" after the script becomes $0, so "$@" is exactly the program and its arguments.
    std::vector<std::string> all = {"--mount", "--map-root-user", "/bin/sh", "-c", script(), "sh", program};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess("/usr/bin/unshare", all, home);
}

} // namespace dmtest
