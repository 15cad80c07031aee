#pragma once

#include "Manager/BlackmagicRawAPI.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace braw_standin {

using AttributeValue = std::variant<double, std::string>;

// One processing attribute of a clip or a frame: its value, range, list and read-only flag.
struct AttributeSpec {
    BlackmagicRawVariantType type = BlackmagicRawVariantType::Empty;
    std::optional<AttributeValue> value;
    std::optional<AttributeValue> minimum;
    std::optional<AttributeValue> maximum;
    std::optional<std::vector<AttributeValue>> list;
    bool readOnly = false;
};
using AttributeMap = std::map<uint32_t, AttributeSpec>;

// One metadata entry: a number, a text or an array of numbers of one type.
struct MetadataSpec {
    std::string key;
    BlackmagicRawVariantType type = BlackmagicRawVariantType::Empty;
    bool isArray = false;
    std::vector<double> numbers;
    std::string text;
};

struct ToneCurveSpec {
    std::string gamma;
    uint16_t colorScienceGen = 0;
    float values[7] = {}; // contrast, saturation, midpoint, highlights, shadows, black level, white level
    uint16_t videoBlackLevel = 0;
};

struct ResolutionSpec {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t scale = 0;
};

struct AudioSpec {
    uint32_t bitDepth = 0;
    uint32_t channelCount = 0;
    uint32_t sampleRate = 0;
    uint64_t sampleCount = 0;
};

// A stand-in clip file: a JSON text with a ".braw" name that holds the clip's figures and a map of
// injected failures (call name, or call name "." attribute code, to result code).
struct ClipSpec {
    std::string path;
    std::string jsonText;
    uint32_t width = 0;
    uint32_t height = 0;
    float frameRate = 0.0f;
    uint64_t frameCount = 0;
    std::vector<ResolutionSpec> resolutions;
    std::string startTimecode = "00:00:00:00";
    bool dropFrame = false;
    std::string cameraType;
    std::optional<AudioSpec> audio;
    std::vector<MetadataSpec> metadata;
    std::vector<MetadataSpec> frameMetadata;
    AttributeMap clipAttributes;
    AttributeMap frameAttributes;
    std::vector<ToneCurveSpec> toneCurves;
    bool hasPost3DLUT = false;
    std::vector<float> lutTable = std::vector<float>(2 * 2 * 2 * 3, 0.5f);
    std::vector<uint32_t> bitStreamSizes;
    uint32_t bitStreamSize = 4096;
    HRESULT trimResult = S_OK;
    // How long a trim job waits before each progress step and before its completion, so that a test can
    // stop the program while it trims.
    uint32_t trimStepMs = 0;
    std::map<std::string, HRESULT> failures;
    bool sidecarAttached = false;

    // Null when the file is not a stand-in clip.
    static std::shared_ptr<const ClipSpec> load(const std::string& path);

    // The injected result of a call (for one attribute when given), S_OK when none.
    HRESULT failure(const std::string& call, uint32_t attribute = 0) const;
    HRESULT bitStreamSizeFor(uint64_t frameIndex, uint32_t* size) const;
    uint32_t startFrameNumber() const;
    std::string timecodeForFrame(uint64_t frameIndex) const;
    // The resolution of a scale: the first one listed with it.
    const ResolutionSpec* resolutionForScale(uint32_t scale) const;
    // Writes frames [first, first + count) as a new clip whose timecode starts at the first one.
    bool writeTrimmed(const std::string& outputPath, uint64_t first, uint64_t count) const;
};

// The Variant type of an attribute code; empty for codes the stand-in does not know.
BlackmagicRawVariantType attributeType(uint32_t attribute);

} // namespace braw_standin
