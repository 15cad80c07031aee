#include "support/SideDataMedia.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/spherical.h>
#include <libavutil/stereo3d.h>
}

namespace dmtest {

namespace {

// A side data structure that FFmpeg allocated, as bytes; the structure is freed.
SideData taken(AVPacketSideDataType type, void* data, size_t size) {
    if (data == nullptr) {
        throw std::bad_alloc();
    }
    SideData piece{type, std::string(static_cast<const char*>(data), size)};
    av_free(data);
    return piece;
}

// Fails with FFmpeg's text of the error.
void check(int ret, const std::string& what) {
    if (ret < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(ret, text, sizeof(text));
        throw std::runtime_error(what + ": " + text);
    }
}

struct InputClose {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct OutputFree {
    void operator()(AVFormatContext* context) const {
        avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

void addSideData(AVStream* stream, const std::vector<SideData>& added) {
    for (const SideData& piece : added) {
        uint8_t* data = av_stream_new_side_data(stream, static_cast<AVPacketSideDataType>(piece.type),
                                                piece.bytes.size());
        if (data == nullptr) {
            throw std::bad_alloc();
        }
        memcpy(data, piece.bytes.data(), piece.bytes.size());
    }
}

} // namespace

SideData displayMatrix(double degrees) {
    auto* matrix = static_cast<int32_t*>(av_malloc(9 * sizeof(int32_t)));
    if (matrix != nullptr) {
        av_display_rotation_set(matrix, degrees);
    }
    return taken(AV_PKT_DATA_DISPLAYMATRIX, matrix, 9 * sizeof(int32_t));
}

SideData masteringDisplay() {
    AVMasteringDisplayMetadata* display = av_mastering_display_metadata_alloc();
    if (display != nullptr) {
        // Red, green and blue, then the white point, in units of 1/50000.
        const int primaries[3][2] = {{35400, 14600}, {8500, 39850}, {6550, 2300}};
        for (int i = 0; i < 3; ++i) {
            display->display_primaries[i][0] = AVRational{primaries[i][0], 50000};
            display->display_primaries[i][1] = AVRational{primaries[i][1], 50000};
        }
        display->white_point[0] = AVRational{15635, 50000};
        display->white_point[1] = AVRational{16450, 50000};
        display->min_luminance = AVRational{50, 10000};
        display->max_luminance = AVRational{10000000, 10000};
        display->has_primaries = 1;
        display->has_luminance = 1;
    }
    return taken(AV_PKT_DATA_MASTERING_DISPLAY_METADATA, display, sizeof(AVMasteringDisplayMetadata));
}

SideData contentLightLevels(unsigned maxCll, unsigned maxFall) {
    size_t size = 0;
    AVContentLightMetadata* light = av_content_light_metadata_alloc(&size);
    if (light != nullptr) {
        light->MaxCLL = maxCll;
        light->MaxFALL = maxFall;
    }
    return taken(AV_PKT_DATA_CONTENT_LIGHT_LEVEL, light, size);
}

SideData equirectangular(int rollDegrees) {
    size_t size = 0;
    AVSphericalMapping* mapping = av_spherical_alloc(&size);
    if (mapping != nullptr) {
        mapping->projection = AV_SPHERICAL_EQUIRECTANGULAR;
        // In 16.16 fixed point.
        mapping->roll = rollDegrees * (1 << 16);
    }
    return taken(AV_PKT_DATA_SPHERICAL, mapping, size);
}

SideData topBottom() {
    AVStereo3D* stereo = av_stereo3d_alloc();
    if (stereo != nullptr) {
        stereo->type = AV_STEREO3D_TOPBOTTOM;
    }
    return taken(AV_PKT_DATA_STEREO3D, stereo, sizeof(AVStereo3D));
}

void copyWithVideoSideData(const std::string& input, const std::string& output,
                           const std::vector<SideData>& added) {
    AVFormatContext* opened = nullptr;
    check(avformat_open_input(&opened, input.c_str(), nullptr, nullptr), "open " + input);
    const std::unique_ptr<AVFormatContext, InputClose> in(opened);
    check(avformat_find_stream_info(in.get(), nullptr), "read " + input);
    AVFormatContext* created = nullptr;
    check(avformat_alloc_output_context2(&created, nullptr, nullptr, output.c_str()), "create " + output);
    const std::unique_ptr<AVFormatContext, OutputFree> out(created);
    const int video = av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* from = in->streams[i];
        AVStream* to = avformat_new_stream(out.get(), nullptr);
        if (to == nullptr) {
            throw std::bad_alloc();
        }
        check(avcodec_parameters_copy(to->codecpar, from->codecpar), "copy stream");
        to->codecpar->codec_tag = 0;
        to->time_base = from->time_base;
        if (static_cast<int>(i) == video) {
            addSideData(to, added);
        }
    }
    check(avio_open(&out->pb, output.c_str(), AVIO_FLAG_WRITE), "open " + output);
    check(avformat_write_header(out.get(), nullptr), "write the header of " + output);
    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    while (av_read_frame(in.get(), packet.get()) >= 0) {
        const int index = packet->stream_index;
        av_packet_rescale_ts(packet.get(), in->streams[index]->time_base, out->streams[index]->time_base);
        packet->pos = -1;
        check(av_interleaved_write_frame(out.get(), packet.get()), "write " + output);
    }
    check(av_write_trailer(out.get()), "end " + output);
}

std::vector<std::string> describeSideData(const AVStream& stream) {
    std::vector<std::string> texts;
    for (int i = 0; i < stream.nb_side_data; ++i) {
        const AVPacketSideData& piece = stream.side_data[i];
        const char* name = av_packet_side_data_name(piece.type);
        std::string text = name != nullptr ? name : "type " + std::to_string(piece.type);
        text += ":";
        char value[16];
        if (piece.size % 4 == 0) {
            for (size_t at = 0; at < piece.size; at += 4) {
                int32_t word = 0;
                memcpy(&word, piece.data + at, sizeof(word));
                snprintf(value, sizeof(value), " %d", word);
                text += value;
            }
        } else {
            for (size_t at = 0; at < piece.size; ++at) {
                snprintf(value, sizeof(value), " %02x", piece.data[at]);
                text += value;
            }
        }
        texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace dmtest
