/*
 * Runs one FFmpeg decoder context with a single frame that is reused for all output. After each
 * PutPacket() the caller takes frames with GetFrame() until it answers NeedsInput, or Ended once
 * draining was requested. Frames left untaken can make the next PutPacket() throw, as a full
 * decoder's EAGAIN is treated as an error there. The flushing flag, set by PutPacket(), decides
 * how GetFrame() reads FFmpeg's answers.
 */
#include "fftrim/Decoder.h"

#include "fftrim/Exception2.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

Decoder::Decoder(AVStream* input) : stream(input) {
    try {
        open();
    } catch (...) {
        // The destructor does not run for a constructor that throws, so what open() had allocated
        // is freed here.
        Close();
        throw;
    }
}

Decoder::~Decoder() {
    Close();
}

void Decoder::open() {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        throw Exception2(__FILE__, __LINE__, "Decoder", "avcodec_find_decoder() for stream %i.",
                         stream->index);
    }
    context = avcodec_alloc_context3(codec);
    if (context == nullptr) {
        throw Exception2(__FILE__, __LINE__, "Decoder", "NULL from avcodec_alloc_context3() for decoder.");
    }
    int ret = avcodec_parameters_to_context(context, stream->codecpar);
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, "Decoder", ret, "avcodec_parameters_to_context() for decoder.");
    }
    // Knowing the packets' time base, the decoder moves a frame's PTS and duration past the samples it
    // skips (the encoder's delay at the start), so that they time the samples it gives.
    context->pkt_timebase = stream->time_base;
    ret = avcodec_open2(context, codec, nullptr);
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, "Decoder", ret, "avcodec_open2() for decoder.");
    }
    frame = av_frame_alloc();
    if (frame == nullptr) {
        throw Exception2(__FILE__, __LINE__, "Decoder", "av_frame_alloc()");
    }
}

void Decoder::PutPacket(AVPacket* packet) {
    // Once draining, every call repeats the drain request, which FFmpeg answers with end of file.
    if (packet == nullptr || packet->data == nullptr) {
        flushing = true;
    } else {
        // This shortens the caller's own packet. If nothing is left it is dropped, as
        // avcodec_send_packet() refuses a packet with data but no size.
        packet->size = wholeSampleBytes(*packet);
        if (packet->size == 0) {
            return;
        }
    }
    const int ret = avcodec_send_packet(context, flushing ? nullptr : packet);
    if (ret != 0 && ret != AVERROR_EOF) {
        throw Exception2(__FILE__, __LINE__, "PutPacket", ret, "avcodec_send_packet()");
    }
}

int Decoder::wholeSampleBytes(const AVPacket& packet) const {
    const int bits = av_get_exact_bits_per_sample(context->codec_id);
    const int sampleBytes = bits * context->ch_layout.nb_channels / 8;
    // Compressed codecs report 0 bits, and samples smaller than a byte have no whole byte size:
    // such packets pass uncut. For 24-bit stereo a sample takes 24 * 2 / 8 = 6 bytes, so a packet
    // of 1000 is cut to 996.
    if (bits <= 0 || bits % 8 != 0 || sampleBytes <= 0) {
        return packet.size;
    }
    return packet.size - packet.size % sampleBytes;
}

int Decoder::GetFrame() {
    // The frame's previous content is released first, so it must be used or referenced before the
    // next call.
    const int ret = avcodec_receive_frame(context, frame);
    if (ret == 0) {
        return FrameReady;
    }
    if (ret == AVERROR_EOF) {
        if (!flushing) {
            return NeedsInput;
        }
        ended = true;
        return Ended;
    }
    if (ret == AVERROR(EAGAIN)) {
        // NeedsInput would be no use here: PutPacket() sends no more data once draining.
        if (flushing) {
            throw Exception2(__FILE__, __LINE__, "GetFrame", "avcodec_receive_frame() when flushing.");
        }
        return NeedsInput;
    }
    throw Exception2(__FILE__, __LINE__, "GetFrame", ret, "avcodec_receive_frame()");
}

void Decoder::Close() {
    // Both calls accept null and reset the pointer, so the destructor may follow an explicit
    // Close().
    av_frame_free(&frame);
    avcodec_free_context(&context);
}

int Decoder::GetCodecFrameSize() const {
    return context == nullptr ? -1 : context->frame_size;
}
