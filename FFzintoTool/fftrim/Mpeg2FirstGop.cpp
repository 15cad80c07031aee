/*
 * Rewrites the picture numbers of an MPEG-2 stream's first GOP in place, finding headers by their
 * start codes: the bytes 0, 0, 1 and then a kind byte. The first packet passed in sets the offset
 * that is subtracted from each picture's temporal reference. An offset of 0 or the next key packet
 * ends the work for good, so one object serves one stream and needs its packets in order.
 */
#include "fftrim/Mpeg2FirstGop.h"

#include "fftrim/Exception2.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace {

constexpr uint8_t kPictureStart = 0x00;
constexpr uint8_t kGopStart = 0xB8;
// In the byte after the GOP header's time code: the closed_gop flag.
constexpr uint8_t kClosedGop = 0x40;
// Temporal references count modulo 1024.
constexpr int kTemporalReferenceMask = 0x3FF;

// The offset of the next start code's kind byte at or after from, or size.
int nextStartCode(const uint8_t* data, int size, int from) {
    // The bound keeps the kind byte inside the data, so a caller may read it whenever the result
    // is less than size.
    for (int i = from; i + 3 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            return i + 3;
        }
    }
    return size;
}

// The number has ten bits: eight in the byte after the kind byte and two at the top of the next.
// Bytes 0x01 0x40 give 4 | 1 = 5.
int temporalReference(const uint8_t* picture) {
    return (picture[1] << 2) | (picture[2] >> 6);
}

void setTemporalReference(uint8_t* picture, int value) {
    picture[1] = static_cast<uint8_t>(value >> 2);
    // The low six bits belong to the header's next fields and must survive.
    picture[2] = static_cast<uint8_t>((picture[2] & 0x3F) | ((value & 3) << 6));
}

} // namespace

void Mpeg2FirstGop::apply(AVPacket* packet) {
    const bool first = m_offset < 0;
    if (first) {
        m_offset = firstTemporalReference(*packet);
    }
    // The first packet is a key packet itself, so only a later one ends the GOP.
    if (m_done || m_offset <= 0 || (!first && (packet->flags & AV_PKT_FLAG_KEY))) {
        m_done = true;
        return;
    }
    // The packet's buffer may be shared, and this call may replace it, so data is read from the
    // packet only afterwards.
    if (av_packet_make_writable(packet) < 0) {
        throw Exception2(__FILE__, __LINE__, "apply", "av_packet_make_writable()");
    }
    uint8_t* data = packet->data;
    const int size = packet->size;
    for (int kind = nextStartCode(data, size, 0); kind < size; kind = nextStartCode(data, size, kind)) {
        if (first && data[kind] == kGopStart && kind + 4 < size) {
            data[kind + 4] |= kClosedGop;
        } else if (data[kind] == kPictureStart && kind + 2 < size) {
            // With an offset of 2, picture 2 becomes 0 and picture 5 becomes 3; the mask wraps a 1
            // to 1023 instead of letting it go negative.
            setTemporalReference(data + kind,
                                 (temporalReference(data + kind) - m_offset) & kTemporalReferenceMask);
        }
    }
}

int Mpeg2FirstGop::firstTemporalReference(const AVPacket& packet) {
    const uint8_t* data = packet.data;
    for (int kind = nextStartCode(data, packet.size, 0); kind < packet.size;
         kind = nextStartCode(data, packet.size, kind)) {
        if (data[kind] == kPictureStart && kind + 2 < packet.size) {
            return temporalReference(data + kind);
        }
    }
    return 0;
}
