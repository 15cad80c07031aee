#include "support/TransportStream.h"

#include <cstdint>

namespace dmtest {

namespace {

constexpr size_t kPacketSize = 188;
constexpr char kSyncByte = 0x47;
// The PES start code, the stream id, the packet length and the first flags byte before the flags that
// tell which timestamps follow.
constexpr size_t kPesFlagsOffset = 7;
constexpr uint8_t kTimestampFlags = 0xC0;

// Where the payload of the transport packet at offset begins when it starts a PES packet; 0 when not.
size_t pesStart(const std::string& stream, size_t offset) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(stream[offset + i]); };
    const bool unitStart = byte(1) & 0x40;
    const uint8_t adaptation = byte(3) >> 4 & 3;
    if (stream[offset] != kSyncByte || !unitStart || !(adaptation & 1)) {
        return 0;
    }
    const size_t payload = (adaptation & 2) ? 5 + byte(4) : 4;
    if (payload + kPesFlagsOffset + 2 > kPacketSize || byte(payload) != 0 || byte(payload + 1) != 0 ||
        byte(payload + 2) != 1) {
        return 0;
    }
    return offset + payload;
}

} // namespace

std::string withoutTimestamps(std::string transportStream) {
    for (size_t offset = 0; offset + kPacketSize <= transportStream.size(); offset += kPacketSize) {
        const size_t pes = pesStart(transportStream, offset);
        if (pes == 0) {
            continue;
        }
        char& flags = transportStream[pes + kPesFlagsOffset];
        flags = static_cast<char>(static_cast<uint8_t>(flags) & ~kTimestampFlags);
        const size_t headerLength = static_cast<uint8_t>(transportStream[pes + kPesFlagsOffset + 1]);
        const size_t fields = pes + kPesFlagsOffset + 2;
        for (size_t i = fields; i < fields + headerLength && i < offset + kPacketSize; ++i) {
            transportStream[i] = static_cast<char>(0xFF);
        }
    }
    return transportStream;
}

} // namespace dmtest
