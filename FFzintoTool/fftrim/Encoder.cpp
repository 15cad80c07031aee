#include "fftrim/Encoder.h"

#include "fftrim/Exception2.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// AAC below this bit rate is re-encoded at it.
constexpr int64_t kMinimumAacBitRate = 128000;

bool takes(const AVCodec* codec, AVSampleFormat format) {
    for (const AVSampleFormat* f = codec->sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (*f == format) {
            return true;
        }
    }
    return false;
}

// The decoder's sample format when the encoder takes it, else its planar or packed twin, else the
// encoder's first; the samples are converted on the way (MP2 decodes to planar and encodes packed).
AVSampleFormat sampleFormatFor(const AVCodec* codec, AVSampleFormat decoded) {
    if (codec->sample_fmts == nullptr || takes(codec, decoded)) {
        return decoded;
    }
    for (const AVSampleFormat twin : {av_get_packed_sample_fmt(decoded), av_get_planar_sample_fmt(decoded)}) {
        if (takes(codec, twin)) {
            return twin;
        }
    }
    return codec->sample_fmts[0];
}

} // namespace

Encoder::Encoder(AVStream* output) : stream(output) {
    try {
        open();
    } catch (...) {
        Close();
        throw;
    }
}

Encoder::~Encoder() {
    Close();
}

void Encoder::open() {
    AVCodecParameters* par = stream->codecpar;
    const AVCodec* codec = avcodec_find_encoder(par->codec_id);
    if (codec == nullptr) {
        throw Exception2(__FILE__, __LINE__, "Encoder", "avcodec_find_encoder() for codec_id %i.",
                         par->codec_id);
    }
    if (par->codec_id == AV_CODEC_ID_AAC && par->bit_rate < kMinimumAacBitRate) {
        par->bit_rate = kMinimumAacBitRate;
    }
    context = avcodec_alloc_context3(codec);
    if (context == nullptr) {
        throw Exception2(__FILE__, __LINE__, "Encoder", "NULL from avcodec_alloc_context3() for encoder");
    }
    int ret = avcodec_parameters_to_context(context, par);
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, "Encoder", ret, "avcodec_parameters_to_context() for encoder.");
    }
    context->time_base = stream->time_base;
    context->framerate = stream->avg_frame_rate;
    if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
        // Audio encoders count their frames, priming and padding in samples: in a coarser time base
        // (Matroska's milliseconds) libopus and libmp3lame mark all but a few samples of every packet
        // as padding.
        context->time_base = AVRational{1, par->sample_rate};
        context->sample_fmt = sampleFormatFor(codec, context->sample_fmt);
        par->format = context->sample_fmt;
    }
    // The input's decoder configuration is no encoder setting: encoders write their own (and would
    // leak this one).
    av_freep(&context->extradata);
    context->extradata_size = 0;
    ret = avcodec_open2(context, codec, nullptr);
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, "Encoder", ret, "avcodec_open2() for encoder.");
    }
    useEncoderConfiguration(par);
}

// The muxer describes the stream as the encoder writes it.
void Encoder::useEncoderConfiguration(AVCodecParameters* par) {
    if (context->extradata_size <= 0) {
        return;
    }
    uint8_t* copy = static_cast<uint8_t*>(av_mallocz(context->extradata_size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (copy == nullptr) {
        throw Exception2(__FILE__, __LINE__, "Encoder", "av_mallocz() for the encoder's extradata");
    }
    memcpy(copy, context->extradata, context->extradata_size);
    av_freep(&par->extradata);
    par->extradata = copy;
    par->extradata_size = context->extradata_size;
}

void Encoder::PutFrame(AVFrame* frame) {
    // Once draining, every call repeats the drain request, which FFmpeg answers with end of file.
    if (frame == nullptr) {
        flushing = true;
    }
    const int ret = avcodec_send_frame(context, flushing ? nullptr : frame);
    if (ret != 0 && ret != AVERROR_EOF) {
        throw Exception2(__FILE__, __LINE__, "PutFrame", ret, "avcodec_send_frame()");
    }
}

bool Encoder::GetPacket(AVPacket* packet) {
    const int ret = avcodec_receive_packet(context, packet);
    if (ret == 0) {
        // The muxer may have chosen another time base for the stream than the one the encoder counts in.
        av_packet_rescale_ts(packet, context->time_base, stream->time_base);
        return true;
    }
    if (ret == AVERROR_EOF) {
        return false;
    }
    if (ret == AVERROR(EAGAIN)) {
        if (flushing) {
            throw Exception2(__FILE__, __LINE__, "GetPacket", "avcodec_receive_packet() when flushing.");
        }
        return false;
    }
    throw Exception2(__FILE__, __LINE__, "GetPacket", ret, "avcodec_receive_packet()");
}

void Encoder::Close() {
    avcodec_free_context(&context);
}

int Encoder::GetCodecFrameSize() const {
    return context == nullptr ? -1 : context->frame_size;
}

int Encoder::SamplesKeptWhenDrained() const {
    return (context->codec->capabilities & AV_CODEC_CAP_DELAY) != 0 ? 0 : context->initial_padding;
}
