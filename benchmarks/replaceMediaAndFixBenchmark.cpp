// Times "-replaceMediaAndFixPrproj" on each project shape written by generateBenchmarkProjects, with one
// replacement per medium, against `gzip -dc project | gzip -c > /dev/null` on the same file: both
// inflate and deflate the whole project once. Usage: replaceMediaAndFixBenchmark WORK [runs, default 3]

#include "BenchmarkProcess.h"
#include "BenchmarkShapes.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs both gzip processes at once, joined by a pipe, and answers true only when both succeed.
bool runGzipPipe(const std::string& project) {
    int pipeEnds[2];
    // Close-on-exec keeps stray copies of the pipe ends out of the started programs. If the second
    // gzip held a write end itself, it would never see the end of its input.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t inflate = dmbench::spawn({"gzip", "-dc", project}, -1, pipeEnds[1], environ);
    const pid_t deflate = dmbench::spawn({"gzip", "-c"}, pipeEnds[0], devNull, environ);
    // This process must give up its own ends before waiting: while its write end is open, the
    // second gzip keeps waiting for more data and waitFor would not return.
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    close(devNull);
    // The first result is stored and the second wait stands left of the &&, so both children are
    // waited for even when one has failed.
    const bool inflated = dmbench::waitFor(inflate).ok;
    return dmbench::waitFor(deflate).ok && inflated;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "Usage: replaceMediaAndFixBenchmark WORK [runs, default 3]\n";
        return 1;
    }
    const std::string work = argv[1];
    // At least one run, also when the argument is 0, negative or not a number.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::string home = work + "/home";
    std::filesystem::create_directories(home);
    for (const char* shape : dmbench::kShapes) {
        const std::string folder = work + "/" + shape;
        const dmbench::ShapeFacts facts = dmbench::readShapeFacts(folder);
        const std::string project = folder + "/project.prproj";
        // The result goes to a separate out.prproj, so project.prproj stays the input of every run
        // and of gzip.
        const std::vector<std::string> rewrite = {
            DM_DESKTOP_EXE,         "-replaceMediaAndFixPrproj", project,
            folder + "/out.prproj", folder + "/actions.json",    folder + "/result.json"};
        // A negative time means that the pipe failed; the rewrite is then skipped, and the check
        // below relies on a default ChildRun not being ok.
        const double gzip = dmbench::medianSeconds(runs, [&] { return runGzipPipe(project); });
        const dmbench::ChildRun ours =
            gzip >= 0 ? dmbench::medianRun(runs, rewrite, home) : dmbench::ChildRun{};
        if (facts.xmlBytes == 0 || !ours.ok) {
            std::cerr << shape << ": benchmark failed (missing project, gzip or rewrite)\n";
            return 1;
        }
        // The cast makes the media count match %llu whatever integer type the field has.
        std::printf("%s: XML %.1f MB, gzip %.1f MB, %llu media replaced, median of %d runs\n", shape,
                    facts.xmlBytes / 1048576.0, std::filesystem::file_size(project) / 1048576.0,
                    static_cast<unsigned long long>(facts.media), runs);
        std::printf("  -replaceMediaAndFixPrproj: %.3f s\n  gzip -dc | gzip -c:        %.3f s\n  ratio:      "
                    "               %.2fx\n  peak memory:               %.1f MB\n",
                    ours.seconds, gzip, ours.seconds / gzip, ours.peakKilobytes / 1024.0);
    }
    return 0;
}
