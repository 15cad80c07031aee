/*
 * Walks the chunks of a WAVE file on disk. The constructor recognises the form and, for a 64-bit
 * one, uses find to fetch the real data size from ds64, which later walks put in place of the
 * 32-bit marker. File reads go through read, which checks them against the size taken at opening.
 */
#include "fftrim/WaveChunks.h"

#include <cstring>
#include <sys/stat.h>

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace {

constexpr uint64_t kFormHeaderSize = 12;
constexpr uint64_t kFormSizeOffset = 4;
// A 32-bit size that a 64-bit form gives in its ds64 chunk instead.
constexpr uint32_t kSizeInDs64 = 0xFFFFFFFF;
// The ds64 body up to the data chunk's size: the form's size, then the data chunk's.
constexpr size_t kDs64DataSizeEnd = 16;

} // namespace

WaveChunks::WaveChunks(const char* path, const char* mode) : m_file(std::fopen(path, mode)) {
    struct stat status {};
    // Leaving early keeps the form at None and, here, the size at 0, so isWave is false and find
    // returns nothing.
    if (!m_file || fstat(fileno(m_file.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    m_fileSize = static_cast<uint64_t>(status.st_size);
    char header[kFormHeaderSize];
    if (!read(0, header, sizeof header) || memcmp(header + 8, "WAVE", 4) != 0) {
        return;
    }
    if (memcmp(header, "RIFF", 4) == 0) {
        m_form = Form::Riff;
    } else if (memcmp(header, "RF64", 4) == 0 || memcmp(header, "BW64", 4) == 0) {
        m_form = Form::Wide;
        // The form must be set first, since find refuses to walk while isWave is false.
        readDataSize();
    }
}

void WaveChunks::readDataSize() {
    const std::optional<Chunk> ds64 = find("ds64");
    uint8_t body[kDs64DataSizeEnd];
    if (ds64 && ds64->size >= sizeof body && read(ds64->body(), body, sizeof body)) {
        m_ds64Body = ds64->body();
        // The form's size fills bytes 0 to 7 of the body, the data size bytes 8 to 15,
        // little-endian.
        m_dataSize = AV_RL64(body + 8);
    }
}

std::optional<WaveChunks::SizeField> WaveChunks::formSize() const {
    if (isRiff()) {
        return SizeField{kFormSizeOffset, 4};
    }
    if (m_ds64Body) {
        return SizeField{*m_ds64Body, 8};
    }
    return std::nullopt;
}

std::optional<WaveChunks::Chunk> WaveChunks::find(const char* id) const {
    if (!isWave()) {
        return std::nullopt;
    }
    uint64_t offset = kFormHeaderSize;
    uint8_t header[kHeaderSize];
    while (read(offset, header, sizeof header)) {
        Chunk chunk{offset, AV_RL32(header + 4)};
        if (m_dataSize && chunk.size == kSizeInDs64 && memcmp(header, "data", 4) == 0) {
            chunk.size = *m_dataSize;
        }
        if (memcmp(header, id, 4) == 0) {
            return chunk;
        }
        // Bodies of odd size are followed by a pad byte.
        const uint64_t padded = chunk.size + (chunk.size & 1);
        // A size of 2^64 - 1 is odd and wraps to 0 when padded. Otherwise a chunk at 12 with size
        // 5 has its body at 20 and the next header at 26.
        if (padded < chunk.size || __builtin_add_overflow(chunk.body(), padded, &offset)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool WaveChunks::read(uint64_t offset, void* bytes, size_t size) const {
    // Subtracting after the offset check avoids a sum that could wrap: in a file of 100 bytes, 8
    // bytes at 96 fail because only 4 remain.
    if (offset > m_fileSize || size > m_fileSize - offset) {
        return false;
    }
    // Seeking each time also meets the C rule that a file open for update needs a reposition
    // between writing and reading.
    return fseeko(m_file.get(), static_cast<off_t>(offset), SEEK_SET) == 0 &&
           fread(bytes, 1, size, m_file.get()) == size;
}
