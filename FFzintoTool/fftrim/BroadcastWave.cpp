/*
 * Carries a bext chunk into a newly written WAVE file, both as FFmpeg metadata and as raw bytes.
 * The bytes take this path: readChunk() fetches the body from the input, withTimeReferenceMoved()
 * adjusts it, reserveChunk() has FFmpeg's writer produce a chunk of the same length, and
 * replaceChunk() then overwrites that chunk in the finished file. When the reserved length
 * matches, nothing behind the chunk has to move. The metadata functions work on the dictionaries
 * alone and touch no file.
 */
#include "fftrim/BroadcastWave.h"

#include "fftrim/WaveChunks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/intreadwrite.h>
}

namespace BroadcastWave {

namespace {

// Fields only a bext chunk gives.
const char* const kBextOnly[] = {"time_reference", "coding_history", "originator_reference", "umid"};

// The bext name of each field FFmpeg's reader renames.
const struct {
    const char* read;
    const char* bext;
} kRenamed[] = {{"comment", "description"},
                {"encoded_by", "originator"},
                {"date", "origination_date"},
                {"creation_time", "origination_time"}};

// The fields before the coding history, and where the time reference lies among them.
constexpr uint64_t kFixedFieldsSize = 602;
// Description, originator, originator reference, date and time come first: 256 + 32 + 32 + 10 + 8
// = 338 bytes.
constexpr size_t kTimeReferenceOffset = 338;
constexpr size_t kMoveBlockSize = size_t{1} << 20;

// A body of odd size is followed by a pad byte.
uint64_t padded(uint64_t size) {
    // A size of 603 gives 604, while 602 stays.
    return size + (size & 1);
}

bool writeAt(std::FILE* file, uint64_t offset, const void* bytes, size_t size) {
    // Seeking each time also meets stdio's rule that a stream open for update is repositioned
    // between a read and a write.
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
           std::fwrite(bytes, 1, size, file) == size;
}

// Moves the bytes from `from` to the file's end so that they start at `to`. Bytes moving towards the end
// go from the last block back, the others from the first on, so that none is overwritten before it moved.
bool moveTail(const WaveChunks& chunks, uint64_t from, uint64_t to) {
    if (from == to) {
        return true;
    }
    std::vector<char> block(kMoveBlockSize);
    const uint64_t end = chunks.fileSize();
    // Unsigned, so from must not lie past the file's end; replaceChunk() limits it.
    uint64_t left = end - from;
    while (left > 0) {
        const size_t size = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
        // For a tail of 2.5 MiB, moving up copies the blocks at 1.5, 0.5 and 0 MiB from its start;
        // moving down copies those at 0, 1 and 2 MiB.
        const uint64_t offset = to > from ? from + left - size : end - left;
        if (!chunks.read(offset, block.data(), size) ||
            !writeAt(chunks.file(), offset - from + to, block.data(), size)) {
            return false;
        }
        left -= size;
    }
    return true;
}

// Writes the chunk's header, body and pad byte at offset.
bool writeChunk(std::FILE* file, uint64_t offset, const std::string& body) {
    uint8_t header[WaveChunks::kHeaderSize];
    memcpy(header, "bext", 4);
    AV_WL32(header + 4, static_cast<uint32_t>(body.size()));
    const char pad = 0;
    return writeAt(file, offset, header, sizeof header) &&
           writeAt(file, offset + sizeof header, body.data(), body.size()) &&
           (body.size() % 2 == 0 || writeAt(file, offset + sizeof header + body.size(), &pad, 1));
}

// The form's size changed by the chunk's new length; none when it would not fit its field.
std::optional<uint64_t> correctedFormSize(const WaveChunks& chunks, const WaveChunks::SizeField& field,
                                          uint64_t oldTail, uint64_t newTail) {
    uint8_t bytes[8] = {};
    if (!chunks.read(field.offset, bytes, field.bytes)) {
        return std::nullopt;
    }
    const uint64_t size = field.bytes == 4 ? AV_RL32(bytes) : AV_RL64(bytes);
    uint64_t corrected = 0;
    // The smaller tail is taken from the larger so that the unsigned difference cannot wrap. A
    // form size of 10000 with a tail moved from 702 to 800 becomes 10098.
    const bool overflow = newTail >= oldTail ? __builtin_add_overflow(size, newTail - oldTail, &corrected)
                                             : __builtin_sub_overflow(size, oldTail - newTail, &corrected);
    if (overflow || (field.bytes == 4 && corrected > UINT32_MAX)) {
        return std::nullopt;
    }
    return corrected;
}

bool writeFormSize(std::FILE* file, const WaveChunks::SizeField& field, uint64_t size) {
    uint8_t bytes[8];
    // In little-endian order the low bytes come first, so a 4-byte field gets the right value from
    // the same buffer; correctedFormSize() has already ruled out a larger one.
    AV_WL64(bytes, size);
    return writeAt(file, field.offset, bytes, field.bytes);
}

} // namespace

bool hasBext(const AVDictionary* metadata) {
    for (const char* key : kBextOnly) {
        if (av_dict_get(metadata, key, nullptr, 0) != nullptr) {
            return true;
        }
    }
    return false;
}

void restoreBextNames(const AVDictionary* from, AVDictionary** to) {
    for (const auto& field : kRenamed) {
        const AVDictionaryEntry* entry = av_dict_get(from, field.read, nullptr, 0);
        if (entry != nullptr) {
            // Replaces a value already in to under the bext name; the entry under the reader's
            // name is not removed.
            av_dict_set(to, field.bext, entry->value, 0);
        }
    }
}

std::string shiftedTimeReference(const char* value, int64_t samples) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long reference = std::strtoull(value, &end, 10);
    // strtoull() would accept leading blanks and a sign, hence the digit test, which also turns
    // away an empty value. errno shows a number too large for the type.
    if (*value < '0' || *value > '9' || *end != '\0' || errno != 0) {
        return value;
    }
    // A negative shift works through unsigned wraparound: "480000" moved by -1000 gives "479000".
    return std::to_string(reference + static_cast<unsigned long long>(samples));
}

std::string readChunk(const char* path) {
    const WaveChunks chunks(path, "rb");
    const std::optional<WaveChunks::Chunk> bext = chunks.find("bext");
    // A shorter body is refused because withTimeReferenceMoved() reads at a fixed offset without
    // checking the length.
    if (!bext || !chunks.isWhole(*bext) || bext->size < kFixedFieldsSize) {
        return {};
    }
    std::string body(bext->size, '\0');
    return chunks.read(bext->body(), body.data(), body.size()) ? body : std::string();
}

std::string withTimeReferenceMoved(std::string body, int64_t samples) {
    // The body must hold at least 346 bytes, so an empty result of readChunk() must not be passed
    // in.
    auto* reference = reinterpret_cast<uint8_t*>(body.data() + kTimeReferenceOffset);
    AV_WL64(reference, AV_RL64(reference) + static_cast<uint64_t>(samples));
    return body;
}

void reserveChunk(size_t bodySize, AVDictionary** metadata) {
    if (bodySize <= kFixedFieldsSize) {
        // A null value deletes the entry, leaving no history to lengthen the chunk.
        av_dict_set(metadata, "coding_history", nullptr, 0);
        return;
    }
    // For a body of 1000 bytes this makes 397 spaces, which with the NUL fill the 398 bytes after
    // the fixed fields.
    av_dict_set(metadata, "coding_history", std::string(bodySize - kFixedFieldsSize - 1, ' ').c_str(), 0);
}

bool replaceChunk(const std::string& path, const std::string& body) {
    WaveChunks chunks(path.c_str(), "r+b");
    const std::optional<WaveChunks::Chunk> bext = chunks.find("bext");
    const std::optional<WaveChunks::SizeField> formSize = chunks.formSize();
    if (!bext || !formSize || !chunks.isWhole(*bext) || body.size() > UINT32_MAX) {
        return false;
    }
    // A last chunk of odd size may lack its pad byte; the limit keeps the tail's start inside the
    // file.
    const uint64_t oldTail = std::min(bext->body() + padded(bext->size), chunks.fileSize());
    const uint64_t newTail = bext->body() + padded(body.size());
    // Worked out before anything is written, so a size that does not fit leaves the file as it
    // was.
    const std::optional<uint64_t> size = correctedFormSize(chunks, *formSize, oldTail, newTail);
    // The order matters: the tail moves first, since a longer body would overwrite it, and stdio's
    // buffer is flushed before ftruncate(), which works on the descriptor beneath it. A body
    // shorter by 100 bytes leaves 100 stale bytes at the end, which are cut off.
    const bool written =
        size && moveTail(chunks, oldTail, newTail) && writeChunk(chunks.file(), bext->offset, body) &&
        writeFormSize(chunks.file(), *formSize, *size) && std::fflush(chunks.file()) == 0 &&
        (newTail >= oldTail ||
         ftruncate(fileno(chunks.file()), static_cast<off_t>(chunks.fileSize() - (oldTail - newTail))) == 0);
    // close() stands first so that it is called even when writing failed, and its own failure
    // counts too.
    return chunks.close() && written;
}

} // namespace BroadcastWave
