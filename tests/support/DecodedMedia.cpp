#include "support/DecodedMedia.h"

#include "support/TestMedia.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace dmtest {

namespace {

constexpr float kImpulseThreshold = 0.4f;
constexpr long kPeakWindow = 200;
constexpr long kImpulseGap = 1000;

// The index of the largest magnitude within kPeakWindow samples after from.
long peakAfter(const std::vector<float>& samples, long from) {
    const long end = std::min<long>(static_cast<long>(samples.size()), from + kPeakWindow);
    long peak = from;
    for (long i = from; i < end; ++i) {
        if (std::fabs(samples[i]) > std::fabs(samples[peak])) {
            peak = i;
        }
    }
    return peak;
}

} // namespace

std::vector<std::string> videoFrameHashes(const std::string& path) {
    std::istringstream lines(
        ffmpegOutput({"-noautorotate", "-i", path, "-map", "0:v:0", "-f", "framemd5", "-"}));
    std::vector<std::string> hashes;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != '#') {
            hashes.push_back(line.substr(line.rfind(',') + 1));
        }
    }
    for (std::string& hash : hashes) {
        hash.erase(0, hash.find_first_not_of(' '));
    }
    return hashes;
}

std::vector<float> decodedAudio(const std::string& path) {
    const std::string bytes = ffmpegOutput({"-i", path, "-map", "0:a:0", "-ac", "1", "-f", "f32le", "-"});
    std::vector<float> samples(bytes.size() / sizeof(float));
    memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

Peak peakNear(const std::vector<float>& samples, long position, long radius) {
    Peak peak;
    const long end = std::min<long>(static_cast<long>(samples.size()), position + radius + 1);
    for (long i = std::max<long>(0, position - radius); i < end; ++i) {
        if (std::fabs(samples[i]) > peak.magnitude) {
            peak = {i, std::fabs(samples[i])};
        }
    }
    return peak;
}

std::vector<long> impulsePositions(const std::vector<float>& samples) {
    std::vector<long> positions;
    for (const Peak& peak : peaksAbove(samples, kImpulseThreshold, kImpulseGap)) {
        positions.push_back(peak.position);
    }
    return positions;
}

std::vector<Peak> peaksAbove(const std::vector<float>& samples, float level, long gap) {
    std::vector<Peak> peaks;
    for (long i = 0; i < static_cast<long>(samples.size());) {
        if (std::fabs(samples[i]) < level) {
            ++i;
            continue;
        }
        const long peak = peakAfter(samples, std::max<long>(0, i - kPeakWindow / 2));
        peaks.push_back({peak, std::fabs(samples[peak])});
        i = peak + gap;
    }
    return peaks;
}

} // namespace dmtest
