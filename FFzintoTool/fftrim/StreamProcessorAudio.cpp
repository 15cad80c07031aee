/*
 * Re-encodes an audio stream so that it is cut on exact samples rather than on packets. Packets go
 * to the decoder; its frames are placed by the sample clock, cut to the range from startSample up
 * to but not including endSample, gathered by the chunker and encoded. Learning the clock must
 * come before the first packet is processed, since both use the same clock, and Flush comes last,
 * since it drains the decoder and the encoder. Once finished is set, or the decoder has refused a
 * packet, nothing more is decoded.
 */
#include "fftrim/StreamProcessorAudio.h"

#include "fftrim/Exception2.h"
#include "fftrim/TimeConversion.h"
#include "fftrim/TrimmerCallbacks.h"

#include <algorithm>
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
// The least pre-roll of a codec whose frames depend on those before them, in seconds: an MP3 frame's
// data may begin in the frames before it (up to 511 bytes, several frames at low bit rates), and a
// Vorbis frame's first half is the last one's second.
constexpr double kLeastPreroll = 0.5;

// A time in seconds as a sample of the rate, rounded to the nearest.
int64_t sampleAt(double seconds, int sampleRate) {
    return roundToInt64(seconds * sampleRate);
}

} // namespace

Audio::Audio(const StreamTrimParameters* trim, AVStream* input, AVFormatContext* output, AVStream* outStream,
             cJSON* resultObject)
    : Base(trim, input, output, outStream, resultObject), clock(*input) {
    decoder = std::make_unique<Decoder>(input);
    encoder = std::make_unique<Encoder>(outStream);
    chunker = std::make_unique<AudioChunker>(encoder->context, encoder->SampleGroup());
    const int decoderFrameSize = decoder->GetCodecFrameSize();
    if (decoderFrameSize != 0 && decoderFrameSize != encoder->GetCodecFrameSize()) {
        Trimmer::Message(LogLevel::Error,
                         "Frame Size is not the same in Audio Encoder and Decoder for stream Index %i..",
                         input->index);
    }
    endTs = std::min(endTs, parameters.declaredEnd);
    const int rate = input->codecpar->sample_rate;
    // A start or end time of 0 or less means no limit on that side. At 48000 Hz a start of 1.5
    // seconds is sample 72000.
    startSample = parameters.startTime <= 0 ? 0 : sampleAt(parameters.startTime, rate);
    endSample = parameters.endTime <= 0 ? INT64_MAX : sampleAt(parameters.endTime, rate);
    // INT64_MAX stands for no declared end and must not be rescaled as if it were a time.
    if (parameters.declaredEnd != INT64_MAX) {
        endSample =
            std::min(endSample, av_rescale_q(parameters.declaredEnd, input->time_base, AVRational{1, rate}));
    }
    // The sample that becomes time 0 of the output. Without a start time it is the input's start,
    // so a stream that begins later keeps its delay: with an input start of 0.5 seconds at 48000
    // Hz the origin is 24000, and a frame at sample 24480 gets the time 480.
    originSample = parameters.startTime <= 0
                       ? av_rescale_q(parameters.inputStart, AV_TIME_BASE_Q, AVRational{1, rate})
                       : startSample;
    // A clock that counts from the first frame needs each frame from there on, so no packet may be
    // skipped as too early.
    decodeFrom = clock.countsFromFirstFrame() ? INT64_MIN : PrerollStart();
}

int Audio::prerollSamples() const {
    // Lossless frames that stand alone (PCM, FLAC) need nothing before them. FFmpeg counts most lossy
    // audio codecs as intra-only too, though their frames overlap.
    const AVCodecDescriptor* codec = avcodec_descriptor_get(inputStream->codecpar->codec_id);
    // Both properties are required; intra-only alone does not mean that a frame can be decoded
    // without those before it.
    const int standalone = AV_CODEC_PROP_INTRA_ONLY | AV_CODEC_PROP_LOSSLESS;
    if (codec != nullptr && (codec->props & standalone) == standalone) {
        return 0;
    }
    // A decoder rebuilds a sample from the codec's delay before it (the overlap of AAC's and AC-3's
    // transforms, MP2's synthesis filter), which the codec's encoder states; the container or the decoder
    // may ask for more.
    const int least = static_cast<int>(sampleAt(kLeastPreroll, inputStream->codecpar->sample_rate));
    // At 48000 Hz the least pre-roll is 24000 samples, which outweighs an encoder delay of 1024.
    return std::max({encoder->context->initial_padding, inputStream->codecpar->seek_preroll,
                     decoder->context->delay, least});
}

int64_t Audio::PrerollStart() const {
    const AVRational sample{1, inputStream->codecpar->sample_rate};
    // Rounding up keeps the pre-roll from falling short by part of a tick.
    return startTs - av_rescale_q_rnd(prerollSamples(), sample, inputStream->time_base, AV_ROUND_UP);
}

bool Audio::NeedsSampleClockLearnt() const {
    return clock.coarse();
}

void Audio::LearnSampleClock(const std::function<bool(AVPacket*)>& read) {
    // A decoder of its own keeps the learnt frames out of the one that serves the output.
    Decoder learner(inputStream);
    AvPacketPtr packet = allocPacket();
    while (!clock.learnt() && read(packet.get())) {
        learner.PutPacket(packet.get());
        av_packet_unref(packet.get());
        while (!clock.learnt() && learner.GetFrame() == Decoder::FrameReady) {
            clock.learn(learner.frame);
        }
    }
    // The boundaries stay known, but the next frame decoded does not follow the last one learnt.
    clock.restart();
}

void Audio::Preroll(AVPacket* packet) {
    // Taken first, because preparePacket unreferences the packet and so resets its times.
    const int64_t end = packet->duration > 0 ? packet->pts + packet->duration : packet->pts;
    preparePacket(packet);
    prerolledUntil = std::max(prerolledUntil, end);
}

bool Audio::ProcessPacket(AVPacket* packet) {
    if (undecodable) {
        // A packet followed: the one the decoder refused was not cut short by the file's end.
        throw *undecodable;
    }
    // Packets already decoded as pre-roll come again in normal reading. They must be dropped
    // before preparePacket, whose PTS check would throw on them. With pre-roll up to 4800, a
    // packet at 3840 lasting 960 is skipped.
    if (packet->pts != AV_NOPTS_VALUE && packet->duration > 0 &&
        packet->pts + packet->duration <= prerolledUntil) {
        return false;
    }
    checkDtsIncreases(*packet);
    return preparePacket(packet);
}

bool Audio::preparePacket(AVPacket* packet) {
    if (finished) {
        return false;
    }
    // AV_NOPTS_VALUE is the least int64 value, so a packet without a PTS is refused here as well.
    if (packet->pts <= lastPts) {
        throw Exception("Unsupported container format: PTS does not increase monotonously in audio stream %i",
                        inputStream->index);
    }
    // Recorded before the start test, so skipped packets count in the order check too.
    lastPts = packet->pts;
    if (!reachesStart(*packet)) {
        return false;
    }
    // Kept aside because unreferencing the packet clears its PTS.
    const int64_t pts = packet->pts;
    try {
        decoder->PutPacket(packet);
    } catch (const Exception& error) {
        holdUndecodable(error, pts);
        return false;
    }
    av_packet_unref(packet);
    return encodeDecodedFrames(pts);
}

// Keeps the error instead of throwing it, as only the next call can tell whether the packet was
// the last. ProcessPacket throws it if another packet comes; Flush just leaves the decoder alone.
void Audio::holdUndecodable(const Exception& error, int64_t pts) {
    undecodable = error;
    undecodablePts = pts;
}

void Audio::Flush() {
    if (!finished && !undecodable) {
        // A null packet makes the decoder give out the frames it still holds.
        decoder->PutPacket(nullptr);
        encodeDecodedFrames(lastPts);
    }
    chunker->pushSilence(encoder->SamplesKeptWhenDrained());
    checkEndsOnRequestedSample();
    // All samples, the silence included, must be in the chunker by now. The null frame after this
    // tells the encoder that no more will come.
    encodeChunks(true);
    encoder->PutFrame(nullptr);
    writeEncodedPackets();
}

bool Audio::encodeDecodedFrames(int64_t pts) {
    bool written = false;
    while (nextFrame(pts)) {
        // The split must precede encodeFrame, which places the frame and so moves the expected end
        // that splitAtGap compares with.
        const AvFramePtr afterGap = clock.splitAtGap(decoder->frame);
        // The call stands left of the || on purpose: the other way round, frames would no longer
        // be encoded once something had been written.
        written = encodeFrame(decoder->frame) || written;
        if (afterGap) {
            written = encodeFrame(afterGap.get()) || written;
        }
    }
    return written;
}

bool Audio::nextFrame(int64_t pts) {
    try {
        return decoder->GetFrame() == Decoder::FrameReady;
    } catch (const Exception& error) {
        holdUndecodable(error, pts);
        return false;
    }
}

bool Audio::encodeFrame(AVFrame* frame) {
    if (!prepareFrame(frame)) {
        return false;
    }
    // Needs the new pts and the gap flag that prepareFrame has just set, and must come before the
    // push so that the filling precedes the frame's samples.
    const bool written = keepGapBefore(frame);
    chunker->push(frame);
    return encodeChunks(false) || written;
}

bool Audio::keepGapBefore(const AVFrame* frame) {
    if (!clock.placedAfterGap()) {
        return false;
    }
    bool written = false;
    // Filling and encoding take turns until nothing is left to add, so a long gap need not be
    // gathered all at once.
    while (chunker->fillGapTowards(frame->pts) > 0) {
        written = encodeChunks(false) || written;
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

void Audio::checkEndsOnRequestedSample() const {
    const int group = encoder->SampleGroup();
    const int over = chunker->over();
    // Only the main stream is refused. With groups of 1152 samples and 100 over, the message
    // offers an end 100 samples earlier or 1052 later.
    if (over != 0 && isMainStream()) {
        throw Exception("Audio stream %i cannot end on the trim's last sample: its encoder (%s) takes whole "
                        "groups of %i samples, and the trim leaves %i over (end it %i earlier or %i later).",
                        inputStream->index, encoder->context->codec->name, group, over, over, group - over);
    }
}

bool Audio::writeEncodedPackets() {
    bool written = false;
    while (encoder->GetPacket(encoded.get())) {
        endAtLastSample(encoded.get());
        writePacket(encoded.get());
        // The same packet object is reused for each packet, so it is emptied every time.
        av_packet_unref(encoded.get());
        written = true;
    }
    return written;
}

void Audio::endAtLastSample(AVPacket* packet) const {
    const int64_t end = av_rescale_q(chunker->end(), encoder->context->time_base, outputStream->time_base);
    // The packet must already be in the output's time base. With ticks of one sample, an end at
    // 48000 and a packet at 47104 lasting 1024, the duration becomes 896; packets that end earlier
    // keep theirs.
    packet->duration = std::min(packet->duration, end - packet->pts);
}

bool Audio::reachesStart(const AVPacket& packet) {
    if (packet.duration != 0) {
        // A packet that ends exactly at decodeFrom holds nothing needed, hence the strict
        // comparison.
        return packet.pts + packet.duration > decodeFrom;
    }
    if (!durationWarned) {
        Trimmer::Message(
            LogLevel::Warning,
            "As packet duration is unknown in stream %i, it is assumed to be <= %f seconds. Otherwise, "
            "the beginning of the output stream will be lost.",
            inputStream->index, kAssumedPacketDuration);
        durationWarned = true;
    }
    // Assuming too long a duration only decodes packets for nothing, as prepareFrame drops their
    // samples.
    const int64_t assumed = secondsToTs(kAssumedPacketDuration, inputStream->time_base);
    return packet.pts + assumed > decodeFrom;
}

// Places the frame, cuts it to the trim's range and sets its output time. False means that nothing
// of it is to be encoded.
bool Audio::prepareFrame(AVFrame* frame) {
    if (finished) {
        return false;
    }
    int samples = frame->nb_samples;
    // A frame without samples has nothing to keep and takes no place.
    if (samples <= 0) {
        return false;
    }
    // Must come before the range tests: frames that are then dropped still move the clock on, and
    // later frames may be placed by them.
    int64_t first = clock.place(frame);
    // The clock answers INT64_MIN, the same value as AV_NOPTS_VALUE, for a frame without a time
    // that follows no placed frame.
    if (first == AV_NOPTS_VALUE) {
        return false;
    }
    if (first >= endSample) {
        // The end is exclusive, and later packets are then ignored without being decoded.
        finished = 1;
        return false;
    }
    const int64_t end = first + samples;
    if (end <= startSample) {
        return false;
    }
    // The samples are moved in place below, while the decoder or the other half of a split frame
    // may share the buffers.
    if (av_frame_make_writable(frame) < 0) {
        throw Exception2(__FILE__, __LINE__, "prepareFrame", "av_frame_make_writable()");
    }
    if (first < startSample) {
        const int bytesPerSample = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format));
        if (bytesPerSample == 0) {
            Trimmer::Message(
                LogLevel::Warning,
                "Sample size is unknown for the start point frame in audio stream %i. The frame will be "
                "excluded from the output.",
                inputStream->index);
            return false;
        }
        const int cut = static_cast<int>(startSample - first);
        // With startSample 72000, a frame of 1024 samples at 71680 loses 320 and keeps 704. The
        // frame's own count must still be the old one here, since dropLeadingSamples works out
        // from it how much to move.
        dropLeadingSamples(frame, cut, bytesPerSample);
        samples -= cut;
        first = startSample;
    }
    // end still refers to the uncut frame, so one frame can lose samples on both sides: with
    // endSample 72500 the 704 samples above lose another 204, leaving 500.
    if (end > endSample) {
        samples -= static_cast<int>(end - endSample);
    }
    if (samples <= 0) {
        return false;
    }
    frame->nb_samples = samples;
    // The encoder counts in samples; its packets are rescaled to the output's time base.
    frame->pts = first - originSample;
    frame->pkt_dts = frame->pts;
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
        // Planar audio has one plane per channel, reached through extended_data because data has
        // room for only eight. The ranges may overlap, so memcpy would not do.
        for (int channel = 0; channel < channels; ++channel) {
            uint8_t* plane = frame->extended_data[channel];
            memmove(plane, plane + count * bytesPerSample, static_cast<size_t>(kept) * bytesPerSample);
        }
    } else {
        // Interleaved audio moves whole groups of one sample per channel: dropping 320 samples of
        // 16-bit stereo shifts the data by 1280 bytes.
        const size_t frameBytes = static_cast<size_t>(bytesPerSample) * channels;
        memmove(frame->data[0], frame->data[0] + count * frameBytes, static_cast<size_t>(kept) * frameBytes);
    }
}

} // namespace StreamProcessor
