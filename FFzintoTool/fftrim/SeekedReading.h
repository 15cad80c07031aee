#pragma once

#include "fftrim/AvPacket.h"

#include <deque>
#include <functional>
#include <vector>

struct AVFormatContext;

// Reads an input just sought. After a seek FFmpeg's MXF reader gives a stream's first packet the DTS of
// the packet after it, so each stream's first packet is held back until its second one shows whether the
// DTS repeats; a repeated DTS becomes the next one less the packet's duration. A DTS that really goes
// backwards is passed on unchanged. Attached pictures (one packet) are never held.
class SeekedReading {
public:
    // read gives the input's next packet, false at its end.
    using Reader = std::function<bool(AVPacket*)>;

    SeekedReading(const AVFormatContext* input, Reader read);

    // The next packet, in reading order but for the held ones; false at the end of the input.
    bool next(AVPacket* packet);

private:
    void take(AvPacketPtr packet);
    void releaseHeld();

    Reader m_read;
    // Per stream: whether its first packet is held back, the held packet, and the packets met.
    std::vector<bool> m_holdsFirst;
    std::vector<AvPacketPtr> m_held;
    std::vector<int> m_met;
    std::deque<AvPacketPtr> m_ready;
    bool m_ended = false;
};
