/*
 * Selects a video stream's packets by their PTS, then gives them output times. The setters choose
 * how DTS are made and must be called before the first packet. The state kept between packets is
 * the wait for the key packet, the DTS offset and the last duration written.
 */
#include "fftrim/StreamProcessorVideo.h"

#include "fftrim/Exception.h"

#include <cJSON.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace StreamProcessor {

bool Video::beforeFirstShownFrame(const AVPacket& packet) const {
    // While the key packet is awaited only a key packet qualifies; after it, any early packet
    // does.
    return parameters.startTime <= 0 && isMainStream() &&
           (!awaitingKeyFrame || (packet.flags & AV_PKT_FLAG_KEY));
}

void Video::RenumberFirstMpeg2Gop() {
    firstGop = std::make_unique<Mpeg2FirstGop>();
}

void Video::KeepInputDts() {
    keepInputDts = true;
}

void Video::ShowPicturesLate(int64_t delay) {
    // An earlier origin makes every retimed PTS larger by the delay.
    originTs -= delay;
}

void Video::SetDtsManualWithOffset(int64_t offset) {
    dtsOffset = offset;
    dtsManual = true;
}

bool Video::preparePacket(AVPacket* packet) {
    if (finished) {
        return false;
    }
    const int64_t pts = packet->pts;
    if (pts < startTs && !beforeFirstShownFrame(*packet)) {
        // Packets before the key packet (the seek lands before it) belong to earlier GOPs.
        if (!awaitingKeyFrame && !keepInputDts) {
            // Two dropped frames of 3000 make the offset -6000, which closes the gap they leave in
            // the DTS.
            dtsOffset -= packet->duration;
        }
        return false;
    }
    if (pts >= endTs) {
        finished = 1;
        return false;
    }
    if (isMainStream() && awaitingKeyFrame) {
        if (!(packet->flags & AV_PKT_FLAG_KEY)) {
            throw Exception("The start output packet of the main video stream %i is not key!",
                            inputStream->index);
        }
        awaitingKeyFrame = false;
    }
    if (firstGop) {
        firstGop->apply(packet);
    }
    packet->pts = retime(pts);
    if (dtsManual) {
        // The offset counts in the input's time base, the DTS made from it in the output's.
        packet->dts = lastManualDts == INT64_MIN ? retimeDuration(dtsOffset) : lastManualDts + lastDuration;
        lastManualDts = packet->dts;
    } else if (packet->dts == AV_NOPTS_VALUE) {
        throw Exception("Frame DTS Input is not set for stream %i and we are not in DTS Manual Mode",
                        inputStream->index);
    } else {
        packet->dts = retime(packet->dts + dtsOffset);
    }
    packet->duration = retimeDuration(packet->duration);
    // The flag keeps the key from being added to the result twice; the first packet has no
    // duration to compare with.
    if (!variableFramerateReported && lastDuration > 0 && packet->duration != lastDuration) {
        cJSON_AddTrueToObject(result, "isVariableFramerate");
        variableFramerateReported = true;
    }
    lastDuration = packet->duration;
    return true;
}

} // namespace StreamProcessor
