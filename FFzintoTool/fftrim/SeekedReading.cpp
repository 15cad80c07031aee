/*
 * Puts a queue between the demuxer and its consumer to correct the first DTS of each stream after
 * a seek. next reads until a packet is ready, and take either queues a packet or holds it as its
 * stream's first. At the end of the input releaseHeld queues the packets whose streams never
 * showed a second one.
 */
#include "fftrim/SeekedReading.h"

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

SeekedReading::SeekedReading(const AVFormatContext* input, Reader read)
    : m_read(std::move(read)), m_held(input->nb_streams), m_met(input->nb_streams, 0) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        m_holdsFirst.push_back(!(input->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC));
    }
}

bool SeekedReading::next(AVPacket* packet) {
    // One read may yield nothing ready, since the packet may be held, hence the loop.
    while (m_ready.empty() && !m_ended) {
        AvPacketPtr read = allocPacket();
        if (m_read(read.get())) {
            take(std::move(read));
        } else {
            m_ended = true;
            releaseHeld();
        }
    }
    if (m_ready.empty()) {
        return false;
    }
    av_packet_move_ref(packet, m_ready.front().get());
    m_ready.pop_front();
    return true;
}

void SeekedReading::take(AvPacketPtr packet) {
    const size_t stream = static_cast<size_t>(packet->stream_index);
    // The size test must come first: a stream that appeared after construction has no entries here
    // and passes straight through.
    if (stream >= m_met.size() || !m_holdsFirst[stream] || m_met[stream] > 1) {
        m_ready.push_back(std::move(packet));
        return;
    }
    if (m_met[stream]++ == 0) {
        m_held[stream] = std::move(packet);
        return;
    }
    AVPacket& first = *m_held[stream];
    if (first.dts != AV_NOPTS_VALUE && first.dts == packet->dts) {
        // With both DTS at 100 and a duration of 40 the first becomes 60; with an unknown duration
        // of 0 it becomes 99, so the DTS still increases.
        first.dts = packet->dts - std::max<int64_t>(first.duration, 1);
    }
    m_ready.push_back(std::move(m_held[stream]));
    m_ready.push_back(std::move(packet));
}

// The order is that of the stream indexes, not that of reading.
void SeekedReading::releaseHeld() {
    for (AvPacketPtr& held : m_held) {
        if (held) {
            m_ready.push_back(std::move(held));
        }
    }
}
