#include "fftrim/Encoder.h"

#include "fftrim/Exception2.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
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

// The layout's channels with back surrounds named side ones where it has no side ones, 0 for a layout
// without a channel mask: surrounds named either way are the same channels (DVD LPCM decodes six channels
// as "5.1", with back surrounds, and encodes them only as "5.1(side)").
uint64_t surroundsAsSides(const AVChannelLayout& layout) {
    if (layout.order != AV_CHANNEL_ORDER_NATIVE) {
        return 0;
    }
    const uint64_t back = AV_CH_BACK_LEFT | AV_CH_BACK_RIGHT;
    const uint64_t side = AV_CH_SIDE_LEFT | AV_CH_SIDE_RIGHT;
    const uint64_t mask = layout.u.mask;
    return (mask & side) != 0 || (mask & back) != back ? mask : (mask & ~back) | side;
}

// Where the encoder does not take the decoder's channel layout, the one it takes with the same channels,
// else none. The samples stay as they are, channel by channel, as the ffmpeg tool keeps them.
const AVChannelLayout* otherLayoutFor(const AVCodec* codec, const AVChannelLayout& decoded) {
    const AVChannelLayout* same = nullptr;
    const uint64_t channels = surroundsAsSides(decoded);
    for (const AVChannelLayout* l = codec->ch_layouts; l != nullptr && l->nb_channels != 0; ++l) {
        if (av_channel_layout_compare(l, &decoded) == 0) {
            return nullptr;
        }
        if (same == nullptr && channels != 0 && surroundsAsSides(*l) == channels) {
            same = l;
        }
    }
    return same;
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
        const AVChannelLayout* layout = otherLayoutFor(codec, context->ch_layout);
        if (layout != nullptr) {
            useLayout(*layout, par);
        }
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

void Encoder::useLayout(const AVChannelLayout& layout, AVCodecParameters* par) {
    if (av_channel_layout_copy(&context->ch_layout, &layout) < 0 ||
        av_channel_layout_copy(&par->ch_layout, &layout) < 0) {
        throw Exception2(__FILE__, __LINE__, "Encoder", "av_channel_layout_copy() for encoder");
    }
#if FF_API_OLD_CHANNEL_LAYOUT
    // FFmpeg 5.1 still keeps the deprecated channel mask beside the layout and, where the two disagree, takes
    // the mask (the decoder's): it says the same as the layout.
    const uint64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    context->channel_layout = mask;
    par->channel_layout = mask;
#pragma GCC diagnostic pop
#endif
}

// The muxer describes the stream as the encoder writes it: its configuration and, where it codes the
// samples in another size than the input (DVD LPCM of 20 bits is written in 24), that size and the bit
// rate it makes (the header's and the multiplex's).
void Encoder::useEncoderConfiguration(AVCodecParameters* par) {
    if (context->bits_per_coded_sample > 0 && context->bits_per_coded_sample != par->bits_per_coded_sample) {
        par->bits_per_coded_sample = context->bits_per_coded_sample;
        par->bit_rate = context->bit_rate;
    }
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

int Encoder::SampleGroup() const {
    // FFmpeg's DVD LPCM encoder codes 20- and 24-bit samples in the groups its decoder reads (one sample of
    // 8 channels, 4 samples of 1, 2 or 4 channels together, else 4 samples of each channel). It drops the
    // samples of an incomplete group, and writes past its packet where a frame holds less than a group.
    if (context->codec_id != AV_CODEC_ID_PCM_DVD || context->sample_fmt != AV_SAMPLE_FMT_S32) {
        return 1;
    }
    const int channels = context->ch_layout.nb_channels;
    if (channels == 1 || channels == 2 || channels == 4) {
        return 4 / channels;
    }
    return channels == 8 ? 1 : 4;
}
