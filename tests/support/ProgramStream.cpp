#include "support/ProgramStream.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace dmtest {

namespace {

constexpr uint8_t kPackStart = 0xBA;
constexpr uint8_t kEndCode = 0xB9;
constexpr uint8_t kPrivateStream1 = 0xBD;
constexpr uint8_t kPaddingStream = 0xBE;
// An MPEG-2 pack header without its stuffing, and a PES packet's start code, stream id and length.
constexpr size_t kPackHeaderSize = 14;
// Where a pack header's 22 bits of multiplex rate begin, followed by two marker bits.
constexpr size_t kMuxRateOffset = 10;
constexpr size_t kPacketHeaderSize = 6;
// Where an MPEG-2 PES header's fields begin, after its two flag bytes and the fields' length.
constexpr size_t kPesFieldsOffset = 9;
// The LPCM sub-stream ids, and what follows one before the samples: the frame count, the first access
// unit's pointer and the three bytes of the LPCM header, the second of which holds the quantisation.
constexpr uint8_t kFirstLpcm = 0xA0;
constexpr uint8_t kLastLpcm = 0xA7;
constexpr size_t kLpcmHeaderSize = 7;
constexpr size_t kQuantisationByte = 5;
constexpr uint8_t kQuantisationMask = 0xC0;
constexpr uint8_t kTwentyBits = 0x40;
constexpr uint8_t kTwentyFourBits = 0x80;
constexpr uint8_t kChannelsMask = 0x07;
// A group of four samples: their upper 16-bit words, then their low bytes (24 bits: 12 bytes) or their
// next four bits two to a byte (20 bits: 10 bytes).
constexpr size_t kUpperWords = 8;
constexpr size_t kGroup24 = 12;
constexpr size_t kGroup20 = 10;

uint8_t byteAt(const std::string& bytes, size_t offset) {
    if (offset >= bytes.size()) {
        throw std::runtime_error("the program stream ends inside a packet");
    }
    return static_cast<uint8_t>(bytes[offset]);
}

// An LPCM PES packet: where it and its samples begin, and where it ends.
struct LpcmPacket {
    size_t begin;
    size_t samples;
    size_t end;
};

// The size of the unit at offset: a pack header with its stuffing, the end code, or a packet.
size_t unitSize(const std::string& stream, size_t offset) {
    if (byteAt(stream, offset) != 0 || byteAt(stream, offset + 1) != 0 || byteAt(stream, offset + 2) != 1) {
        throw std::runtime_error("no start code at byte " + std::to_string(offset));
    }
    const uint8_t code = byteAt(stream, offset + 3);
    if (code == kPackStart) {
        if ((byteAt(stream, offset + 4) & 0xC0) != 0x40) {
            throw std::runtime_error("not an MPEG-2 program stream");
        }
        return kPackHeaderSize + (byteAt(stream, offset + kPackHeaderSize - 1) & 7);
    }
    if (code == kEndCode) {
        return 4;
    }
    return kPacketHeaderSize + (byteAt(stream, offset + 4) << 8 | byteAt(stream, offset + 5));
}

// The packet at offset where it holds LPCM, checked to be 24-bit of two or more channels.
std::optional<LpcmPacket> lpcmPacket(const std::string& stream, size_t offset, size_t size) {
    if (byteAt(stream, offset + 3) != kPrivateStream1) {
        return std::nullopt;
    }
    const size_t payload = offset + kPesFieldsOffset + byteAt(stream, offset + kPesFieldsOffset - 1);
    const uint8_t subStream = byteAt(stream, payload);
    if (subStream < kFirstLpcm || subStream > kLastLpcm) {
        return std::nullopt;
    }
    const uint8_t format = byteAt(stream, payload + kQuantisationByte);
    if ((format & kQuantisationMask) != kTwentyFourBits || (format & kChannelsMask) == 0) {
        throw std::runtime_error("the LPCM is not 24-bit of two or more channels");
    }
    return LpcmPacket{offset, payload + kLpcmHeaderSize, offset + size};
}

// The 24-bit samples in 20-bit form, group by group.
std::string twentyBitSamples(const std::string& samples) {
    std::string packed;
    packed.reserve(samples.size() / kGroup24 * kGroup20);
    for (size_t group = 0; group + kGroup24 <= samples.size(); group += kGroup24) {
        packed.append(samples, group, kUpperWords);
        const auto low = [&](size_t i) { return static_cast<uint8_t>(samples[group + kUpperWords + i]); };
        packed += static_cast<char>((low(0) & 0xF0) | low(1) >> 4);
        packed += static_cast<char>((low(2) & 0xF0) | low(3) >> 4);
    }
    return packed;
}

// The first byte of the 20-bit samples that holds what the 24-bit ones held from byte offset on: a packet
// keeps the samples, and the group starts, that it held.
size_t twentyBitOffset(size_t offset) {
    return (offset * kGroup20 + kGroup24 - 1) / kGroup24;
}

// The packet with the samples' bytes in place of its own, and as many bytes of padding as it lost: a
// padding packet after it, or stuffing in its header where the loss is smaller than a padding packet.
std::string rewritten(const std::string& stream, const LpcmPacket& packet, const std::string& samples) {
    std::string header = stream.substr(packet.begin, packet.samples - packet.begin);
    const size_t fields = kPesFieldsOffset + static_cast<uint8_t>(header[kPesFieldsOffset - 1]);
    header[fields + kQuantisationByte] = static_cast<char>(
        (static_cast<uint8_t>(header[fields + kQuantisationByte]) & ~kQuantisationMask) | kTwentyBits);
    const size_t lost = (packet.end - packet.samples) - samples.size();
    std::string padding;
    if (lost >= kPacketHeaderSize) {
        const size_t fill = lost - kPacketHeaderSize;
        padding = std::string{'\0',
                              '\0',
                              '\1',
                              static_cast<char>(kPaddingStream),
                              static_cast<char>(fill >> 8),
                              static_cast<char>(fill & 0xFF)} +
                  std::string(fill, '\xFF');
    } else {
        header.insert(fields, lost, '\xFF');
        header[kPesFieldsOffset - 1] = static_cast<char>(fields + lost - kPesFieldsOffset);
    }
    const size_t length = header.size() + samples.size() - kPacketHeaderSize;
    header[4] = static_cast<char>(length >> 8);
    header[5] = static_cast<char>(length & 0xFF);
    return header + samples + padding;
}

} // namespace

std::string withTwentyBitLpcm(const std::string& programStream) {
    std::vector<LpcmPacket> packets;
    std::string samples;
    for (size_t offset = 0; offset < programStream.size();) {
        const size_t size = unitSize(programStream, offset);
        const std::optional<LpcmPacket> packet = lpcmPacket(programStream, offset, size);
        if (packet) {
            packets.push_back(*packet);
            samples.append(programStream, packet->samples, packet->end - packet->samples);
        }
        offset += size;
    }
    const std::string packed = twentyBitSamples(samples);
    std::string result;
    size_t copied = 0;
    size_t read = 0;
    for (const LpcmPacket& packet : packets) {
        result.append(programStream, copied, packet.begin - copied);
        const size_t first = twentyBitOffset(read);
        read += packet.end - packet.samples;
        const size_t last = std::min(twentyBitOffset(read), packed.size());
        result += rewritten(programStream, packet, packed.substr(first, last - first));
        copied = packet.end;
    }
    result.append(programStream, copied, std::string::npos);
    return result;
}

std::vector<int> packMuxRates(const std::string& programStream) {
    std::vector<int> rates;
    for (size_t offset = 0; offset < programStream.size(); offset += unitSize(programStream, offset)) {
        if (byteAt(programStream, offset + 3) == kPackStart) {
            const size_t at = offset + kMuxRateOffset;
            rates.push_back(byteAt(programStream, at) << 14 | byteAt(programStream, at + 1) << 6 |
                            byteAt(programStream, at + 2) >> 2);
        }
    }
    return rates;
}

} // namespace dmtest
