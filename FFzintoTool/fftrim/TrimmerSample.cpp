/*
 * Trims by positions in the main audio stream, given either as times in seconds or as sample
 * indices. Indices become times first: getFramingFrames decodes the main stream from its
 * beginning, and timesInFrame counts through the decoded samples until it meets those asked for.
 * Both kinds of request then share one path, in which initializeParameters clamps and checks the
 * times before handing them on in startTime and endTime. An information request runs the same scan
 * but writes the times to the result. When streams are set up, audio needs a decoder, and other
 * types are dropped.
 */
#include "fftrim/TrimmerSample.h"

#include "fftrim/AvPacket.h"
#include "fftrim/Decoder.h"
#include "fftrim/Exception2.h"
#include "fftrim/Options.h"
#include "fftrim/RequestKeys.h"
#include "fftrim/SampleClock.h"
#include "fftrim/SingleStreamReading.h"
#include "fftrim/StreamProcessorAudio.h"
#include "fftrim/TrimmerCallbacks.h"

#include <cJSON.h>

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Trimmer {

namespace {

// Seconds of a sample of the rate.
double seconds(int64_t sample, int sampleRate) {
    // Dividing as double keeps the fraction: sample 24000 at 48000 Hz gives 0.5, where integer
    // division would give 0.
    return static_cast<double>(sample) / sampleRate;
}

} // namespace

Sample::Sample(const cJSON* request) {
    StartMainStreamSampleIndex = GetInt(request, "StartMainStreamSampleIndex", "trim_in_a");
    EndMainStreamSampleIndex = GetInt(request, "EndMainStreamSampleIndex", "trim_out_a");
    StartTime = GetDouble(request, "StartTime");
    EndTime = GetDouble(request, "EndTime");
}

void Sample::initializeParameters() {
    openInputForTrim(AVMEDIA_TYPE_AUDIO, "MainStreamIndex %i is index of a non audio stream.");
    // A negative time or index counts as not given, so 0 is a real value. Times and indices
    // exclude each other; timesFromIndices clears the indices once it has the times, which lets a
    // second call pass the check below.
    const bool timesGiven = StartTime >= 0 || EndTime >= 0;
    if (timesGiven && (StartMainStreamSampleIndex >= 0 || EndMainStreamSampleIndex >= 0)) {
        throw Exception(
            "StartMainStreamSampleIndex or EndMainStreamSampleIndex can only be set when StartTime and "
            "EndTime are not set.");
    }
    if (StartTime >= 0 && EndTime < 0) {
        Trimmer::Message(LogLevel::Warning,
                         "EndTime is not set. The end of the container will not be trimmed.");
    } else if (StartTime < 0 && EndTime >= 0) {
        Trimmer::Message(LogLevel::Warning,
                         "StartTime is not set. The beginning of the container will not be trimmed.");
    }
    if (!timesGiven) {
        timesFromIndices();
    }
    // From here on 0 stands for a side left untrimmed: a start of -1 with an end of 12.5 becomes 0
    // and 12.5.
    StartTime = std::max(StartTime, 0.0);
    EndTime = std::max(EndTime, 0.0);
    startTime = StartTime;
    endTime = EndTime;
    // An end of 0 means no cut there, so a start of 5 with an end of 0 is accepted, while 5 with 5
    // is refused.
    if (endTime > 0 && startTime >= endTime) {
        throw Exception("startTime > endTime");
    }
    if (startTime == 0 && endTime == 0) {
        throw Exception("Neither startTime nor endTime indicates to trim anything.");
    }
    setPtsFromTimes();
}

void Sample::timesFromIndices() {
    if (StartMainStreamSampleIndex < 0 && EndMainStreamSampleIndex < 0) {
        throw Exception(
            "Neither StartTime and EndTime nor StartMainStreamSampleIndex and EndMainStreamSampleIndex are "
            "set.");
    }
    if (StartMainStreamSampleIndex < 0) {
        Trimmer::Message(
            LogLevel::Warning,
            "StartMainStreamSampleIndex is not set. The beginning of the container will not be trimmed.");
    } else if (EndMainStreamSampleIndex < 0) {
        Trimmer::Message(
            LogLevel::Warning,
            "EndMainStreamSampleIndex is not set. The end of the container will not be trimmed.");
    }
    // The scan resets both times to -1 before it reads, so a time still negative afterwards means
    // that its sample was not reached.
    const int64_t mainStreamEnd = getFramingFrames();
    // A bound that was not asked for counts as found, so only requested samples can fail below.
    const bool startFound = StartMainStreamSampleIndex < 0 || StartTime >= 0;
    const bool endFound = EndMainStreamSampleIndex < 0 || EndTime >= 0;
    // A sample past a cut is missing, not past the stream's end.
    if ((!startFound || !endFound) && inputShorterThanDeclared(mainStreamEnd)) {
        throw endedBeforeTrim();
    }
    if (!startFound) {
        throw Exception("StartTime was not found for StartMainStreamSampleIndex=%lld",
                        static_cast<long long>(StartMainStreamSampleIndex));
    }
    if (!endFound) {
        throw Exception("EndTime was not found for EndMainStreamSampleIndex=%lld",
                        static_cast<long long>(EndMainStreamSampleIndex));
    }
    // A restarted render takes the times found.
    StartMainStreamSampleIndex = -1;
    EndMainStreamSampleIndex = -1;
}

std::unique_ptr<StreamProcessor::Base> Sample::newStreamProcessor(AVStream* stream) {
    const StreamTrimParameters trim = streamTrimParameters(stream);
    const AVCodecParameters* par = stream->codecpar;
    switch (par->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
        // This mode decodes audio to re-encode it, so an audio stream without a decoder stops the
        // trim instead of being dropped like the types below.
        if (avcodec_find_decoder(par->codec_id) == nullptr) {
            throw Exception(
                "Decoder was not found for codec_id %i in audio stream %i. It is fatal in the given mode.",
                par->codec_id, stream->index);
        }
        return std::make_unique<StreamProcessor::Audio>(&trim, stream, outputContext, newOutStream(stream),
                                                        result);
    case AVMEDIA_TYPE_VIDEO:
        return dropUnsupportedStream(
            "Input file contains video stream %i which is not supported in the given mode.", stream->index);
    default:
        return dropUnsupportedStream("Input file contains stream %i which is not supported.", stream->index);
    }
}

void Sample::checkTimeBaseConsistencyBetweenStreams() {
    checkStartTimeInStreams(false);
}

void Sample::getInfo() {
    static const MainStreamTexts texts = {
        "The file contains more than 1 audio streams. Be careful in choosing the main one.",
        "The file contains video streams. In the given mode, they will be dropped.",
        "The file cannot be processed in the given mode because it contains no audio stream.",
        "MainStreamIndex %i does not point to an audio stream in the file."};
    if (!selectMainStream(AVMEDIA_TYPE_AUDIO, texts)) {
        return;
    }
    // Missing indices are logged here, not thrown as in a trim; indices that contradict each other
    // still throw from getFramingFrames.
    if (StartMainStreamSampleIndex < 0 && EndMainStreamSampleIndex < 0) {
        Trimmer::Message(LogLevel::Error,
                         "Neither StartMainStreamSampleIndex nor EndMainStreamSampleIndex is set.");
        return;
    }
    getFramingFrames();
    // Both values are written even when the scan did not set them, so -1 in the result means not
    // asked for or not found.
    cJSON_AddNumberToObject(result, "StartTime", StartTime);
    cJSON_AddNumberToObject(result, "EndTime", EndTime);
    if (StartMainStreamSampleIndex >= 0 && StartTime < 0) {
        Trimmer::Message(LogLevel::Warning, "StartTime was not found for StartMainStreamSampleIndex=%lld",
                         static_cast<long long>(StartMainStreamSampleIndex));
    }
    if (EndMainStreamSampleIndex >= 0 && EndTime < 0) {
        Trimmer::Message(LogLevel::Warning, "EndTime was not found for EndMainStreamSampleIndex=%lld",
                         static_cast<long long>(EndMainStreamSampleIndex));
    }
    startTime = StartTime;
    checkTimeBaseConsistencyBetweenStreams();
}

int64_t Sample::getFramingFrames() {
    const int64_t s = StartMainStreamSampleIndex;
    const int64_t e = EndMainStreamSampleIndex;
    if (mainStreamIndex < 0) {
        throw Exception("MainStreamIndex is not set.");
    }
    // A start of 0 without an end would keep the whole stream, so a lone start must be at least 1.
    if (s < 1 && e < 0) {
        throw Exception(
            "Neither StartMainStreamSampleIndex nor EndMainStreamSampleIndex is set to trim anything.");
    }
    // The start must lie strictly before the end: 5 to 6 passes, 5 to 5 does not. timesInFrame
    // relies on this order to have the start before it stops at the end.
    if (e >= 0 && s >= e) {
        throw Exception("StartMainStreamSampleIndex >= EndMainStreamSampleIndex");
    }
    StartTime = -1;
    EndTime = -1;
    const SingleStreamReading reading(inputContext, mainStreamIndex);
    seekToBeginning("getFramingFrames");

    AVStream* main = inputContext->streams[mainStreamIndex];
    // Places each sample also where the stream's times are coarser than a sample (Matroska, AVI) or do not
    // mark a frame's first sample (DVD LPCM).
    SampleClock clock(*main);
    Decoder decoder(main);
    AvPacketPtr packet = allocPacket();
    // Samples before the current frame.
    int64_t k = 0;
    int64_t previousDts = INT64_MIN;
    int64_t end = INT64_MIN;
    bool found = false;
    while (!found && readPacket(packet.get(), "getFramingFrames")) {
        if (packet->stream_index != mainStreamIndex) {
            // The continue skips the release at the bottom of the loop, so the packet is released
            // here before it is reused.
            av_packet_unref(packet.get());
            continue;
        }
        if (packet->dts == AV_NOPTS_VALUE || packet->dts <= previousDts) {
            // The file's end cut the last packet short, and its reader could not time it.
            if (endsAtCut(*packet)) {
                break;
            }
            throw Exception("Unsupported container format: DTS does not increase monotonously in stream %i",
                            mainStreamIndex);
        }
        previousDts = packet->dts;
        // A packet cut short by the input's end is still decoded but does not extend the end
        // returned. A whole one with PTS 9216 and duration 1024 moves it to 10240; a negative
        // duration counts as 0.
        if (!cutShortByInputEnd(*packet) && packet->pts != AV_NOPTS_VALUE) {
            end = std::max(end, packet->pts + std::max<int64_t>(packet->duration, 0));
        }
        decoder.PutPacket(packet.get());
        // One packet may yield no frame or several, so the decoder is emptied before the next
        // packet goes in.
        while (!found && decoder.GetFrame() == Decoder::FrameReady) {
            const AvFramePtr afterGap = clock.splitAtGap(decoder.frame);
            // The second frame is searched only if the first did not finish the search, and k has
            // by then moved past the first, so the indices run on across both.
            found =
                timesInFrame(clock, decoder.frame, k) || (afterGap && timesInFrame(clock, afterGap.get(), k));
        }
        av_packet_unref(packet.get());
    }
    // Still INT64_MIN when no whole packet with a PTS was read. After an early stop it covers only
    // the packets read so far.
    return end;
}

bool Sample::timesInFrame(SampleClock& clock, const AVFrame* frame, int64_t& k) {
    const int64_t s = StartMainStreamSampleIndex;
    const int64_t e = EndMainStreamSampleIndex;
    const int rate = inputContext->streams[mainStreamIndex]->codecpar->sample_rate;
    const int64_t n = frame->nb_samples;
    // Placed as the render places it, on the frame boundaries learnt from the stream's beginning.
    const int64_t placed = clock.learnt() ? clock.place(frame) : clock.learn(frame);
    // Without a placement the sample count itself serves as position, as if the stream began at 0
    // and had no gaps.
    const int64_t p = placed != AV_NOPTS_VALUE ? placed : k;
    bool found = false;
    // The frame holds indices k to k + n - 1. With k = 1024, n = 1024 and s = 1500, the start lies
    // 476 samples into the frame, at position p + 476.
    if (k <= s && s < k + n) {
        StartTime = seconds(p + s - k, rate);
        // With no end asked for, the start alone completes the search.
        found = e < 0;
    } else if (e < 0) {
        k += n;
        return false;
    }
    // No lower bound is needed: the search stops at the first frame reaching past e, so e cannot
    // lie before k. The start, being smaller, was met in an earlier frame or just above.
    if (!found && e < k + n) {
        // The end sample is kept, so the end time is that of the sample after it: with k = p =
        // 1024 and e = 2047, the time is 2048 / rate.
        EndTime = seconds(p + e - k + 1, rate);
        found = true;
    }
    k += n;
    return found;
}

} // namespace Trimmer
