#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace r3d_standin {

struct AudioSpec {
    size_t channels = 0;
    uint64_t sampleCount = 0;
    size_t maxBlockSize = 0;
};

// A stand-in R3D clip: a JSON text with an ".R3D" name holding the clip's figures, its metadata pairs
// and the statuses a trim is made to answer (refused at once, or ended with an error).
struct ClipSpec {
    std::string path;
    std::string jsonText;
    uint64_t frameCount = 0;
    size_t width = 0;
    size_t height = 0;
    uint32_t rateNumerator = 25;
    uint32_t rateDenominator = 1;
    std::string timecode = "00:00:00:00";
    std::optional<float> timecodeRate;
    size_t videoTrackCount = 1;
    std::optional<AudioSpec> audio;
    std::vector<std::pair<std::string, std::string>> metadata;
    std::optional<bool> rmdSidecarPresent;
    int createStatus = 0;
    int finalStatus = 2;
    // How long a trim waits before each frame and before its last call, so that a test can stop the
    // program while it trims.
    uint32_t trimFrameMs = 0;

    // Empty when the file is missing (status 1) or is not a stand-in clip (status 2).
    static std::optional<ClipSpec> load(const std::string& path, int& loadStatus);

    float frameRate() const;
    // The timecode of a frame, counted from the clip's first one, in whole frames of the nominal rate.
    std::string timecodeOfFrame(uint64_t frame) const;
    // Frames first to last (both kept) as a new clip whose timecode starts at the first one.
    bool writeTrimmed(const std::string& outputPath, uint64_t first, uint64_t last) const;
};

// The clip's name without its extension and without a trailing "_" and three digits: the name its RMD
// sidecar and its trimmed files share.
std::string clipBaseName(const std::string& clipPath);
// The folder of the clip with its base name and ".RMD".
std::string rmdPathOf(const std::string& clipPath);

} // namespace r3d_standin
