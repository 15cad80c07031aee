#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QV_JSON.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The members of one clip's object in the "-show_metadata" document, with the stream keys of the
// FFmpeg engine's information response.
namespace ClipInfosJson {

using MetadataPairs = std::vector<std::pair<qvUtf8String, qvUtf8String>>;

// "Codec", "codec_id" and "codec_tag" of a format's streams.
struct Codec {
    const char* name;
    int32_t id;
    const char* tag;
};
inline constexpr Codec kR3D{"R3D", -2, "r3d"};
inline constexpr Codec kBRAW{"BRAW", -1, "braw"};

struct Video {
    uint64_t frameCount = 0;
    float frameRate = 0.0f;
    uint32_t width = 0;
    uint32_t height = 0;
    // Numerator and denominator, when the exact rate is known.
    std::optional<std::pair<int32_t, int32_t>> exactRate;
};

struct Audio {
    uint32_t channels = 0;
    uint64_t sampleCount = 0;
    uint32_t sampleRate = 0;
    uint32_t bitsPerSample = 0;
};

// "Result": {"MainStreamIndex": 0}.
void addResult(QV_JSON& json, rapidjson::Value& clip);
// "metadata" with every pair as a string member, in order.
void addMetadata(QV_JSON& json, rapidjson::Value& clip, const MetadataPairs& pairs);
// "Streams": the video stream and, when there are audio samples, the audio stream.
void addStreams(QV_JSON& json, rapidjson::Value& clip, const Codec& codec, const Video& video,
                const Audio& audio);

// "0" or "1".
const char* flagText(bool value);
// Fixed notation with six decimals.
qvUtf8String sixDecimals(float value);

} // namespace ClipInfosJson
