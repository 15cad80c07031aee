/*
 * Decoded frames enter through push(), are converted where the encoder's format differs, wait in a
 * FIFO and leave through pop() at the encoder's frame size. Times come from the first frame's PTS
 * plus a count of samples: one count for those put in, giving end(), one for those taken out,
 * giving each chunk's PTS. The PTS of later frames is not looked at, so a gap has to be filled
 * with fillGapTowards() before the frame after it is pushed.
 */
#include "fftrim/AudioChunker.h"

#include "fftrim/Exception2.h"

#include <algorithm>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

namespace {

// Sets the frame up for nb samples of the encoder's format, without buffers.
void describeAs(AVFrame* frame, const AVCodecContext* encoder, int samples) {
    // The frame is used again and again: av_frame_get_buffer() would leak buffers still attached
    // from the last use.
    av_frame_unref(frame);
    frame->format = encoder->sample_fmt;
    frame->sample_rate = encoder->sample_rate;
    frame->nb_samples = samples;
    if (av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0) {
        throw std::bad_alloc();
    }
}

} // namespace

AudioChunker::AudioChunker(const AVCodecContext* encoder, int group)
    : m_encoder(encoder),
      m_frameSize((encoder->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) ? 0
                                                                                    : encoder->frame_size),
      m_group(group), m_startPts(AV_NOPTS_VALUE) {
    // The FIFO grows when written to, so this is only its first capacity; max() asks for one
    // sample where m_frameSize is 0.
    m_fifo =
        av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels, std::max(m_frameSize, 1));
    m_converted = av_frame_alloc();
    m_chunk = av_frame_alloc();
    if (m_fifo == nullptr || m_converted == nullptr || m_chunk == nullptr) {
        // The destructor does not run when the constructor throws. release() copes with members
        // still null.
        release();
        throw std::bad_alloc();
    }
}

AudioChunker::~AudioChunker() {
    release();
}

void AudioChunker::release() {
    swr_free(&m_resampler);
    av_audio_fifo_free(m_fifo);
    // av_audio_fifo_free() takes the pointer by value and cannot clear it, unlike the other free
    // calls here.
    m_fifo = nullptr;
    av_frame_free(&m_converted);
    av_frame_free(&m_chunk);
}

void AudioChunker::push(const AVFrame* frame) {
    if (m_startPts == AV_NOPTS_VALUE) {
        m_startPts = frame->pts;
    }
    const AVFrame* samples = converted(frame);
    // The result is the count written or a negative error, so one comparison catches both a
    // failure and a short write.
    if (av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(samples->extended_data), samples->nb_samples) <
        samples->nb_samples) {
        throw Exception2(__FILE__, __LINE__, "push", "av_audio_fifo_write()");
    }
    m_samplesIn += samples->nb_samples;
}

void AudioChunker::pushSilence(int samples) {
    if (samples <= 0 || m_startPts == AV_NOPTS_VALUE) {
        return;
    }
    // Not added to m_samplesIn, so end() stays at the end of the real sound; fillGapTowards() does
    // add its silence, since the sound goes on after it.
    queueSilence(samples);
}

int AudioChunker::fillGapTowards(int64_t pts) {
    if (m_startPts == AV_NOPTS_VALUE) {
        return 0;
    }
    const int64_t gap =
        av_rescale_q(pts - end(), m_encoder->time_base, AVRational{1, m_encoder->sample_rate});
    // At 48000 Hz and a time base of 1/48000, an end of 96000 and a pts of 100800 give 4800
    // samples. A pts of 200000 gives 104000, cut to 48000, and another call is needed for more.
    // The limit is applied before narrowing so that a long gap fits an int.
    const int samples = static_cast<int>(std::min<int64_t>(gap, m_encoder->sample_rate));
    if (samples <= 0) {
        return 0;
    }
    queueSilence(samples);
    m_samplesIn += samples;
    return samples;
}

void AudioChunker::queueSilence(int samples) {
    describeAs(m_chunk, m_encoder, samples);
    const int ret = av_frame_get_buffer(m_chunk, 0);
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, "pushSilence", ret, "av_frame_get_buffer()");
    }
    // av_frame_get_buffer() leaves the samples unset, and silence is not zero in unsigned formats.
    av_samples_set_silence(m_chunk->extended_data, 0, samples, m_encoder->ch_layout.nb_channels,
                           m_encoder->sample_fmt);
    if (av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(m_chunk->extended_data), samples) < samples) {
        throw Exception2(__FILE__, __LINE__, "pushSilence", "av_audio_fifo_write()");
    }
}

int64_t AudioChunker::end() const {
    // Rescaling the total, not each frame's length, keeps rounding errors from adding up in a
    // coarse time base.
    return m_startPts +
           av_rescale_q(m_samplesIn, AVRational{1, m_encoder->sample_rate}, m_encoder->time_base);
}

int AudioChunker::queued() const {
    return av_audio_fifo_size(m_fifo);
}

int AudioChunker::over() const {
    // With groups of 4, 1603 queued samples give 3.
    return queued() % m_group;
}

const AVFrame* AudioChunker::converted(const AVFrame* frame) {
    if (frame->format == m_encoder->sample_fmt &&
        frame->ch_layout.nb_channels == m_encoder->ch_layout.nb_channels) {
        return frame;
    }
    // Without buffers and with 0 samples, swr_convert_frame() allocates the output itself and sets
    // its sample count.
    describeAs(m_converted, m_encoder, 0);
    int ret = 0;
    if (m_resampler == nullptr) {
        m_resampler = swr_alloc();
        if (m_resampler == nullptr) {
            throw std::bad_alloc();
        }
        // Configured once, from the first frame that needs converting; swr_convert_frame() reports
        // an error if a later frame's format differs.
        ret = swr_config_frame(m_resampler, m_converted, frame);
        if (ret >= 0) {
            ret = swr_init(m_resampler);
        }
    }
    if (ret >= 0) {
        ret = swr_convert_frame(m_resampler, m_converted, frame);
    }
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, "converted", ret, "swr_convert_frame()");
    }
    return m_converted;
}

AVFrame* AudioChunker::pop(bool last) {
    const int left = queued() - (last ? over() : 0);
    const int whole = m_frameSize > 0 ? m_frameSize : left;
    // With a frame size of 1152 and 2500 samples queued, two calls give 1152 each and a third
    // gives null, or the remaining 196 with last. With m_frameSize 0, whole equals left and
    // everything queued goes out at once.
    if (left == 0 || (left < whole && !last)) {
        return nullptr;
    }
    const int samples = std::min(whole, left);
    describeAs(m_chunk, m_encoder, samples);
    const int ret = av_frame_get_buffer(m_chunk, 0);
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, "pop", ret, "av_frame_get_buffer()");
    }
    if (av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(m_chunk->extended_data), samples) < samples) {
        throw Exception2(__FILE__, __LINE__, "pop", "av_audio_fifo_read()");
    }
    m_chunk->pts =
        m_startPts + av_rescale_q(m_samplesOut, AVRational{1, m_encoder->sample_rate}, m_encoder->time_base);
    m_samplesOut += samples;
    return m_chunk;
}
