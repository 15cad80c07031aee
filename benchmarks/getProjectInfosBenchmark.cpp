// Times "-getProjectInfos" on each project shape written by generateBenchmarkProjects against
// `gzip -dc` of the same file, and reports the analysis's peak memory (the child's own: this program
// holds no project). Usage: getProjectInfosBenchmark WORK [runs, default 3]

#include "BenchmarkProcess.h"
#include "BenchmarkShapes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "Usage: getProjectInfosBenchmark WORK [runs, default 3]\n";
        return 1;
    }
    const std::string work = argv[1];
    // std::atoi gives 0 for text that is not a number, so "abc", "0" and "-2" all end up as one
    // run.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::string home = work + "/home";
    std::filesystem::create_directories(home);
    for (const char* shape : dmbench::kShapes) {
        const std::string folder = work + "/" + shape;
        const dmbench::ShapeFacts facts = dmbench::readShapeFacts(folder);
        const std::string project = folder + "/project.prproj";
        // gzip goes first; when it fails, its failed result stands in for the analysis, so the
        // single test of analysis.ok below covers both programs.
        const dmbench::ChildRun gzip = dmbench::medianRun(runs, {"gzip", "-dc", project}, home);
        const dmbench::ChildRun analysis =
            gzip.ok ? dmbench::medianRun(runs, {DM_DESKTOP_EXE, "-getProjectInfos", folder + "/options.json"},
                                         home)
                    : gzip;
        // A zero XML size has to stop here, because xmlMegabytes is a divisor in the last line
        // printed.
        if (facts.xmlBytes == 0 || !analysis.ok) {
            std::cerr << shape << ": benchmark failed (missing project, gzip or analysis)\n";
            return 1;
        }
        // Bytes are divided by 1024 * 1024 and the peak's kilobytes by 1024, so both are in the
        // same unit: 268435456 bytes of XML give 256.0 MB, a peak of 65536 KB gives 64.0 MB, and
        // the line reads 0.25 of the XML size.
        const double xmlMegabytes = facts.xmlBytes / 1048576.0;
        const double peakMegabytes = analysis.peakKilobytes / 1024.0;
        std::printf("%s: XML %.1f MB, gzip %.1f MB, median of %d runs\n", shape, xmlMegabytes,
                    std::filesystem::file_size(project) / 1048576.0, runs);
        // A ratio above 1 means that the analysis took longer than gzip.
        std::printf("  gzip -dc:         %.3f s\n  -getProjectInfos: %.3f s\n  ratio:            %.2fx\n",
                    gzip.seconds, analysis.seconds, analysis.seconds / gzip.seconds);
        std::printf("  peak memory:      %.1f MB (%.2f of the XML size)\n", peakMegabytes,
                    peakMegabytes / xmlMegabytes);
    }
    return 0;
}
