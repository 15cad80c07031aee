// Times "-getProjectInfos" on a large generated project against `gzip -dc` of the same file and reports
// the analysis's peak memory. Usage: getProjectInfosBenchmark [megabytes of XML, default 256]
// [work folder, default /tmp]

#include "BenchmarkProcess.h"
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
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRuns = 3;

using dmbench::ChildRun;

// Runs `argv` without a shell, standard output to /dev/null, with `environment`.
ChildRun runChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    std::vector<std::string> envCopy = environment;
    std::vector<char*> env;
    for (std::string& entry : envCopy)
        env.push_back(entry.data());
    env.push_back(nullptr);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = dmbench::spawn(argv, -1, devNull, env.data());
    close(devNull);
    return dmbench::waitFor(pid, start);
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
    const std::string work = dmbench::makeWorkFolder(folder, "getProjectInfosBenchmark");
    if (work.empty()) {
        std::cerr << "Cannot create a work folder in " << folder << "\n";
        return 1;
    }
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
