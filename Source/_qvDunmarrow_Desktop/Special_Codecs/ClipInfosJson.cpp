/*
 * Builds the parts of one clip's JSON object: its result, its metadata and its streams. The three
 * add functions are independent, and each attaches one finished member to the caller's clip
 * object. Video and audio streams share the same opening members from streamHead and then add
 * their own figures.
 */
#include "Special_Codecs/ClipInfosJson.h"

namespace ClipInfosJson {

namespace {

rapidjson::Value streamHead(QV_JSON& json, const char* type, uint32_t index, const Codec& codec) {
    rapidjson::Value stream;
    json.createEmptyObject(stream);
    json.addStringToObject(stream, "Type", type);
    json.addUintToObject(stream, "Index", index);
    json.addStringToObject(stream, "Codec", codec.name);
    // Signed, unlike the index: the ids of kR3D and kBRAW are -2 and -1.
    json.addIntToObject(stream, "codec_id", codec.id);
    json.addStringToObject(stream, "codec_tag", codec.tag);
    json.addUintToObject(stream, "Supported", 1);
    return stream;
}

// The video stream takes index 0, the one addResult names as "MainStreamIndex"; the two must stay
// in step.
rapidjson::Value videoStream(QV_JSON& json, const Codec& codec, const Video& video) {
    rapidjson::Value stream = streamHead(json, "Video", 0, codec);
    json.addUint64ToObject(stream, "nb_frames", video.frameCount);
    json.addFloatToObject(stream, "frameRateFloat", video.frameRate);
    json.addUintToObject(stream, "width", video.width);
    json.addUintToObject(stream, "height", video.height);
    // "r_frame_rate" is left out when the exact rate is unknown, so a reader can then rely on
    // "frameRateFloat" only. A rate of 24000/1001 is written as num 24000 and den 1001.
    if (video.exactRate) {
        rapidjson::Value rate;
        json.createEmptyObject(rate);
        json.addIntToObject(rate, "num", video.exactRate->first);
        json.addIntToObject(rate, "den", video.exactRate->second);
        json.addObjectToObject(stream, "r_frame_rate", rate);
    }
    return stream;
}

rapidjson::Value audioStream(QV_JSON& json, const Codec& codec, const Audio& audio) {
    rapidjson::Value stream = streamHead(json, "Audio", 1, codec);
    json.addUintToObject(stream, "channels", audio.channels);
    // Counted in samples, not seconds: two seconds at 48000 Hz are written as 96000.
    json.addUint64ToObject(stream, "duration", audio.sampleCount);
    json.addUintToObject(stream, "sample_rate", audio.sampleRate);
    json.addUintToObject(stream, "bits_per_coded_sample", audio.bitsPerSample);
    return stream;
}

} // namespace

void addResult(QV_JSON& json, rapidjson::Value& clip) {
    rapidjson::Value result;
    json.createEmptyObject(result);
    json.addUintToObject(result, "MainStreamIndex", 0);
    json.addObjectToObject(clip, "Result", result);
}

void addMetadata(QV_JSON& json, rapidjson::Value& clip, const MetadataPairs& pairs) {
    rapidjson::Value metadata;
    // Made before the loop, so a clip without pairs still gets an empty "metadata" object.
    json.createEmptyObject(metadata);
    for (const auto& [key, value] : pairs)
        json.addStringUTF8ToObject(metadata, key, value);
    json.addObjectToObject(clip, "metadata", metadata);
}

void addStreams(QV_JSON& json, rapidjson::Value& clip, const Codec& codec, const Video& video,
                const Audio& audio) {
    rapidjson::Value streams;
    json.createEmptyArray(streams);
    rapidjson::Value video0 = videoStream(json, codec, video);
    json.addObjectToArray(streams, video0);
    // The sample count alone decides: a clip with channels but no samples gets a "Streams" array
    // holding just the video.
    if (audio.sampleCount != 0) {
        rapidjson::Value audio1 = audioStream(json, codec, audio);
        json.addObjectToArray(streams, audio1);
    }
    json.addArrayToObject(clip, "Streams", streams);
}

const char* flagText(bool value) {
    return value ? "1" : "0";
}

// The float's own rounding can show in the last digits: the float nearest to 59.94 gives
// "59.939999".
qvUtf8String sixDecimals(float value) {
    return qvUtf8String::DoubleToString(value, 6);
}

} // namespace ClipInfosJson
