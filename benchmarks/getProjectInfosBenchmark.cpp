// Times "-getProjectInfos" on a large generated project against `gzip -dc` of the same file and reports
// the analysis's peak memory. Usage: getProjectInfosBenchmark [megabytes of XML, default 256]
// [work folder, default /tmp]

#include "BenchmarkProcess.h"
#include "LargeProjectShape.h"
#include "support/CommandJson.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 3;

using dmbench::ChildRun;

// The run of median time among kRuns, with HOME set to `home`; not ok when any run failed.
ChildRun medianRun(const std::vector<std::string>& argv, const std::string& home) {
    std::vector<ChildRun> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(dmbench::runWithHome(argv, home));
        if (!runs.back().ok)
            return runs.back();
    }
    std::sort(runs.begin(), runs.end(),
              [](const ChildRun& a, const ChildRun& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

// The options file of the analysis; "" when it cannot be written.
std::string writeOptions(const std::string& work) {
    dmtest::OptionValues options = dmtest::projectInfosOptions(work + "/project.prproj", work + "/infos.json",
                                                               work + "/bins.json", work + "/tree.json");
    options["commandID"] = dmtest::quoted("benchmark");
    const std::string path = work + "/options.json";
    return writeText(path, dmtest::optionsText(options)) ? path : std::string();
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
    const uint64_t xmlSize = writeLargeProject(work, megabytes).size();
    const std::string home = work + "/home";
    std::filesystem::create_directories(home);
    const ChildRun gzip = xmlSize ? medianRun({"gzip", "-dc", work + "/project.prproj"}, home) : ChildRun{};
    const ChildRun analysis =
        gzip.ok ? medianRun({DM_DESKTOP_EXE, "-getProjectInfos", writeOptions(work)}, home) : ChildRun{};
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
