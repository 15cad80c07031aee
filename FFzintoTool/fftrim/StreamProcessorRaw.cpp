/*
 * Keeps the packets whose PTS lies from startTs up to, but not including, endTs, and retimes them.
 */
#include "fftrim/StreamProcessorRaw.h"

#include "fftrim/Exception.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace StreamProcessor {

bool Raw::preparePacket(AVPacket* packet) {
    if (thumbnail) {
        if (finished) {
            throw Exception("Thumbnail should be set on one packet only");
        }
        finished = 1;
        return true;
    }
    if (finished || packet->pts < startTs) {
        return false;
    }
    if (packet->pts >= endTs) {
        // With reordered frames, a packet shown before the end can follow one shown after it, so
        // only the DTS ends the stream.
        if (packet->dts >= endTs) {
            finished = 1;
        }
        return false;
    }
    packet->dts = retime(packet->dts);
    packet->pts = retime(packet->pts);
    packet->duration = retimeDuration(packet->duration);
    return true;
}

} // namespace StreamProcessor
