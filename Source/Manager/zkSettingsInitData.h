#pragma once

#include "Manager/zkAttributes.h"
#include "Utils/QV_JSON.h"

#include <cstdint>
#include <utility>

// A clip's source settings: the camera's processing values (in the zkAttributes base), the choices the
// clip offers, the SDK's tone curve of each gamma, the ranges and read-only flags of the adjustable
// values and the timecode of the first frame. Filled in two phases by SourceSettingsInitialization.
// Made with make_shared only, so it is always destroyed as itself. Every count is at most the size of
// its list.
class zkSettingsInitData final : public zkAttributes {
public:
    static constexpr uint32_t kMaxColorSciences = 2;
    static constexpr uint32_t kMaxGamuts = 14;
    static constexpr uint32_t kMaxGammas = 16;
    static constexpr uint32_t kMaxIsos = 30;

    uint16_t colorScienceList[kMaxColorSciences] = {};
    uint32_t colorScienceCount = 0;
    char gamutList[kMaxGamuts][64] = {};
    uint32_t gamutCount = 0;
    char gammaList[kMaxGammas][64] = {};
    uint32_t gammaCount = 0;
    uint32_t isoList[kMaxIsos] = {};
    uint32_t isoCount = 0;
    bool isoIsReadOnly = false;
    // Entry i of table g: whether the SDK gave the tone curve of gamma i under colour science g, and it.
    std::pair<bool, zkGammaControlsValues> gammaControlsPerPreset[kMaxColorSciences][kMaxGammas];
    uint32_t colorTempMax = 0;
    uint32_t colorTempMin = 0;
    bool colorTempIsReadOnly = false;
    int16_t tintMax = 0;
    int16_t tintMin = 0;
    bool tintIsReadOnly = false;
    float exposureMax = 0.0f;
    float exposureMin = 0.0f;
    zkGammaControlsValues gammaControlsMax;
    zkGammaControlsValues gammaControlsMin;
    bool highlightRecoveryIsReadOnly = false;
    bool embeddedLutAvailable = false;
    bool sidecarLutAvailable = false;
    int32_t timecodeFrames = -1;
    bool timecodeIsDropFrame = false;
    bool hasSidecar = false;
    uint32_t multiCardFiles = 0;

    // Adds the record's keys to the object, which the caller made an object.
    virtual void fillInfosIntoJSONObject(QV_JSON& json, rapidjson::Value& object);
};
