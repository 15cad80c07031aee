// Times "-copyFiles" on one large file against `cp --preserve=all` on the same file followed by an fsync
// of the copy and its folder (the command syncs each copy before it publishes it), alternating the two,
// and prints the ratio of their median times.
// Usage: copyFilesBenchmark [megabytes, default 1024] [work folder, default /tmp]

#include "Command/command_copyFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// An odd count gives the median a true middle value, the fourth of seven sorted times.
constexpr int kRuns = 7;

using Clock = std::chrono::steady_clock;

// The fixed seed gives the same bytes for a given size on every start, and random content leaves a
// file system little to compress.
bool writeSource(const std::string& path, uint64_t megabytes) {
    std::mt19937_64 random(42);
    std::vector<uint64_t> block((1 << 20) / sizeof(uint64_t));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (uint64_t i = 0; i < megabytes && out; ++i) {
        // std::ref lets the generator's state advance from block to block; passed by value, it
        // would be copied and every 1 MiB block would be the same.
        std::generate(block.begin(), block.end(), std::ref(random));
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(block.size() * 8));
    }
    // Closing writes out the buffered rest, so a full disk may show only here, and the check has
    // to follow it.
    out.close();
    return !out.fail();
}

// The plan holds a single action with no dependencies, so the command's time is that of one copy
// plus its own handling.
bool writePlan(const std::string& planPath, const std::string& source, const std::string& destination) {
    std::ofstream plan(planPath, std::ios::trunc);
    plan << "{\"bench\": {\"internalActions\": [{\"input_file\": \"" << source
         << "\", \"mediaStructureObject\": {\"outFilepath\": \"" << destination
         << "\"}, \"dependencies\": []}]}}";
    plan.close();
    return !plan.fail();
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool fsyncPath(const std::string& path) {
    // Read-only is enough for fsync, and it is the only way to open a folder, which timeCp also
    // passes here.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return synced;
}

// The time covers starting the process, the copy and both syncs. A failure of any of them gives
// -1, which main looks for after the runs.
double timeCp(const std::string& source, const std::string& destination, const std::string& folder) {
    const char* argv[] = {"cp", "--preserve=all", source.c_str(), destination.c_str(), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const bool synced = fsyncPath(destination) && fsyncPath(folder);
    const double seconds = secondsSince(start);
    return synced && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The progress lines go to /dev/null, as the panel would read them without delay.
double timeCopyFiles(const std::string& plan, const std::string& result) {
    // The command runs inside this process, so its output is redirected at the descriptor; text
    // still buffered must leave before the switch.
    std::cout.flush();
    const int savedOut = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    const Clock::time_point start = Clock::now();
    const int code = command_copyFiles({"-copyFiles", plan.c_str(), result.c_str()});
    const double seconds = secondsSince(start);
    // Flushed before the descriptor is restored, so that the command's last lines also end in
    // /dev/null, and after the clock has been read.
    std::cout.flush();
    dup2(savedOut, STDOUT_FILENO);
    close(savedOut);
    close(devNull);
    return code == 0 ? seconds : -1;
}

// Takes a copy, so sorting leaves the caller's run order alone. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number converts to 0, which leads to the usage message below.
    const uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    std::string folder = std::string(argc > 2 ? argv[2] : "/tmp") + "/copyFilesBenchmark-XXXXXX";
    // The size is tested first, so a zero makes no folder. mkdtemp replaces the X's in place, and
    // `folder` then holds the real name for the paths below.
    if (megabytes == 0 || mkdtemp(folder.data()) == nullptr) {
        std::cerr << "usage: copyFilesBenchmark [megabytes] [work folder]\n";
        return 1;
    }
    const std::string source = folder + "/source.bin";
    const std::string byCp = folder + "/cp.bin";
    const std::string byCommand = folder + "/command.bin";
    const std::string plan = folder + "/plan.json";
    const std::string result = folder + "/result.json";
    if (!writeSource(source, megabytes) || !writePlan(plan, source, byCommand)) {
        std::cerr << "cannot write the test files in " << folder << "\n";
        return 1;
    }
    // Writes the new source out now, so that its write-back does not fall into the first timing.
    sync();

    std::vector<double> cpTimes;
    std::vector<double> commandTimes;
    // Each run starts with nothing left to write back, and the two take turns at going first.
    for (int run = 0; run < kRuns; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            // Run 0 starts with cp and run 1 with the command, so neither always gains from the
            // other's effect on the caches.
            if ((run + turn) % 2 == 0) {
                cpTimes.push_back(timeCp(source, byCp, folder));
            } else {
                commandTimes.push_back(timeCopyFiles(plan, result));
            }
            // Both names are removed whichever turn ran, so each copy creates its file anew
            // instead of overwriting one.
            std::remove(byCp.c_str());
            std::remove(byCommand.c_str());
            sync();
        }
        std::printf("run %d: cp %.3f s, -copyFiles %.3f s\n", run + 1, cpTimes.back(), commandTimes.back());
    }
    std::remove(source.c_str());
    std::remove(plan.c_str());
    std::remove(result.c_str());
    // rmdir takes only an empty folder, so the files have to go first.
    rmdir(folder.c_str());

    // A failed run's -1 would sort to the front and shift the median unnoticed, so one is enough
    // to give up the result.
    if (*std::min_element(cpTimes.begin(), cpTimes.end()) < 0 ||
        *std::min_element(commandTimes.begin(), commandTimes.end()) < 0) {
        std::cerr << "a copy failed\n";
        return 1;
    }
    const double cp = median(cpTimes);
    const double command = median(commandTimes);
    // A ratio below 1 means the command was faster: 1.5 s against 2.0 s for cp prints 0.750.
    std::printf(
        "%llu MiB, median of %d runs: cp --preserve=all and fsync %.3f s, -copyFiles %.3f s, ratio %.3f\n",
        static_cast<unsigned long long>(megabytes), kRuns, cp, command, command / cp);
    return 0;
}
