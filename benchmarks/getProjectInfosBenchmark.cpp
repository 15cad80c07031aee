// Times "-getProjectInfos" on a large generated project against `gzip -dc` of the same file and reports
// the analysis's peak memory. Usage: getProjectInfosBenchmark [megabytes of XML, default 256]
// [work folder, default /tmp]

#include "LargeProjectShape.h"
#include "PrProjXML/prprojXMLConverter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 3;

struct ChildRun {
    bool ok = false;
    double seconds = 0;
    long peakKilobytes = 0;
};

// Runs `argv` without a shell, standard output to /dev/null, with `environment`.
ChildRun runChild(std::vector<std::string> argv, const std::vector<std::string>& environment) {
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    std::vector<std::string> envCopy = environment;
    std::vector<char*> env;
    for (std::string& entry : envCopy)
        env.push_back(entry.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ChildRun run;
    if (spawned != 0)
        return run;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKilobytes = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The run of median time among kRuns; not ok when any run failed.
ChildRun medianRun(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    std::vector<ChildRun> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(runChild(argv, environment));
        if (!runs.back().ok)
            return runs.back();
    }
    std::sort(runs.begin(), runs.end(),
              [](const ChildRun& a, const ChildRun& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

std::vector<std::string> environmentWithHome(const std::string& home) {
    std::vector<std::string> environment = {"HOME=" + home};
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("HOME=", 0) != 0)
            environment.emplace_back(*entry);
    return environment;
}

// Writes the project's XML, compresses it and removes the XML; the XML's size, 0 on failure.
uint64_t writeProject(const std::string& work, int megabytes) {
    const std::string xml = work + "/project.xml";
    {
        const dmtest::ProjectGenerator generator(largeProjectShape(megabytes));
        std::ofstream out(xml, std::ios::binary);
        out << generator.xml();
        if (!out.flush())
            return 0;
    }
    const uint64_t size = std::filesystem::file_size(xml);
    const bool compressed = !prprojXMLConverter::convertXMLToPrproj(xml, work + "/project.prproj").isError;
    std::filesystem::remove(xml);
    return compressed ? size : 0;
}

std::string writeOptions(const std::string& work) {
    const std::string path = work + "/options.json";
    std::ofstream(path)
        << "{\"projectPath\": \"" << work << "/project.prproj\", \"projectInfosResultPath\": \"" << work
        << "/infos.json\", \"binInfosResultPath\": \"" << work
        << "/bins.json\", \"sequenceTreeInfosResultPath\": \"" << work
        << "/tree.json\", \"onlyUsedElements\": false, \"fromSeqList\": false, \"seqList\": [], "
           "\"nestedSeqEntirelyUsed\": false, \"multicamEntirelyUsed\": false, "
           "\"getNestedSequencesInfos\": true, \"commandID\": \"benchmark\", \"fillPrProIDs\": true}";
    return path;
}

} // namespace

int main(int argc, char** argv) {
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 256;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    std::string pattern = folder + "/getProjectInfosBenchmarkXXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::cerr << "Cannot create a work folder in " << folder << "\n";
        return 1;
    }
    const std::string work = pattern;
    const uint64_t xmlSize = writeProject(work, megabytes);
    std::filesystem::create_directories(work + "/home");
    const std::vector<std::string> environment = environmentWithHome(work + "/home");
    const ChildRun gzip =
        xmlSize ? medianRun({"gzip", "-dc", work + "/project.prproj"}, environment) : ChildRun{};
    const ChildRun analysis =
        gzip.ok ? medianRun({DM_DESKTOP_EXE, "-getProjectInfos", writeOptions(work)}, environment)
                : ChildRun{};
    const uint64_t gzSize = xmlSize ? std::filesystem::file_size(work + "/project.prproj") : 0;
    std::filesystem::remove_all(work);

    if (!analysis.ok) {
        std::cerr << "Benchmark failed (generation, compression, gzip or analysis)\n";
        return 1;
    }
    const double xmlMegabytes = xmlSize / 1048576.0;
    const double peakMegabytes = analysis.peakKilobytes / 1024.0;
    std::printf("XML: %.1f MB, gzip: %.1f MB, median of %d runs\n", xmlMegabytes, gzSize / 1048576.0, kRuns);
    std::printf("gzip -dc:         %.3f s\n-getProjectInfos: %.3f s\nratio:            %.2fx (goal <= 2)\n",
                gzip.seconds, analysis.seconds, analysis.seconds / gzip.seconds);
    std::printf("peak memory:      %.1f MB (%.2f of the XML size, goal < 1)\n", peakMegabytes,
                peakMegabytes / xmlMegabytes);
    return 0;
}
