/*
 * Writes part of a clip's settings record as JSON: the ISO list, the read-only flags, the tone
 * curves, the LUT and timecode facts, and the camera's own values in a nested "cameraMetadata"
 * object. The tone curves and the camera values share one helper for their seven numbers. Nested
 * values are built first and then added to their parent, so the caller's object receives finished
 * pieces.
 */
#include "Manager/zkSettingsInitData.h"

#include <string>
#include <vector>

namespace {

// N is deduced from the array itself, so this takes the record's fixed char fields but not a plain
// pointer.
template <size_t N>
qvUtf8String text(const char (&field)[N]) {
    return qvUtf8String::FromFixedUtf8CharArray(field);
}

// Adds the seven numbers straight to the given object. useVideoBlackLvl is left to the callers
// because they write it differently: a boolean in the presets, an unsigned number in the camera
// values.
void addToneCurve(QV_JSON& json, rapidjson::Value& object, const zkGammaControlsValues& curve) {
    json.addFloatToObject(object, "saturation", curve.saturation);
    json.addFloatToObject(object, "contrast", curve.contrast);
    json.addFloatToObject(object, "midpoint", curve.midpoint);
    json.addFloatToObject(object, "highlight", curve.highlight);
    json.addFloatToObject(object, "shadow", curve.shadow);
    json.addFloatToObject(object, "whiteLvl", curve.whiteLvl);
    json.addFloatToObject(object, "blackLvl", curve.blackLvl);
}

} // namespace

void zkSettingsInitData::fillInfosIntoJSONObject(QV_JSON& json, rapidjson::Value& object) {
    // The count is capped at the array's size, so the copy cannot run past isoList even if
    // isoCount were larger.
    const std::vector<uint32_t> isos(isoList, isoList + std::min(isoCount, kMaxIsos));
    json.addUintArrayToObject(object, "isoList", isos);
    json.addUintToObject(object, "isoIsReadOnly", isoIsReadOnly);
    json.addUintToObject(object, "highlightRecoveryIsReadOnly", highlightRecoveryIsReadOnly);
    json.addUintToObject(object, "colorTempIsReadOnly", colorTempIsReadOnly);
    json.addUintToObject(object, "tintIsReadOnly", tintIsReadOnly);
    rapidjson::Value presets;
    json.createEmptyArray(presets);
    // Each colour science adds one object, even an empty one, so the array position stays the
    // index g of the table.
    for (const auto& table : gammaControlsPerPreset) {
        rapidjson::Value entries;
        json.createEmptyObject(entries);
        for (uint32_t i = 0; i < kMaxGammas; ++i) {
            // Gammas without a curve are left out, so a reader must look entries up by key and not
            // by position.
            if (!table[i].first)
                continue;
            rapidjson::Value curve;
            json.createEmptyObject(curve);
            addToneCurve(json, curve, table[i].second);
            json.addBoolToObject(curve, "useVideoBlackLvl", table[i].second.useVideoBlackLvl);
            // The key is the gamma's index as text: curves for gammas 3 and 5 under the first
            // science alone give [{"3":..., "5":...}, {}].
            json.addObjectToObject(entries, std::to_string(i), curve);
        }
        json.addObjectToArray(presets, entries);
    }
    json.addArrayToObject(object, "gammaControlsPerPreset", presets);
    json.addUintToObject(object, "embeddedLutAvailable", embeddedLutAvailable);
    json.addUintToObject(object, "sidecarLutAvailable", sidecarLutAvailable);
    json.addStringToObject(object, "timecode", text(timecode));
    json.addInt64ToObject(object, "timecodeFrames", timecodeFrames);
    json.addUintToObject(object, "timecodeIsDropFrame", timecodeIsDropFrame);
    json.addUintToObject(object, "hasSidecar", hasSidecar);
    json.addUintToObject(object, "multiCardFiles", multiCardFiles);

    rapidjson::Value camera;
    json.createEmptyObject(camera);
    json.addUintToObject(camera, "colorScience", clipAttributes.colorScience);
    json.addStringToObject(camera, "gamut", text(clipAttributes.gamut));
    json.addUintToObject(camera, "gamutCompressionEnabled", clipAttributes.gamutCompressionEnabled);
    json.addStringToObject(camera, "gamma", text(clipAttributes.gamma));
    json.addUintToObject(camera, "iso", frameAttributes.iso);
    json.addFloatToObject(camera, "exposure", frameAttributes.exposure);
    json.addUintToObject(camera, "highlightRecovery", clipAttributes.highlightRecovery);
    json.addStringToObject(camera, "lut", text(clipAttributes.lut));
    json.addUintToObject(camera, "colorTemp", frameAttributes.colorTemp);
    json.addIntToObject(camera, "tint", frameAttributes.tint);
    // Here the curve's keys lie flat beside "iso" and "lut", not in an object of their own.
    addToneCurve(json, camera, clipAttributes.gammaControls);
    json.addUintToObject(camera, "useVideoBlackLvl", clipAttributes.gammaControls.useVideoBlackLvl);
    json.addObjectToObject(object, "cameraMetadata", camera);
}
