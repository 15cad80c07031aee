/*
 * Measures media files through FFmpeg so that tests can check what was written. One pass over the
 * packets gathers per-stream facts, with audio decoded to count its samples; a lighter pass finds
 * picture times and the start of the audio, from which times are turned into sample numbers. A
 * file that can't be opened adds a test failure and gives an empty or default result, so callers
 * go on. Each call opens the file anew and keeps nothing.
 */
#include "support/MediaProbe.h"

#include "support/SideDataMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace dmtest {

namespace {

std::map<std::string, std::string> entries(const AVDictionary* dictionary) {
    std::map<std::string, std::string> result;
    const AVDictionaryEntry* entry = nullptr;
    // The empty key with this flag matches every entry, and passing the last one continues after
    // it. Should a key repeat, the later value stays.
    while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        result[entry->key] = entry->value;
    }
    return result;
}

// Returns null when there is no decoder or it can't be opened, because avcodec_free_context also
// clears the pointer. Otherwise the caller frees the context.
AVCodecContext* openDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (codec == nullptr || avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return context;
    }
    // The decoder times the samples it drops at the start (the encoder's delay) by the packets' base.
    context->pkt_timebase = stream->time_base;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
    }
    return context;
}

// Takes out the frames that are ready, until the decoder wants more input or has ended. One packet
// may give none or several. Samples are counted per channel, so 1024 stereo samples add 1024.
int64_t receiveSamples(AVCodecContext* decoder, AVFrame* frame) {
    int64_t samples = 0;
    while (avcodec_receive_frame(decoder, frame) == 0) {
        samples += frame->nb_samples;
    }
    return samples;
}

} // namespace

MediaProbe probeMedia(const std::string& path) {
    MediaProbe probe;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(input, nullptr) < 0) {
        ADD_FAILURE() << "FFmpeg cannot read " << path;
        // Works for both failures: a failed open leaves input null, which this call accepts.
        avformat_close_input(&input);
        return probe;
    }
    probe.format = input->iformat->name;
    probe.metadata = entries(input->metadata);
    // Indexed like the input's streams; an entry stays null for a stream that isn't audio or can't
    // be decoded.
    std::vector<AVCodecContext*> decoders(input->nb_streams, nullptr);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        StreamProbe streamProbe;
        const char* type = av_get_media_type_string(stream->codecpar->codec_type);
        streamProbe.type = type != nullptr ? type : "unknown";
        streamProbe.codec = avcodec_get_name(stream->codecpar->codec_id);
        streamProbe.duration = stream->duration;
        // Without a known duration, seconds keeps its default. A duration of 96000 in a time base
        // of 1/48000 gives 2.0.
        if (stream->duration != AV_NOPTS_VALUE) {
            streamProbe.seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        }
        streamProbe.isDefault = stream->disposition & AV_DISPOSITION_DEFAULT;
        streamProbe.metadata = entries(stream->metadata);
        streamProbe.sideData = describeSideData(*stream);
        streamProbe.bitsPerSample = stream->codecpar->bits_per_raw_sample;
        probe.streams.push_back(streamProbe);
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            decoders[i] = openDecoder(stream);
        }
    }
    std::vector<int64_t> lastDts(input->nb_streams, AV_NOPTS_VALUE);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(input, packet) >= 0) {
        StreamProbe& stream = probe.streams[static_cast<size_t>(packet->stream_index)];
        // Once false it stays false, so a single packet without a PTS decides it.
        stream.everyPts = stream.everyPts && packet->pts != AV_NOPTS_VALUE;
        // The first packet has nothing to be compared with. The rise must be strict: DTS 0, 512,
        // 512 clears the flag.
        stream.risingDts =
            stream.risingDts && (stream.packets == 0 || packet->dts > lastDts[packet->stream_index]);
        lastDts[packet->stream_index] = packet->dts;
        // The count is tested before it goes up, so this holds for the stream's first packet
        // alone, which seeds the minimum and maximum below.
        if (stream.packets++ == 0) {
            stream.firstPts = stream.minPts = stream.maxPts = packet->pts;
            stream.firstKey = packet->flags & AV_PKT_FLAG_KEY;
        }
        stream.minPts = std::min(stream.minPts, packet->pts);
        // Packets come in decoding order, so with reordered pictures the highest PTS need not be
        // the last one.
        stream.maxPts = std::max(stream.maxPts, packet->pts);
        AVCodecContext* decoder = decoders[static_cast<size_t>(packet->stream_index)];
        // A packet the decoder refuses adds no samples; it still counts in the figures above.
        if (decoder != nullptr && avcodec_send_packet(decoder, packet) == 0) {
            stream.samples += receiveSamples(decoder, frame);
        }
        av_packet_unref(packet);
    }
    for (size_t i = 0; i < decoders.size(); ++i) {
        if (decoders[i] != nullptr) {
            // A null packet tells the decoder that the input has ended, so it hands out the frames
            // it still holds. Without this the sample count could fall short.
            avcodec_send_packet(decoders[i], nullptr);
            probe.streams[i].samples += receiveSamples(decoders[i], frame);
            avcodec_free_context(&decoders[i]);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&input);
    return probe;
}

namespace {

// The times of the first video stream's pictures in display order, and the time and rate of the first
// audio stream's first decoded frame (-1 without one).
struct MediaTimes {
    std::vector<double> pictures;
    double audioStart = -1;
    int sampleRate = 0;
};

// Picture times come from the packets, so video isn't decoded; audio is decoded only until its
// first usable frame.
MediaTimes mediaTimes(const std::string& path) {
    MediaTimes times;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(input, nullptr) < 0) {
        ADD_FAILURE() << "FFmpeg cannot read " << path;
        avformat_close_input(&input);
        return times;
    }
    // Picks the stream FFmpeg rates best, which need not be the first. Without one the result is
    // negative and matches no packet's index.
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVCodecContext* decoder = audio >= 0 ? openDecoder(input->streams[audio]) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(input, packet) >= 0) {
        const AVRational tb = input->streams[packet->stream_index]->time_base;
        if (packet->stream_index == video) {
            // As the ffmpeg tool does, a picture without a PTS (AVI's H.264) is placed by its DTS.
            const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            times.pictures.push_back(static_cast<double>(time) * av_q2d(tb));
        } else if (packet->stream_index == audio && decoder != nullptr && times.audioStart < 0 &&
                   avcodec_send_packet(decoder, packet) == 0 && avcodec_receive_frame(decoder, frame) == 0) {
            // A negative audioStart stands for "not found yet". Once it is 0 or more, the
            // condition above stops further audio decoding.
            times.audioStart = static_cast<double>(frame->pts) * av_q2d(tb);
            times.sampleRate = frame->sample_rate;
        }
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    // Decoding order may give 0, 0.12, 0.04, 0.08; sorted, index 1 is the second picture shown, at
    // 0.04.
    std::sort(times.pictures.begin(), times.pictures.end());
    return times;
}

// Counts from the first decoded sample, not from time zero: with audio starting at 0.5 s and a
// rate of 48000, 1.25 s is sample 36000. Times before the start give 0.
long sampleAt(const MediaTimes& times, double seconds) {
    return std::max(0L, std::lround((seconds - times.audioStart) * times.sampleRate));
}

} // namespace

// Lists the packets in the order they are read, with times left in the stream's own time base.
// Nothing is decoded, and a stream number the file doesn't have gives an empty list.
std::vector<PacketProbe> packetsOf(const std::string& path, int stream) {
    std::vector<PacketProbe> packets;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "FFmpeg cannot read " << path;
        return packets;
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == stream) {
            packets.push_back({packet->pts, packet->dts, packet->pos, packet->size,
                               (packet->flags & AV_PKT_FLAG_KEY) != 0});
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return packets;
}

// Without audio the test fails and -1 comes back, the default of audioStart.
double audioStartTime(const std::string& path) {
    const MediaTimes times = mediaTimes(path);
    if (times.audioStart < 0) {
        ADD_FAILURE() << path << " has no decodable audio";
    }
    return times.audioStart;
}

long audioSampleAtTime(const std::string& path, double seconds) {
    const MediaTimes times = mediaTimes(path);
    if (times.audioStart < 0) {
        ADD_FAILURE() << path << " has no decodable audio";
        // No valid result is negative, since sampleAt stops at 0, so -1 can only mean failure.
        return -1;
    }
    return sampleAt(times, seconds);
}

// Pictures are counted from 0 in display order, so picture 0 is the one shown first.
long audioSampleAtPicture(const std::string& path, int picture) {
    const MediaTimes times = mediaTimes(path);
    if (times.audioStart < 0 || picture >= static_cast<int>(times.pictures.size())) {
        ADD_FAILURE() << path << " has no decodable audio or no picture " << picture;
        return -1;
    }
    return sampleAt(times, times.pictures[static_cast<size_t>(picture)]);
}

} // namespace dmtest
