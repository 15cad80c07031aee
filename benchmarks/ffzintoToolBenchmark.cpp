// Times "-ffzintoTool" cutting the middle third of a large 1080p H.264 file (with AAC audio) and of a
// ProRes file (with PCM audio) by frames, against the ffmpeg tool making the same cut with
// "-ss ... -to ... -c copy" followed by an fsync of its output and folder (the engine syncs each trim
// before it publishes it), the two taking turns, and prints the ratio of their median times (the goal
// is at most 1.0). The inputs are made by the ffmpeg tool in the work folder first.
// Usage: ffzintoToolBenchmark [megabytes per input, default 320] [work folder, default /tmp]

#include "BenchmarkProcess.h"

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

constexpr int kRuns = 5;
constexpr int kFps = 25;

struct Input {
    const char* label;
    std::string path;
    int frames;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool runFfmpeg(std::vector<std::string> args, const std::string& home) {
    args.insert(args.begin(), {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"});
    return dmbench::runWithHome(args, home).ok;
}

// 1080p at 25 fps with a key frame every second and 48 kHz stereo audio, `seconds` long.
std::vector<std::string> sourceArguments(int seconds) {
    return {"-f",  "lavfi",
            "-i",  "testsrc2=size=1920x1080:rate=25",
            "-f",  "lavfi",
            "-i",  "sine=frequency=440:sample_rate=48000",
            "-t",  std::to_string(seconds),
            "-ac", "2",
            "-g",  "25"};
}

// H.264 at a constant 50 Mbit/s (filler included), so the size follows the duration.
Input makeH264(const std::string& work, int megabytes, const std::string& home) {
    const int seconds = std::max(3, megabytes * 8 / 50);
    Input input{"H.264 1080p + AAC", work + "/h264.mov", seconds * kFps};
    std::vector<std::string> args = sourceArguments(seconds);
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-b:v", "50M", "-minrate", "50M",
                             "-maxrate", "50M", "-bufsize", "25M", "-x264-params", "nal-hrd=cbr:force-cfr=1",
                             "-pix_fmt", "yuv420p", "-c:a", "aac", input.path});
    return runFfmpeg(args, home) ? input : Input{};
}

// ProRes 422 HQ; its size per second depends on the picture, so the duration is an estimate.
Input makeProRes(const std::string& work, int megabytes, const std::string& home) {
    const int seconds = std::max(3, megabytes * 8 / 64);
    Input input{"ProRes 422 HQ 1080p + PCM", work + "/prores.mov", seconds * kFps};
    std::vector<std::string> args = sourceArguments(seconds);
    args.insert(args.end(), {"-c:v", "prores_ks", "-profile:v", "3", "-c:a", "pcm_s16le", input.path});
    return runFfmpeg(args, home) ? input : Input{};
}

bool writeRequests(const std::string& path, const Input& input, const std::string& output) {
    std::ofstream file(path, std::ios::trunc);
    file << "{\"trims\": [{\"action\": \"trim\", \"TimeMode\": \"frame\", \"MainStreamIndex\": 0, "
            "\"InputFile\": \""
         << input.path << "\", \"OutputFile\": \"" << output
         << "\", \"StartMainStreamFrameIndex\": " << input.frames / 3
         << ", \"EndMainStreamFrameIndex\": " << 2 * input.frames / 3 << "}]}";
    file.close();
    return !file.fail();
}

// Standard error goes to /dev/null while it lives (the engine prints its messages there).
class QuietErrors {
public:
    QuietErrors() : m_saved(dup(STDERR_FILENO)) {
        const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(devNull, STDERR_FILENO);
        close(devNull);
    }
    ~QuietErrors() {
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    int m_saved;
};

// Seconds to sync the file at path and its folder to the disk.
double syncSeconds(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& synced : {path, std::filesystem::path(path).parent_path().string()}) {
        const int fd = open(synced.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Median seconds of the engine and of ffmpeg on the input; false when a run failed.
bool timeCut(const Input& input, const std::string& work, const std::string& home, double& engine,
             double& ffmpeg) {
    const std::string requests = work + "/requests.json";
    const std::string engineOutput = work + "/engine.mov";
    const std::string ffmpegOutput = work + "/ffmpeg.mov";
    if (!writeRequests(requests, input, engineOutput)) {
        return false;
    }
    const std::vector<std::string> engineArgs = {DM_DESKTOP_EXE, "-ffzintoTool", requests,
                                                 work + "/responses.json"};
    const std::vector<std::string> ffmpegArgs = {"ffmpeg",
                                                 "-nostdin",
                                                 "-loglevel",
                                                 "error",
                                                 "-y",
                                                 "-ss",
                                                 std::to_string(double(input.frames / 3) / kFps),
                                                 "-to",
                                                 std::to_string(double(2 * input.frames / 3) / kFps),
                                                 "-i",
                                                 input.path,
                                                 "-c",
                                                 "copy",
                                                 ffmpegOutput};
    std::vector<double> engineTimes;
    std::vector<double> ffmpegTimes;
    for (int run = 0; run < kRuns; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool engineTurn = (run + turn) % 2 == 0;
            const QuietErrors quiet;
            const dmbench::ChildRun child = dmbench::runWithHome(engineTurn ? engineArgs : ffmpegArgs, home);
            if (!child.ok) {
                return false;
            }
            if (engineTurn) {
                engineTimes.push_back(child.seconds);
            } else {
                ffmpegTimes.push_back(child.seconds + syncSeconds(ffmpegOutput));
            }
        }
        std::printf("  run %d: -ffzintoTool %.3f s, ffmpeg %.3f s\n", run + 1, engineTimes.back(),
                    ffmpegTimes.back());
    }
    engine = median(engineTimes);
    ffmpeg = median(ffmpegTimes);
    std::printf("  output sizes: -ffzintoTool %.1f MB, ffmpeg %.1f MB\n",
                std::filesystem::file_size(engineOutput) / 1e6,
                std::filesystem::file_size(ffmpegOutput) / 1e6);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 320;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string work = dmbench::makeWorkFolder(folder, "ffzintoToolBenchmark");
    if (megabytes <= 0 || work.empty()) {
        std::cerr << "usage: ffzintoToolBenchmark [megabytes] [work folder]\n";
        return 1;
    }
    const std::string home = work + "/home";
    std::filesystem::create_directories(home);
    std::printf("making the inputs in %s\n", work.c_str());
    const Input inputs[] = {makeH264(work, megabytes, home), makeProRes(work, megabytes, home)};
    int status = 0;
    for (const Input& input : inputs) {
        if (input.path.empty()) {
            std::cerr << "ffmpeg could not make an input\n";
            status = 1;
            continue;
        }
        std::printf("%s, %.0f MB, %d frames, frames %d to %d:\n", input.label,
                    std::filesystem::file_size(input.path) / 1e6, input.frames, input.frames / 3,
                    2 * input.frames / 3);
        double engine = 0;
        double ffmpeg = 0;
        if (!timeCut(input, work, home, engine, ffmpeg)) {
            std::cerr << "a cut failed\n";
            status = 1;
            continue;
        }
        std::printf("  median of %d runs: -ffzintoTool %.3f s, ffmpeg -c copy %.3f s, ratio %.3f\n", kRuns,
                    engine, ffmpeg, engine / ffmpeg);
    }
    std::filesystem::remove_all(work);
    return status;
}
