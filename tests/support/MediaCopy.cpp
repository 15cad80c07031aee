/*
 * Remuxes a medium: packets go from the demuxer to the muxer without being decoded, and the
 * caller's hooks may alter streams and packets on the way. Streams must be set up before the
 * header is written, and the trailer comes after the last packet. Owning pointers release the
 * FFmpeg objects when a step throws.
 */
#include "support/MediaCopy.h"

#include <memory>
#include <new>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace dmtest {

namespace {

// Fails with FFmpeg's text of the error.
void check(int ret, const std::string& what) {
    // Only negative values are errors; some FFmpeg calls return positive ones on success.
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
        // Freeing the context doesn't close its file, so that goes first; a null pb is accepted.
        avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// An output stream for each input stream, as the input's, the changes applied.
void addStreams(const AVFormatContext& in, AVFormatContext* out, const MediaCopyChanges& changes) {
    // Streams are created in input order, so one index fits both sides in the packet loop.
    for (unsigned i = 0; i < in.nb_streams; ++i) {
        const AVStream* from = in.streams[i];
        AVStream* to = avformat_new_stream(out, nullptr);
        if (to == nullptr) {
            throw std::bad_alloc();
        }
        check(avcodec_parameters_copy(to->codecpar, from->codecpar), "copy stream");
        // A tag from the input's container may be invalid in the output's; 0 lets the muxer
        // choose.
        to->codecpar->codec_tag = 0;
        to->time_base = from->time_base;
        changes.stream(*from, *to);
    }
}

} // namespace

void copyMedium(const std::string& input, const std::string& output, const MediaCopyChanges& changes) {
    AVFormatContext* opened = nullptr;
    check(avformat_open_input(&opened, input.c_str(), nullptr, nullptr), "open " + input);
    const std::unique_ptr<AVFormatContext, InputClose> in(opened);
    check(avformat_find_stream_info(in.get(), nullptr), "read " + input);
    AVFormatContext* created = nullptr;
    check(avformat_alloc_output_context2(&created, nullptr, nullptr, output.c_str()), "create " + output);
    const std::unique_ptr<AVFormatContext, OutputFree> out(created);
    addStreams(*in, out.get(), changes);
    check(avio_open(&out->pb, output.c_str(), AVIO_FLAG_WRITE), "open " + output);
    check(avformat_write_header(out.get(), nullptr), "write the header of " + output);
    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    while (av_read_frame(in.get(), packet.get()) >= 0) {
        const int index = packet->stream_index;
        changes.packet(*in->streams[index], *packet);
        // Writing the header may have changed the output's time base: 40 in 1/1000 becomes 3600 in
        // 1/90000.
        av_packet_rescale_ts(packet.get(), in->streams[index]->time_base, out->streams[index]->time_base);
        // The input's byte position means nothing in the output.
        packet->pos = -1;
        // This call takes over the packet's data and leaves it blank for the next read.
        check(av_interleaved_write_frame(out.get(), packet.get()), "write " + output);
    }
    check(av_write_trailer(out.get()), "end " + output);
}

} // namespace dmtest
