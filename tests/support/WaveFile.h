#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dmtest {

// One chunk of a RIFF WAVE file: its four-character id and its body, without the pad byte.
struct RiffChunk {
    std::string id;
    std::string body;

    bool operator==(const RiffChunk& other) const { return id == other.id && body == other.body; }
};

// The chunks of the bytes of a WAVE file of that form, in order, a 64-bit form's ds64 chunk first and its
// data chunk sized by it; fails the test when the bytes are no such file or a chunk runs past their end.
std::vector<RiffChunk> riffChunks(const std::string& wave, const std::string& form = "RIFF");
// The bytes of a WAVE file of these chunks, each padded to an even size. Form "RIFF" gives its 32-bit
// sizes; "RF64" and "BW64" put 0xFFFFFFFF in the form's and the data chunk's size and give both in a
// ds64 chunk before the others.
std::string waveFile(const std::vector<RiffChunk>& chunks, const std::string& form = "RIFF");
// A 16-bit, 32-bit or 64-bit little-endian number as bytes.
std::string littleEndian16(uint16_t value);
std::string littleEndian32(uint32_t value);
std::string littleEndian64(uint64_t value);

} // namespace dmtest
