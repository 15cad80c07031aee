/*
 * Builds pieces of FFmpeg side data as plain bytes, adds them to a video stream while a medium is
 * copied, and turns a stream's side data into text that can be compared. Each builder lets FFmpeg
 * allocate its structure, fills it if that succeeded, and passes it to taken, which copies the
 * bytes and frees the structure. The pieces therefore own their bytes and can be kept or reused
 * freely.
 */
#include "support/SideDataMedia.h"

#include "support/MediaCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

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
    // The builders pass a failed allocation on as null, so this one check turns it into an
    // exception for all of them.
    if (data == nullptr) {
        throw std::bad_alloc();
    }
    // The size is given explicitly because the bytes may contain zeros; the copy has to come
    // before av_free.
    SideData piece{type, std::string(static_cast<const char*>(data), size)};
    av_free(data);
    return piece;
}

void addSideData(AVStream* stream, const std::vector<SideData>& added) {
    for (const SideData& piece : added) {
        // FFmpeg allocates the buffer and the stream owns it, so it is filled here and not freed.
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
    // A 3x3 matrix of 32-bit integers, 36 bytes; av_display_rotation_set writes all nine, so
    // nothing uninitialised reaches the copy.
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
        // 15635/50000 is 0.3127 and 16450/50000 is 0.329; the luminances below count in 1/10000,
        // so 50 gives 0.005 and 10000000 gives 1000.
        display->white_point[0] = AVRational{15635, 50000};
        display->white_point[1] = AVRational{16450, 50000};
        display->min_luminance = AVRational{50, 10000};
        display->max_luminance = AVRational{10000000, 10000};
        // Readers of the structure go by these flags, so without them the values above would count
        // as unset.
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

// Multiplying by 65536 also works for negative angles: 90 becomes 5898240 and -90 becomes
// -5898240.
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
    // Captured by reference, so it stays set from one stream to the next and later video streams
    // get nothing added. An input without video gets no side data.
    bool videoSeen = false;
    MediaCopyChanges changes;
    changes.stream = [&](const AVStream& from, AVStream& to) {
        if (from.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !videoSeen) {
            addSideData(&to, added);
            videoSeen = true;
        }
    };
    copyMedium(input, output, changes);
}

std::vector<std::string> describeSideData(const AVStream& stream) {
    std::vector<std::string> texts;
    for (int i = 0; i < stream.nb_side_data; ++i) {
        const AVPacketSideData& piece = stream.side_data[i];
        const char* name = av_packet_side_data_name(piece.type);
        std::string text = name != nullptr ? name : "type " + std::to_string(piece.type);
        text += ":";
        // Large enough for the longest value: a space, "-2147483648" and the terminating zero take
        // 13 bytes.
        char value[16];
        // An empty piece also takes this branch and yields just its name and the colon. Eight
        // bytes give two decimal words, six bytes give six hexadecimal pairs.
        if (piece.size % 4 == 0) {
            for (size_t at = 0; at < piece.size; at += 4) {
                int32_t word = 0;
                // Copied rather than read through a cast pointer, which would need aligned data;
                // the word is in the machine's byte order.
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
    // Sorting makes the result independent of the order in which the stream holds its pieces.
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace dmtest
