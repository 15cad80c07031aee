#include "fftrim/Mp3InfoTag.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace {

constexpr uint64_t kId3HeaderSize = 10;
constexpr uint8_t kId3FooterFlag = 0x10;
constexpr uint32_t kFrameSync = 0xFFE00000;
// Layer III in the frame header's layer bits.
constexpr uint32_t kLayer3 = 1;
constexpr uint32_t kMpeg1 = 3;
constexpr uint32_t kMono = 3;
constexpr uint32_t kXingFlagFrames = 1;
constexpr uint32_t kXingFlagBytes = 2;
// Where the VBRI tag lies after the frame header, and its byte count within it.
constexpr size_t kVbriOffset = 36;
constexpr size_t kVbriBytes = 10;
// Enough of the first frame for either tag.
constexpr size_t kFrameStart = 64;

struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, Closer>;

bool readAt(std::FILE* file, uint64_t offset, uint8_t* bytes, size_t size) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && fread(bytes, 1, size, file) == size;
}

// Where the first frame starts: after the ID3v2 tags, whose sizes are syncsafe (7 bits a byte).
std::optional<uint64_t> firstFrame(std::FILE* file, uint64_t fileSize) {
    uint64_t offset = 0;
    uint8_t header[kId3HeaderSize];
    while (readAt(file, offset, header, sizeof header) && memcmp(header, "ID3", 3) == 0) {
        const uint64_t body = (uint64_t{header[6]} << 21) | (uint64_t{header[7]} << 14) |
                              (uint64_t{header[8]} << 7) | header[9];
        offset += kId3HeaderSize + body + ((header[5] & kId3FooterFlag) != 0 ? kId3HeaderSize : 0);
        if (offset > fileSize) {
            return std::nullopt;
        }
    }
    return offset;
}

// The bytes the tag of the frame declares; none without a tag or without its byte count.
std::optional<uint64_t> declaredBytes(const uint8_t* frame) {
    const uint32_t header = AV_RB32(frame);
    if ((header & kFrameSync) != kFrameSync || ((header >> 17) & 3) != kLayer3) {
        return std::nullopt;
    }
    // The tag follows the side information, whose size depends on the version and the channels.
    const bool mpeg1 = ((header >> 19) & 3) == kMpeg1;
    const bool mono = ((header >> 6) & 3) == kMono;
    const uint8_t* tag = frame + 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (memcmp(tag, "Xing", 4) == 0 || memcmp(tag, "Info", 4) == 0) {
        const uint32_t flags = AV_RB32(tag + 4);
        const uint8_t* field = tag + 8 + ((flags & kXingFlagFrames) != 0 ? 4 : 0);
        return (flags & kXingFlagBytes) != 0 ? std::optional<uint64_t>(AV_RB32(field)) : std::nullopt;
    }
    if (memcmp(frame + kVbriOffset, "VBRI", 4) == 0) {
        return AV_RB32(frame + kVbriOffset + kVbriBytes);
    }
    return std::nullopt;
}

} // namespace

bool Mp3InfoTag::holdsLessThanDeclared(const char* path) {
    const File file(std::fopen(path, "rb"));
    struct stat status {};
    if (!file || fstat(fileno(file.get()), &status) != 0) {
        return false;
    }
    const uint64_t fileSize = static_cast<uint64_t>(status.st_size);
    const std::optional<uint64_t> start = firstFrame(file.get(), fileSize);
    uint8_t frame[kFrameStart];
    if (!start || !readAt(file.get(), *start, frame, sizeof frame)) {
        return false;
    }
    const std::optional<uint64_t> bytes = declaredBytes(frame);
    return bytes && fileSize - *start < *bytes;
}
