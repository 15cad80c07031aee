/*
 * Runs the steps the stream processors share: ProcessPacket checks the DTS order on the input's
 * times, has the subclass's preparePacket accept and retime the packet, then writes it. Times are
 * first shifted by originTs in the input's time base and then scaled by timeBaseRatio, so that
 * factor must be set before packets pass.
 */
#include "fftrim/StreamProcessorBase.h"

#include "fftrim/Exception2.h"
#include "fftrim/TimeConversion.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace StreamProcessor {

Base::Base(const StreamTrimParameters* trim, AVStream* input, AVFormatContext* output, AVStream* outStream,
           cJSON* resultObject)
    : parameters(*trim), inputStream(input), outputContext(output), outputStream(outStream),
      result(resultObject) {
    const AVRational tb = input->time_base;
    startTs = parameters.startTime <= 0 ? 0 : secondsToTs(parameters.startTime, tb);
    endTs = parameters.endTime <= 0 ? INT64_MAX : secondsToTs(parameters.endTime, tb);
    // Without a start time, startTs is 0 but the output counts from the input's own start:
    // inputStart 1400000 gives 126000 in a 1/90000 time base, so a packet at 126000 is written at
    // 0.
    originTs = parameters.startTime <= 0 ? av_rescale_q(parameters.inputStart, AV_TIME_BASE_Q, tb) : startTs;
}

Base::~Base() = default;

bool Base::ProcessPacket(AVPacket* packet) {
    checkDtsIncreases(*packet);
    if (!preparePacket(packet)) {
        return false;
    }
    writePacket(packet);
    return true;
}

// Copied packets hold nothing back.
void Base::Flush() {}

void Base::checkDtsIncreases(const AVPacket& packet) {
    // An equal DTS fails too. A missing one is stored as AV_NOPTS_VALUE, the lowest int64_t, so
    // whatever DTS comes next passes.
    if (lastDts < packet.dts || packet.dts == AV_NOPTS_VALUE) {
        lastDts = packet.dts;
    } else {
        throw Exception("Unsupported container format: DTS does not increase monotonously in stream %i",
                        inputStream->index);
    }
}

void Base::Close() {
    decoder.reset();
    encoder.reset();
}

int64_t Base::retime(int64_t time) const {
    const int64_t shifted = shiftToStart(time);
    if (shifted == AV_NOPTS_VALUE || timeBaseRatio == 1.0) {
        return shifted;
    }
    return truncateToInt64(static_cast<double>(shifted) * timeBaseRatio);
}

int64_t Base::shiftToStart(int64_t time) const {
    int64_t shifted = 0;
    // A difference that does not fit becomes a missing time instead of wrapping round.
    if (time == AV_NOPTS_VALUE || __builtin_sub_overflow(time, originTs, &shifted)) {
        return AV_NOPTS_VALUE;
    }
    return shifted;
}

int64_t Base::retimeDuration(int64_t duration) const {
    return timeBaseRatio == 1.0 ? duration : truncateToInt64(static_cast<double>(duration) * timeBaseRatio);
}

bool Base::isMainStream() const {
    return parameters.mainStreamIndex == inputStream->index;
}

void Base::writePacket(AVPacket* packet) {
    packet->pos = -1;
    packet->stream_index = outputStream->index;
    // The muxer takes over the packet's reference, so the caller must not count on its data
    // afterwards.
    const int ret = av_interleaved_write_frame(outputContext, packet);
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, "outputPacket", ret, "av_interleaved_write_frame()");
    }
    written = true;
}

} // namespace StreamProcessor
