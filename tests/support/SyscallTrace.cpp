#include "support/SyscallTrace.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <sys/stat.h>

namespace dmtest {

namespace {

const char* const kStrace = "/usr/bin/strace";

// One traced call that publishes a file or syncs one: its index is its place in the trace.
struct TracedCall {
    enum Kind { Publish, Sync } kind;
    // Publish: the temporary path and the published one; Sync: the path of the descriptor.
    std::string from;
    std::string to;
};

// A name of a call relative to a folder descriptor, with the folder's path that -y shows ("3</a/b>",
// "AT_FDCWD</a>") put before it.
std::string resolved(const std::string& folder, const std::string& name) {
    const size_t open = folder.find('<');
    if (name.empty() || name.front() == '/' || open == std::string::npos || folder.back() != '>')
        return name;
    return folder.substr(open + 1, folder.size() - open - 2) + "/" + name;
}

std::vector<TracedCall> tracedCalls(const std::string& trace) {
    // A call split by another thread's ("<unfinished ...>") counts where it starts; failed calls do not.
    static const std::regex publish(
        R"re(\b(?:rename|link)\("([^"]*)", "([^"]*)")re"
        R"re(|\b(?:renameat2?|linkat)\(([^,]*), "([^"]*)", ([^,]*), "([^"]*)")re");
    static const std::regex sync(R"re(\bf(?:data)?sync\(\d+<([^>]*)>)re");
    std::vector<TracedCall> calls;
    for (const std::string& line : linesOf(trace)) {
        std::smatch match;
        if (line.find("= -1 ") != std::string::npos)
            continue;
        if (std::regex_search(line, match, sync)) {
            calls.push_back({TracedCall::Sync, match[1], ""});
        } else if (std::regex_search(line, match, publish)) {
            if (match[3].matched)
                calls.push_back(
                    {TracedCall::Publish, resolved(match[3], match[4]), resolved(match[5], match[6])});
            else
                calls.push_back({TracedCall::Publish, match[1], match[2]});
        }
    }
    return calls;
}

std::string folderOf(const std::string& path) {
    return path.substr(0, path.find_last_of('/'));
}

// The index of the first call from begin to end (exclusive) that syncs path, or end.
size_t syncOf(const std::vector<TracedCall>& calls, const std::string& path, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
        if (calls[i].kind == TracedCall::Sync && calls[i].from == path)
            return i;
    }
    return end;
}

} // namespace

ProcessOutput runTraced(const std::vector<std::string>& straceOptions, const std::string& program,
                        const std::vector<std::string>& args, const std::string& home, std::string* trace) {
    struct stat installed {};
    if (stat(kStrace, &installed) != 0)
        throw std::runtime_error("strace is missing: scripts/install-deps.sh installs it");
    const TempDir dir;
    // LeakSanitizer stops the threads it examines with ptrace(2), which a traced process cannot take.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string noLeakCheck =
        "ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
    std::vector<std::string> all = {"-f", "-qq", "-s", "4096", "-o", dir.file("trace"), "-E", noLeakCheck};
    all.insert(all.end(), straceOptions.begin(), straceOptions.end());
    all.push_back("--");
    all.push_back(program);
    all.insert(all.end(), args.begin(), args.end());
    ProcessOutput output = runProcess(kStrace, all, home);
    if (trace != nullptr)
        *trace = exists(dir.file("trace")) ? readFile(dir.file("trace")) : std::string();
    return output;
}

std::vector<std::string> publishingCalls() {
    return {"-y", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2,link,linkat"};
}

std::vector<std::string> unsyncedPublications(const std::string& trace,
                                              const std::vector<std::string>& outputs) {
    const std::vector<TracedCall> calls = tracedCalls(trace);
    std::vector<std::string> faults;
    for (const std::string& output : outputs) {
        size_t published = calls.size();
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].kind == TracedCall::Publish && calls[i].to == output)
                published = i;
        }
        if (published == calls.size()) {
            faults.push_back(output + ": not put in place by a rename or link");
            continue;
        }
        // A link's text is no file's data: its folder's sync takes it to the disk.
        struct stat entry {};
        const bool link = lstat(output.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
        if (!link && syncOf(calls, calls[published].from, 0, published) == published)
            faults.push_back(output + ": its file was not synced before it was put in place");
        if (syncOf(calls, folderOf(output), published + 1, calls.size()) == calls.size())
            faults.push_back(output + ": its folder was not synced after it was put in place");
    }
    return faults;
}

} // namespace dmtest
