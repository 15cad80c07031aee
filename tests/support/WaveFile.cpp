/*
 * Turns chunks into the bytes of a WAVE file and back, in memory. Both directions share one
 * layout: id, 32-bit little-endian size, body, and a pad byte after an odd body. In the 64-bit
 * forms the real sizes of the form and the data chunk move to a ds64 chunk, which the writer puts
 * first and the reader looks for as the first chunk it collected.
 */
#include "support/WaveFile.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace dmtest {

namespace {

constexpr size_t kFormHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;
constexpr uint32_t kSizeInDs64 = 0xFFFFFFFF;
// The ds64 body up to the data chunk's size, which follows the form's.
constexpr size_t kDs64DataSizeEnd = 16;

// Starts at the highest byte and shifts it up, so the bytes 10 00 00 00 (hex) give 16. The caller
// makes sure that four bytes are there.
uint32_t readLittleEndian32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
    }
    return value;
}

// The size counts the body alone: a body of 5 bytes is stored with size 5 but takes 14 bytes with
// header and pad.
std::string chunkBytes(const std::string& id, uint32_t size, const std::string& body) {
    return id + littleEndian32(size) + body + (body.size() % 2 != 0 ? std::string(1, '\0') : "");
}

} // namespace

std::string littleEndian16(uint16_t value) {
    // The low bytes come first, so the first two of the four hold the whole value: 0x1234 gives 34
    // 12.
    return littleEndian32(value).substr(0, 2);
}

std::string littleEndian32(uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    }
    return bytes;
}

std::string littleEndian64(uint64_t value) {
    return littleEndian32(static_cast<uint32_t>(value)) + littleEndian32(static_cast<uint32_t>(value >> 32));
}

std::vector<RiffChunk> riffChunks(const std::string& wave, const std::string& form) {
    std::vector<RiffChunk> chunks;
    if (wave.size() < kFormHeaderSize || wave.compare(0, 4, form) != 0 || wave.compare(8, 4, "WAVE") != 0) {
        ADD_FAILURE() << "no " << form << " WAVE file";
        return chunks;
    }
    for (size_t offset = kFormHeaderSize; offset < wave.size();) {
        // A tail too short for a chunk header gets size 0 here, so that nothing is read past the
        // end; the check below then reports it.
        uint64_t size = offset + kChunkHeaderSize <= wave.size() ? readLittleEndian32(wave, offset + 4) : 0;
        if (size == kSizeInDs64 && wave.compare(offset, 4, "data") == 0 && !chunks.empty() &&
            chunks[0].id == "ds64" && chunks[0].body.size() >= kDs64DataSizeEnd) {
            // The ds64 body holds the form's size in bytes 0 to 7 and the data size in bytes 8 to
            // 15, low half first.
            size = readLittleEndian32(chunks[0].body, kDs64DataSizeEnd - 8) |
                   uint64_t{readLittleEndian32(chunks[0].body, kDs64DataSizeEnd - 4)} << 32;
        }
        // The header test comes first because the subtraction after it would wrap around on a
        // shorter tail.
        if (offset + kChunkHeaderSize > wave.size() || size > wave.size() - offset - kChunkHeaderSize) {
            ADD_FAILURE() << "chunk at " << offset << " runs past the end";
            return chunks;
        }
        chunks.push_back({wave.substr(offset, 4), wave.substr(offset + kChunkHeaderSize, size)});
        offset += kChunkHeaderSize + size + size % 2;
    }
    return chunks;
}

std::string waveFile(const std::vector<RiffChunk>& chunks, const std::string& form) {
    const bool wide = form != "RIFF";
    std::string body;
    uint64_t dataSize = 0;
    for (const RiffChunk& chunk : chunks) {
        const bool sizeInDs64 = wide && chunk.id == "data";
        dataSize = sizeInDs64 ? chunk.body.size() : dataSize;
        body += chunkBytes(chunk.id, sizeInDs64 ? kSizeInDs64 : static_cast<uint32_t>(chunk.body.size()),
                           chunk.body);
    }
    if (!wide) {
        return form + littleEndian32(static_cast<uint32_t>(4 + body.size())) + "WAVE" + body;
    }
    // The form's size, the data chunk's size, a sample count left at 0 and an empty table of other sizes.
    const size_t ds64Size = 28;
    // Counts what follows the form's own size field: "WAVE", the ds64 chunk with its header, and
    // the other chunks. Without chunks that is 4 + 8 + 28 = 40, in a file of 48 bytes.
    const uint64_t formSize = 4 + kChunkHeaderSize + ds64Size + body.size();
    const std::string ds64 =
        littleEndian64(formSize) + littleEndian64(dataSize) + littleEndian64(0) + littleEndian32(0);
    return form + littleEndian32(kSizeInDs64) + "WAVE" + chunkBytes("ds64", ds64Size, ds64) + body;
}

} // namespace dmtest
