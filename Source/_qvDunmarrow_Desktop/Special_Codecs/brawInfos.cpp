/*
 * Describes one BRAW clip as JSON: its source settings, its video figures and its audio figures.
 * The entry function registers the path with Global_Manager, fetches the clip and its settings,
 * and hands both to a helper that fills the caller's object, then closes the clip. Audio is read
 * straight from the SDK's clip interface, while the video figures come from fields the registered
 * clip already holds. The float frame rate is also turned into an exact fraction where one can be
 * found.
 */
#include "Special_Codecs/brawInfos.h"

#include "Desktop_Utils.h"
#include "Manager/Manager.h"
#include "Manager/zkComPtr.h"
#include "Special_Codecs/ClipInfosJson.h"
#include "Utils/QvLogSite.h"

#include <climits>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace {

constexpr QvLogSite kLog(__FILE__, "getBRAWInfos");

using ClipInfosJson::flagText;
using ClipInfosJson::sixDecimals;

// A double as a stream prints it by default: six significant digits, no trailing zeros.
std::string defaultNotation(double value) {
    std::ostringstream text;
    // The classic locale keeps the decimal point a "." and adds no digit grouping, whatever the
    // global locale is.
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// Both bounds are exact as doubles, so the ends are included. Infinities and NaN give false, which
// makes the casts that follow this test well defined.
bool fitsInt(double value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}

// Taking the array by reference keeps its size N; a plain pointer would not match.
template <size_t N>
qvUtf8String fixedText(const char (&field)[N]) {
    return qvUtf8String::FromFixedUtf8CharArray(field);
}

// Every value becomes text here, numbers and flags included, drawn from three levels: the settings
// themselves, the clip attributes with their gamma controls, and the frame attributes.
ClipInfosJson::MetadataPairs settingsPairs(const zkSettingsInitData& settings) {
    const zkClipAttributes& clip = settings.clipAttributes;
    const zkGammaControlsValues& curve = clip.gammaControls;
    const zkFrameAttributes& frame = settings.frameAttributes;
    return {{"timecode", fixedText(settings.timecode)},
            {"embeddedLutAvailable", flagText(settings.embeddedLutAvailable)},
            {"sidecarLutAvailable", flagText(settings.sidecarLutAvailable)},
            {"timecodeIsDropFrame", flagText(settings.timecodeIsDropFrame)},
            {"gamut", fixedText(clip.gamut)},
            {"gamma", fixedText(clip.gamma)},
            {"iso", std::to_string(frame.iso)},
            {"exposure", sixDecimals(frame.exposure)},
            {"highlightRecovery", flagText(clip.highlightRecovery)},
            {"lut", fixedText(clip.lut)},
            {"colorTemp", std::to_string(frame.colorTemp)},
            {"tint", std::to_string(frame.tint)},
            {"saturation", sixDecimals(curve.saturation)},
            {"contrast", sixDecimals(curve.contrast)},
            {"midpoint", sixDecimals(curve.midpoint)},
            {"highlight", sixDecimals(curve.highlight)},
            {"shadow", sixDecimals(curve.shadow)},
            {"whiteLvl", sixDecimals(curve.whiteLvl)},
            {"blackLvl", sixDecimals(curve.blackLvl)},
            {"useVideoBlackLvl", flagText(curve.useVideoBlackLvl)}};
}

// All 0 when the clip gives no audio interface.
ClipInfosJson::Audio readAudio(IBlackmagicRawClip* clip) {
    ClipInfosJson::Audio audio;
    zkComPtr<IBlackmagicRawClipAudio> clipAudio;
    // The null test must come first, as the query goes through clip. A failure is logged but does
    // not stop the description: the caller still gets its streams.
    if (clip == nullptr || clip->QueryInterface(IID_IBlackmagicRawClipAudio, clipAudio.outVoid()) != S_OK ||
        !clipAudio) {
        kLog.log(QV_LOG_ERR, "Impossible to query IBlackmagicRawClipAudio interface");
        return audio;
    }
    clipAudio->GetAudioChannelCount(&audio.channels);
    clipAudio->GetAudioSampleCount(&audio.sampleCount);
    clipAudio->GetAudioSampleRate(&audio.sampleRate);
    clipAudio->GetAudioBitDepth(&audio.bitsPerSample);
    return audio;
}

void describe(QV_JSON& json, rapidjson::Value& object, const qvBRAW_Clip& clip,
              const zkSettingsInitData& settings) {
    ClipInfosJson::addResult(json, object);
    ClipInfosJson::addMetadata(json, object, settingsPairs(settings));
    ClipInfosJson::Video video;
    video.frameCount = clip.m_frameCount;
    video.frameRate = clip.m_frameRate;
    video.width = clip.m_width;
    video.height = clip.m_height;
    video.exactRate = brawExactFrameRate(clip.m_frameRate);
    // A rate of 0 counts as whole and yields 0/1, which is no usable rate, so it is dropped before
    // the streams are written.
    if (video.exactRate && video.exactRate->first == 0)
        video.exactRate.reset();
    ClipInfosJson::addStreams(json, object, ClipInfosJson::kBRAW, video, readAudio(clip.m_BM));
}

} // namespace

std::optional<std::pair<int32_t, int32_t>> brawExactFrameRate(float frameRate) {
    const double rate = frameRate;
    const double rounded = std::round(rate);
    if (rounded == rate)
        return fitsInt(rate) ? std::optional(std::make_pair(static_cast<int32_t>(rate), 1)) : std::nullopt;
    // For 23.976, rounded is 24 and ntsc is 24000/1001, about 23.97602; the gap of about 0.00002
    // passes, giving 24000/1001. For 25.5, rounded is 26 and ntsc about 25.974, so no exact rate
    // is returned.
    const double ntsc = rounded * 1000.0 / 1001.0;
    kLog.log(QV_LOG_INFO, "Framerate is not rounded ! ", [rate] { return defaultNotation(rate); });
    kLog.log(QV_LOG_INFO, "Associated NTSC framerate : ", [ntsc] { return defaultNotation(ntsc); });
    if (std::fabs(ntsc - rate) < 0.001) {
        kLog.log(QV_LOG_INFO, "Detected as NTSC");
        // The product is tested as a double before it is computed in int, where an overflow would
        // be undefined.
        if (!fitsInt(rounded * 1000.0))
            return std::nullopt;
        return std::make_pair(static_cast<int32_t>(rounded) * 1000, 1001);
    }
    kLog.log(QV_LOG_ERR, "Framerate not rounded and not NTSC !!");
    return std::nullopt;
}

QvResult getBRAWInfos(const qvUtf8String& path, QV_JSON& json, rapidjson::Value& object) {
    uint64_t id = 0;
    if (Global_Manager == nullptr || Global_Manager->AddClipIfNew(path, id, nullptr) != 0) {
        kLog.log(QV_LOG_ERR, "Clip Add failed");
        return QvResult::error("Adding Clip failed");
    }
    const std::shared_ptr<qvBRAW_Clip> clip = Global_Manager->GetClip(id);
    bool generated = false;
    std::shared_ptr<zkSettingsInitData> settings;
    QvResult result;
    // The order matters: the clip is tested before its data is requested, and settings only after
    // the call that fills it.
    if (clip == nullptr || Global_Manager->getAllDataFromClip(generated, id, true, settings, false).isError ||
        settings == nullptr) {
        result = kLog.error("Impossible to get Source Settings Init Data");
    } else {
        describe(json, object, *clip, *settings);
    }
    // Both branches reach this, so a failure to read the settings closes the clip too.
    Global_Manager->CloseClip(clip);
    return result;
}
