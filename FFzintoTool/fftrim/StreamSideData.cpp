/*
 * Copies side data entry by entry into buffers the output stream owns, so nothing in the output
 * points into the input.
 */
#include "fftrim/StreamSideData.h"

#include "fftrim/Exception2.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

void add(const AVPacketSideData& piece, AVStream* output) {
    uint8_t* data = av_stream_new_side_data(output, piece.type, piece.size);
    if (data == nullptr) {
        throw Exception2(__FILE__, __LINE__, "intitializeOutputStreams", AVERROR(ENOMEM),
                         "av_stream_new_side_data() for stream %i.", output->index);
    }
    memcpy(data, piece.data, piece.size);
}

} // namespace

void StreamSideData::copy(const AVStream& input, AVStream* output, const AVCodecContext* encoder) {
    for (int i = 0; i < input.nb_side_data; ++i) {
        const AVPacketSideData& piece = input.side_data[i];
        if (encoder == nullptr || piece.type != AV_PKT_DATA_CPB_PROPERTIES) {
            add(piece, output);
        }
    }
    // The encoder's entries come after the input's because av_stream_new_side_data() replaces an
    // entry of the same type: where both have one, the encoder's stays.
    for (int i = 0; encoder != nullptr && i < encoder->nb_coded_side_data; ++i) {
        add(encoder->coded_side_data[i], output);
    }
}
