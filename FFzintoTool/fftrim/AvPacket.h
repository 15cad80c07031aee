#pragma once

#include <memory>
#include <new>

extern "C" {
#include <libavcodec/packet.h>
}

// An FFmpeg packet owned by a unique pointer; freeing also drops any reference it still holds.
struct AvPacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFree>;

inline AvPacketPtr allocPacket() {
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) {
        throw std::bad_alloc();
    }
    return AvPacketPtr(packet);
}
