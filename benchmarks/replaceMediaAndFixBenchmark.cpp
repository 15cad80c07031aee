// Times "-replaceMediaAndFixPrproj" on the large generated project, with one replacement per medium,
// against `gzip -dc project | gzip -c > /dev/null` on the same file: both inflate and deflate the whole
// project once. Usage: replaceMediaAndFixBenchmark [megabytes of XML, default 256] [work folder, default
// /tmp]

#include "BenchmarkProcess.h"
#include "LargeProjectShape.h"
#include "support/CommandJson.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRuns = 3;
// The fix-action file takes at most 10000 actions per key.
constexpr size_t kActionsPerKey = 5000;

std::set<std::string> mediaPaths(const std::string& xml) {
    const std::string open = "<FilePath>";
    const std::string close = "</FilePath>";
    std::set<std::string> paths;
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const size_t start = at + open.size();
        paths.insert(xml.substr(start, xml.find(close, start) - start));
    }
    return paths;
}

std::string replaceActions(const std::set<std::string>& paths) {
    std::string json = "{";
    size_t index = 0;
    for (const std::string& path : paths) {
        if (index % kActionsPerKey == 0)
            json +=
                (index == 0 ? "\"media" : "], \"media") + std::to_string(index / kActionsPerKey) + "\": [";
        else
            json += ", ";
        json += dmtest::replaceAction(path, "/Trimmed" + path);
        ++index;
    }
    return json + (index == 0 ? "}" : "]}");
}

bool runRewrite(const std::string& work, const std::string& home) {
    const std::vector<std::string> args = {DM_DESKTOP_EXE,           "-replaceMediaAndFixPrproj",
                                           work + "/project.prproj", work + "/out.prproj",
                                           work + "/actions.json",   work + "/result.json"};
    return dmbench::runWithHome(args, home).ok;
}

bool runGzipPipe(const std::string& project) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t inflate = dmbench::spawn({"gzip", "-dc", project}, -1, pipeEnds[1], environ);
    const pid_t deflate = dmbench::spawn({"gzip", "-c"}, pipeEnds[0], devNull, environ);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    close(devNull);
    const bool inflated = dmbench::waitFor(inflate).ok;
    return dmbench::waitFor(deflate).ok && inflated;
}

} // namespace

int main(int argc, char** argv) {
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 256;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string work = dmbench::makeWorkFolder(folder, "replaceMediaAndFixBenchmark");
    if (work.empty()) {
        std::cerr << "Cannot create a work folder in " << folder << "\n";
        return 1;
    }
    const std::string home = work + "/home";
    const std::string xml = writeLargeProject(work, megabytes);
    const std::set<std::string> paths = mediaPaths(xml);
    const bool prepared = !xml.empty() && std::filesystem::create_directory(home) &&
                          writeText(work + "/actions.json", replaceActions(paths));
    const double ours = prepared ? dmbench::bestSeconds(kRuns, [&] { return runRewrite(work, home); }) : -1;
    const double gzip =
        prepared ? dmbench::bestSeconds(kRuns, [&] { return runGzipPipe(work + "/project.prproj"); }) : -1;
    const uintmax_t gzSize = prepared ? std::filesystem::file_size(work + "/project.prproj") : 0;
    std::filesystem::remove_all(work);

    if (ours < 0 || gzip < 0) {
        std::cerr << "Benchmark failed (generation, compression, rewrite or gzip)\n";
        return 1;
    }
    std::printf("XML: %.1f MB, gzip: %.1f MB, %zu media replaced, best of %d runs\n", xml.size() / 1048576.0,
                gzSize / 1048576.0, paths.size(), kRuns);
    std::printf(
        "-replaceMediaAndFixPrproj: %.3f s\ngzip -dc | gzip -c:        %.3f s\nratio:                     "
        "%.2fx (goal at most 1.5x)\n",
        ours, gzip, ours / gzip);
    return 0;
}
