/*
 * Opens an R3D clip through the R3D SDK and fills its JSON object from one list of key and value
 * pairs. The whole list is first written out as metadata; it is then searched again for the exact
 * frame rate and the audio format, which reach the stream description as numbers. Nothing is added
 * to the object before the clip has loaded, so a failed load returns an error and leaves it as it
 * came.
 */
#include "Special_Codecs/r3dInfos.h"

#include "Special_Codecs/ClipInfosJson.h"
#include "Special_Codecs/R3DSDK.h"
#include "Utils/QvLogSite.h"

#include <climits>
#include <string>

namespace {

constexpr QvLogSite kLog(__FILE__, "getR3DInfos");

using ClipInfosJson::MetadataPairs;

// An optional '-' and digits only, within the int range.
bool readInt(const qvUtf8String& text, int32_t& out) {
    // long can be wider than 32 bits, so the range is checked before the cast narrows the value.
    // On failure out keeps its old value, which the callers rely on.
    long value = 0;
    if (!text.IsInt() || !text.ToInt(value) || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

MetadataPairs readMetadata(const R3DSDK::Clip& clip) {
    // The timecode of frame 0 goes first, then the SDK's items in their own order.
    MetadataPairs pairs{{"timecode", clip.AbsoluteTimecode(0)}};
    const size_t count = clip.MetadataCount();
    for (size_t i = 0; i < count; ++i)
        pairs.emplace_back(clip.MetadataItemKey(i), clip.MetadataItemAsString(i));
    if (kLog.isActive(QV_LOG_INFO)) {
        kLog.log(QV_LOG_INFO, "R3D Metadata infos : ");
        for (const auto& [key, value] : pairs)
            kLog.log(QV_LOG_INFO, "    - ", key, " : ", value);
    }
    return pairs;
}

// The rate items; a text that is not an int counts as -1. Stops once both were seen.
std::optional<std::pair<int32_t, int32_t>> exactRate(const MetadataPairs& pairs) {
    // 0 stands for not seen yet. A bad text becomes -1 so that it still ends the search, and the
    // final test then refuses it: "24000" and "1001" give the pair 24000, 1001, while "24000" and
    // "abc" give none.
    int32_t numerator = 0;
    int32_t denominator = 0;
    for (const auto& [key, value] : pairs) {
        if (key == "framerate_numerator") {
            if (!readInt(value, numerator))
                numerator = -1;
            if (denominator != 0)
                break;
        } else if (key == "framerate_denominator") {
            if (!readInt(value, denominator))
                denominator = -1;
            if (numerator != 0)
                break;
        }
    }
    if (numerator > 0 && denominator > 0)
        return std::make_pair(numerator, denominator);
    return std::nullopt;
}

// The sample rate and size items; a text that is not an int leaves the value as it was.
void readAudioItems(const MetadataPairs& pairs, ClipInfosJson::Audio& audio) {
    // 0 again means not seen. An unreadable text leaves 0, so the loop merely runs on to the end
    // of the list, and that 0 is what audio receives.
    int32_t sampleRate = 0;
    int32_t sampleSize = 0;
    for (const auto& [key, value] : pairs) {
        if (key == "samplerate") {
            readInt(value, sampleRate);
            if (sampleSize != 0)
                break;
        } else if (key == "sample_size") {
            readInt(value, sampleSize);
            if (sampleRate != 0)
                break;
        }
    }
    audio.sampleRate = static_cast<uint32_t>(sampleRate);
    audio.bitsPerSample = static_cast<uint32_t>(sampleSize);
}

} // namespace

QvResult getR3DInfos(const qvUtf8String& path, QV_JSON& json, rapidjson::Value& clipObject) {
    R3DSDK::Clip clip(path.c_str());
    if (clip.Status() != R3DSDK::LoadOk)
        return QvResult::error("Error while loading Clip. Status : " + std::to_string(clip.Status()));
    kLog.log(QV_LOG_INFO, "R3D Clip loaded with success");
    ClipInfosJson::addResult(json, clipObject);
    kLog.log(QV_LOG_INFO, "Getting R3D Metadata");
    MetadataPairs pairs = readMetadata(clip);
    pairs.emplace_back("videoTrackCount", std::to_string(clip.VideoTrackCount()));
    pairs.emplace_back("timecodeFrameRate", ClipInfosJson::sixDecimals(clip.TimecodeFramerate()));
    size_t maxBlockSize = 0;
    // The call is made for the size it writes through the pointer; the block count it returns is
    // not used.
    clip.AudioBlockCountAndSize(&maxBlockSize);
    pairs.emplace_back("audioBlocksMaxSize", std::to_string(maxBlockSize));
    ClipInfosJson::addMetadata(json, clipObject, pairs);

    ClipInfosJson::Video video;
    video.frameCount = clip.VideoFrameCount();
    video.frameRate = clip.VideoAudioFramerate();
    video.width = static_cast<uint32_t>(clip.Width());
    video.height = static_cast<uint32_t>(clip.Height());
    video.exactRate = exactRate(pairs);
    ClipInfosJson::Audio audio;
    audio.sampleCount = clip.AudioSampleCount();
    // Without samples the channel count, sample rate and sample size keep the defaults of Audio,
    // even if the metadata names them.
    if (audio.sampleCount != 0) {
        audio.channels = static_cast<uint32_t>(clip.AudioChannelCount());
        readAudioItems(pairs, audio);
    }
    ClipInfosJson::addStreams(json, clipObject, ClipInfosJson::kR3D, video, audio);
    clip.Close();
    return QvResult::success();
}
