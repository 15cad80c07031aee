#include "fftrim/StreamProcessorAudio.h"

#include "fftrim/Exception2.h"
#include "fftrim/TimeConversion.h"
#include "fftrim/TrimmerCallbacks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/samplefmt.h>
}

namespace StreamProcessor {

namespace {

// The duration assumed for a packet that does not give one, in seconds.
constexpr double kAssumedPacketDuration = 1.0;

} // namespace

Audio::Audio(const StreamTrimParameters* trim, AVStream* input, AVFormatContext* output, AVStream* outStream,
             cJSON* resultObject)
    : Base(trim, input, output, outStream, resultObject) {
    decoder = std::make_unique<Decoder>(input);
    encoder = std::make_unique<Encoder>(outStream);
    chunker = std::make_unique<AudioChunker>(encoder->context);
    const int decoderFrameSize = decoder->GetCodecFrameSize();
    if (decoderFrameSize != 0 && decoderFrameSize != encoder->GetCodecFrameSize()) {
        Trimmer::Message(LogLevel::Error,
                         "Frame Size is not the same in Audio Encoder and Decoder for stream Index %i..",
                         input->index);
    }
    decodedUntil = PrerollStart();
    endTs = std::min(endTs, parameters.declaredEnd);
}

int Audio::prerollSamples() const {
    // A decoder rebuilds a sample from the codec's delay before it (the overlap of AAC's and AC-3's
    // transforms, MP2's synthesis filter), which the codec's encoder states; the container or the decoder
    // may ask for more.
    return std::max(
        {encoder->context->initial_padding, inputStream->codecpar->seek_preroll, decoder->context->delay});
}

int64_t Audio::PrerollStart() const {
    const AVRational sample{1, inputStream->codecpar->sample_rate};
    return startTs - av_rescale_q_rnd(prerollSamples(), sample, inputStream->time_base, AV_ROUND_UP);
}

bool Audio::Preroll(AVPacket* packet) {
    const int64_t end = packet->pts + packet->duration;
    if (packet->duration <= 0 || end > startTs) {
        return false;
    }
    if (end > decodedUntil) {
        decoder->PutPacket(packet);
        encodeDecodedFrames();
        decodedUntil = end;
    }
    return true;
}

bool Audio::ProcessPacket(AVPacket* packet) {
    checkDtsIncreases(*packet);
    return preparePacket(packet);
}

bool Audio::preparePacket(AVPacket* packet) {
    if (finished) {
        return false;
    }
    if (packet->pts <= lastPts) {
        throw Exception("Unsupported container format: PTS does not increase monotonously in audio stream %i",
                        inputStream->index);
    }
    lastPts = packet->pts;
    if (!reachesStart(*packet)) {
        return false;
    }
    decoder->PutPacket(packet);
    av_packet_unref(packet);
    return encodeDecodedFrames();
}

void Audio::Flush() {
    if (!finished) {
        decoder->PutPacket(nullptr);
        encodeDecodedFrames();
    }
    chunker->pushSilence(encoder->SamplesKeptWhenDrained());
    encodeChunks(true);
    encoder->PutFrame(nullptr);
    writeEncodedPackets();
}

bool Audio::encodeDecodedFrames() {
    bool written = false;
    while (decoder->GetFrame() == Decoder::FrameReady) {
        if (prepareFrame(decoder->frame)) {
            chunker->push(decoder->frame);
            written = encodeChunks(false) || written;
        }
    }
    return written;
}

bool Audio::encodeChunks(bool last) {
    bool written = false;
    for (AVFrame* chunk = chunker->pop(last); chunk != nullptr; chunk = chunker->pop(last)) {
        encoder->PutFrame(chunk);
        written = writeEncodedPackets() || written;
    }
    return written;
}

bool Audio::writeEncodedPackets() {
    bool written = false;
    while (encoder->GetPacket(encoded.get())) {
        endAtLastSample(encoded.get());
        writePacket(encoded.get());
        av_packet_unref(encoded.get());
        written = true;
    }
    return written;
}

void Audio::endAtLastSample(AVPacket* packet) const {
    const int64_t end = av_rescale_q(chunker->end(), encoder->context->time_base, outputStream->time_base);
    packet->duration = std::min(packet->duration, end - packet->pts);
}

bool Audio::reachesStart(const AVPacket& packet) {
    if (packet.duration != 0) {
        return packet.pts + packet.duration > decodedUntil;
    }
    if (!durationWarned) {
        Trimmer::Message(
            LogLevel::Warning,
            "As packet duration is unknown in stream %i, it is assumed to be <= %f seconds. Otherwise, "
            "the beginning of the output stream will be lost.",
            inputStream->index, kAssumedPacketDuration);
        durationWarned = true;
    }
    const int64_t assumed = secondsToTs(kAssumedPacketDuration, inputStream->time_base);
    return packet.pts + assumed > decodedUntil;
}

bool Audio::prepareFrame(AVFrame* frame) {
    if (finished) {
        return false;
    }
    if (frame->pts >= endTs) {
        finished = 1;
        return false;
    }
    int samples = frame->nb_samples;
    // A frame without samples has nothing to keep and no duration to divide by.
    if (samples <= 0) {
        return false;
    }
    const int64_t duration = frame->pkt_duration != 0 ? frame->pkt_duration : samples;
    const int64_t end = frame->pts + duration;
    if (end < startTs) {
        return false;
    }
    if (av_frame_make_writable(frame) < 0) {
        throw Exception2(__FILE__, __LINE__, "prepareFrame", "av_frame_make_writable()");
    }
    if (frame->pts < startTs) {
        const int bytesPerSample = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format));
        if (bytesPerSample == 0) {
            Trimmer::Message(
                LogLevel::Warning,
                "Sample size is unknown for the start point frame in audio stream %i. The frame will be "
                "excluded from the output.",
                inputStream->index);
            return false;
        }
        const int cut = static_cast<int>(
            std::ceil(static_cast<double>(startTs - frame->pts) / static_cast<double>(duration) * samples));
        dropLeadingSamples(frame, cut, bytesPerSample);
        const int64_t shift =
            roundToInt64(static_cast<double>(cut) / samples * static_cast<double>(duration));
        frame->pkt_dts += shift;
        frame->pts += shift;
        samples -= cut;
        frame->nb_samples = samples;
    }
    // The samples before the end are counted at the frame's rate, not by its packet's duration: the last
    // packet of a MOV declares fewer samples than the decoder gives.
    const AVRational tb = inputStream->time_base;
    int64_t untilEnd = 0;
    if (!__builtin_sub_overflow(endTs, frame->pts, &untilEnd) &&
        untilEnd < av_rescale_q(samples, AVRational{1, frame->sample_rate}, tb)) {
        samples = static_cast<int>(std::min<int64_t>(
            samples, av_rescale_rnd(untilEnd, static_cast<int64_t>(tb.num) * frame->sample_rate, tb.den,
                                    AV_ROUND_UP)));
        frame->nb_samples = samples;
    }
    if (samples <= 0) {
        return false;
    }
    // The encoder counts in the input's time base; its packets are rescaled to the output's.
    frame->pkt_dts = shiftToStart(frame->pkt_dts);
    frame->pts = shiftToStart(frame->pts);
    frame->pkt_duration = 0;
    return true;
}

void Audio::dropLeadingSamples(AVFrame* frame, int count, int bytesPerSample) {
    const int kept = frame->nb_samples - count;
    if (kept <= 0) {
        return;
    }
    const int channels = frame->ch_layout.nb_channels;
    if (av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format))) {
        for (int channel = 0; channel < channels; ++channel) {
            uint8_t* plane = frame->extended_data[channel];
            memmove(plane, plane + count * bytesPerSample, static_cast<size_t>(kept) * bytesPerSample);
        }
    } else {
        const size_t frameBytes = static_cast<size_t>(bytesPerSample) * channels;
        memmove(frame->data[0], frame->data[0] + count * frameBytes, static_cast<size_t>(kept) * frameBytes);
    }
}

} // namespace StreamProcessor
