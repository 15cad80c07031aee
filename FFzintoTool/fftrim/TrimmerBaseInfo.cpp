/*
 * Describes an opened input as JSON: the container's format and metadata, then one object per
 * stream with its type, timing, picture or sound properties and codec. getInfo walks the streams
 * of inputContext and sends each to the video, audio or data method, then to the codec method, and
 * these all write into the object it hands them. Most values come straight from the stream
 * headers. Packets are read in two cases only: for an exact frame count, and to find a picture
 * size the header leaves at zero. Both seek to the beginning first and leave the read position
 * moved, so later reading must seek for itself.
 */
#include "fftrim/TrimmerBase.h"

#include "fftrim/AvPacket.h"
#include "fftrim/Exception2.h"
#include "fftrim/FrameInfo.h"
#include "fftrim/SingleStreamReading.h"
#include "fftrim/TrimmerCallbacks.h"

#include <cJSON.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace Trimmer {

namespace {

// Room for the text of a channel layout, including its closing zero.
constexpr size_t kChannelLayoutSize = 1024;

// The caller owns the returned object until it attaches it to a tree. The empty key with
// AV_DICT_IGNORE_SUFFIX matches every entry, and passing the previous entry back moves the search
// on. A null dictionary gives an empty object.
cJSON* metadataObject(const AVDictionary* metadata) {
    cJSON* object = cJSON_CreateObject();
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(metadata, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        cJSON_AddStringToObject(object, entry->key, entry->value);
    }
    return object;
}

// Kept as two numbers because a quotient would lose exactness: 30000/1001 stays num 30000, den
// 1001.
void addRational(cJSON* object, const char* key, AVRational value) {
    cJSON* rational = cJSON_AddObjectToObject(object, key);
    cJSON_AddNumberToObject(rational, "num", value.num);
    cJSON_AddNumberToObject(rational, "den", value.den);
}

// JSON numbers are held as doubles here, so values are exact up to 2^53 and rounded beyond that.
void addNumber(cJSON* object, const char* key, int64_t value) {
    cJSON_AddNumberToObject(object, key, static_cast<double>(value));
}

// Grouped by the field that is coded first. TB and BT, whose display order differs from their
// coding order, are not told apart from TT and BB.
const char* fieldOrderText(AVFieldOrder order) {
    switch (order) {
    case AV_FIELD_PROGRESSIVE:
        return "Progressive";
    case AV_FIELD_TT:
    case AV_FIELD_TB:
        return "Top field first";
    case AV_FIELD_BB:
    case AV_FIELD_BT:
        return "Bottom field first";
    default:
        return "Unknown";
    }
}

// The codecs whose container frame counts are not trusted when an exact count is asked for.
bool isCountedByReading(AVCodecID id) {
    return id == AV_CODEC_ID_MPEG2VIDEO || id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_VP9 ||
           id == AV_CODEC_ID_HEVC;
}

// The FourCC as written: lowest byte first, ending early at a zero byte.
std::string codecTagText(uint32_t tag) {
    // Example: 0x31637661 gives 0x61, 0x76, 0x63, 0x31, which reads "avc1". A tag of 0 gives an
    // empty text.
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        if (c == '\0') {
            break;
        }
        text += c;
    }
    return text;
}

} // namespace

// Needs an open inputContext and an existing response object. Every input stream gets exactly one
// entry, in input order, so the position in "Streams" equals the stream's index.
void Base::getInfo() {
    const AVInputFormat* format = inputContext->iformat;
    if (format != nullptr) {
        cJSON_AddStringToObject(response, "FormatName", format->name);
        if (format->long_name != nullptr) {
            cJSON_AddStringToObject(response, "FormatLongName", format->long_name);
        }
    }
    cJSON_AddItemToObject(response, "Metadata", metadataObject(inputContext->metadata));
    streams = cJSON_AddArrayToObject(response, "Streams");
    for (unsigned i = 0; i < inputContext->nb_streams; ++i) {
        AVStream* stream = inputContext->streams[i];
        cJSON* object = cJSON_CreateObject();
        // Attached before it is filled, so the array already owns the object if one of the methods
        // below throws.
        cJSON_AddItemToArray(streams, object);
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_AUDIO) {
            // Audio counts as supported only if this FFmpeg build has a decoder for it; video
            // further down is marked supported without that lookup.
            const bool decodable = avcodec_find_decoder(stream->codecpar->codec_id) != nullptr;
            cJSON_AddNumberToObject(object, "Supported", decodable ? 1 : 0);
            _getAudioStreamInfo(stream, object);
        } else if (type != AVMEDIA_TYPE_VIDEO || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            // Cover pictures are video streams by type, but they are listed with the data streams
            // because they hold a still image and no running video.
            cJSON_AddNumberToObject(object, "Supported", 0);
            _getDataStreamInfo(stream, object);
        } else {
            cJSON_AddNumberToObject(object, "Supported", 1);
            _getVideoStreamInfo(stream, object);
        }
        _getStreamCodecInfo(stream, object);
    }
}

void Base::_getVideoStreamInfo(AVStream* stream, cJSON* object) {
    const AVCodecParameters* par = stream->codecpar;
    cJSON_AddStringToObject(object, "Type", "Video");
    cJSON_AddNumberToObject(object, "Index", stream->index);
    cJSON_AddItemToObject(object, "Metadata", metadataObject(stream->metadata));
    addRational(object, "r_frame_rate", stream->r_frame_rate);
    addRational(object, "avg_frame_rate", stream->avg_frame_rate);

    // Only the counting below can set these two, so without it the matching keys are absent, which
    // does not mean that the stream was checked.
    bool duplicateDts = false;
    bool discarded = false;
    // Counting reads the input to its end, so it is done only on request and only for the listed
    // codecs.
    if (ensureFrameNumber && isCountedByReading(par->codec_id)) {
        addNumber(object, "nb_frames",
                  _getVideoStreamFrameNumberAndDetectDTSError(stream, duplicateDts, discarded));
    } else {
        // A container count below 1 means unknown; the duration, in units of the stream's time
        // base, then takes its place.
        addNumber(object, "nb_frames", stream->nb_frames >= 1 ? stream->nb_frames : stream->duration);
    }
    if (duplicateDts) {
        cJSON_AddNumberToObject(object, "contains_dts_duplicate", 1);
    }
    if (discarded) {
        cJSON_AddNumberToObject(object, "contains_discarded_frames", 1);
    }
    addNumber(object, "duration", stream->duration);

    int width = par->width;
    int height = par->height;
    // Detection runs only if both sizes are missing, and may leave them at 0.
    if (width == 0 && height == 0) {
        DetectResolution(stream, &width, &height);
    }
    cJSON_AddNumberToObject(object, "width", width);
    cJSON_AddNumberToObject(object, "height", height);
    cJSON_AddStringToObject(object, "field_order", fieldOrderText(par->field_order));
    // A numerator of 0 stands for an unknown ratio, so the key is left out. The stream's and the
    // codec's ratio are given separately because they may differ.
    if (stream->sample_aspect_ratio.num != 0) {
        addRational(object, "stream_aspect_ratio", stream->sample_aspect_ratio);
    }
    if (par->sample_aspect_ratio.num != 0) {
        addRational(object, "codec_aspect_ratio", par->sample_aspect_ratio);
    }
    if (stream->time_base.num != 0) {
        addRational(object, "time_base", stream->time_base);
    }
    cJSON_AddNumberToObject(object, "color_range", par->color_range);
    cJSON_AddNumberToObject(object, "color_primaries", par->color_primaries);
    cJSON_AddNumberToObject(object, "color_space", par->color_space);
    cJSON_AddNumberToObject(object, "color_trc", par->color_trc);
    cJSON_AddNumberToObject(object, "chroma_location", par->chroma_location);
    cJSON_AddNumberToObject(object, "profile", par->profile);
    cJSON_AddNumberToObject(object, "level", par->level);
}

void Base::_getAudioStreamInfo(AVStream* stream, cJSON* object) {
    const AVCodecParameters* par = stream->codecpar;
    cJSON_AddStringToObject(object, "Type", "Audio");
    cJSON_AddNumberToObject(object, "Index", stream->index);
    cJSON_AddItemToObject(object, "Metadata", metadataObject(stream->metadata));
    if (stream->nb_frames != 0 && par->frame_size != 0) {
        // In samples, not in time base units: 100 frames of 1024 samples give 102400.
        addNumber(object, "CalculatedDuration", stream->nb_frames * par->frame_size);
    }
    addNumber(object, "duration", stream->duration);
    cJSON_AddNumberToObject(object, "sample_rate", par->sample_rate);
    cJSON_AddNumberToObject(object, "channels", par->ch_layout.nb_channels);
    cJSON_AddNumberToObject(object, "bits_per_coded_sample", par->bits_per_coded_sample);
    // Zero-filled so that the text is empty if the layout cannot be described.
    char layout[kChannelLayoutSize] = {};
    av_channel_layout_describe(&par->ch_layout, layout, sizeof layout);
    cJSON_AddStringToObject(object, "channel_layout", layout);
}

void Base::_getDataStreamInfo(AVStream* stream, cJSON* object) {
    cJSON_AddStringToObject(object, "Type", "Data");
    cJSON_AddNumberToObject(object, "Index", stream->index);
    // Tells a cover picture from real data streams, since both carry the type "Data".
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        cJSON_AddTrueToObject(object, "isThumbnailVideoStream");
    }
    cJSON_AddItemToObject(object, "Metadata", metadataObject(stream->metadata));
}

void Base::_getStreamCodecInfo(AVStream* stream, cJSON* object) {
    const AVCodecParameters* par = stream->codecpar;
    cJSON_AddNumberToObject(object, "codec_id", par->codec_id);
    cJSON_AddStringToObject(object, "codec_tag", codecTagText(par->codec_tag).c_str());
    // Without a codec id there is nothing to look up: the entry keeps its id and tag but gets no
    // "Codec" key and no warning.
    if (par->codec_id == AV_CODEC_ID_NONE) {
        return;
    }
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    if (decoder == nullptr) {
        cJSON_AddStringToObject(object, "Codec", "-not found-");
        Trimmer::Message(LogLevel::Warning, "No codec was found for stream %i.", stream->index);
        return;
    }
    // The long name may be null, as in FFmpeg builds configured for small size; the short name is
    // always set.
    cJSON_AddStringToObject(object, "Codec",
                            decoder->long_name != nullptr ? decoder->long_name : decoder->name);
}

// Counts packets without decoding them, taking each one as a frame. The two flags are only ever
// raised, so the caller must pass them in as false.
int Base::_getVideoStreamFrameNumberAndDetectDTSError(AVStream* stream, bool& duplicateDts, bool& discarded) {
    const SingleStreamReading reading(inputContext, stream->index);
    seekToBeginning("_getVideoStreamFrameNumberAndDetectDTSError");
    AvPacketPtr packet = allocPacket();
    int count = 0;
    int64_t previousDts = AV_NOPTS_VALUE;
    while (readPacket(packet.get(), "_getVideoStreamFrameNumberAndDetectDTSError")) {
        if (packet->stream_index == stream->index) {
            // A discarded packet is not shown, so it is reported but not counted: three packets
            // with one discarded give 2.
            if (packet->flags & AV_PKT_FLAG_DISCARD) {
                Trimmer::Message(LogLevel::Warning, "Found Discarded Packet at DTS %lld",
                                 static_cast<long long>(packet->dts));
                discarded = true;
            } else {
                ++count;
            }
            // Compares neighbouring packets of this stream, discarded ones included: 0, 512, 512,
            // 1024 raises the flag at the third.
            if (packet->dts == previousDts) {
                duplicateDts = true;
            } else {
                previousDts = packet->dts;
            }
        }
        av_packet_unref(packet.get());
    }
    return count;
}

// Takes the size from the first packet of the stream, for DNxHD and ProRes only. Any other video
// codec gets a warning and leaves width and height as passed in; a stream that is not video
// throws.
void Base::DetectResolution(AVStream* stream, int* width, int* height) {
    const AVCodecParameters* par = stream->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO) {
        throw Exception2(__FILE__, __LINE__, "DetectResolution", "Stream is not video.");
    }
    const bool dnxhd = par->codec_id == AV_CODEC_ID_DNXHD;
    if (!dnxhd && par->codec_id != AV_CODEC_ID_PRORES) {
        Trimmer::Message(LogLevel::Warning, "Could not detect resolution.");
        return;
    }
    const SingleStreamReading reading(inputContext, stream->index);
    seekToBeginning("DetectResolution");
    AvPacketPtr packet = allocPacket();
    while (readPacket(packet.get(), "DetectResolution")) {
        if (packet->stream_index == stream->index) {
            // The first packet of the stream decides: if it cannot be parsed, no later one is
            // tried.
            const bool parsed =
                dnxhd ? FrameInfo::parse_dnx_resolution(packet->data, packet->size, width, height)
                      : FrameInfo::parse_prores_resolution(packet->data, packet->size, width, height);
            if (!parsed) {
                Trimmer::Message(LogLevel::Warning, "Could not detect resolution.");
            }
            return;
        }
        av_packet_unref(packet.get());
    }
    Trimmer::Message(LogLevel::Warning, "Could not detect resolution.");
    *width = 0;
}

} // namespace Trimmer
