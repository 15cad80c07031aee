#include "fftrim/WaveChunks.h"

#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/WaveFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using dmtest::RiffChunk;
// Where a chunk's header starts and the body size it declares.
using Found = std::optional<std::pair<uint64_t, uint64_t>>;

const RiffChunk kFormat{"fmt ", std::string(16, '\1')};
const RiffChunk kData{"data", std::string(200, '\2')};
const RiffChunk kBext{"bext", std::string(602, '\3')};
// Data that begins like a bext chunk, which only an offset wrapped around would read as one.
const RiffChunk kDataLikeBext{"data", "bext" + std::string(4, '\0')};

// The bytes with the 32-bit size of the chunk header at offset replaced.
std::string withSizeAt(std::string wave, size_t offset, uint32_t size) {
    return wave.replace(offset + 4, 4, dmtest::littleEndian32(size));
}

// The bytes of a 64-bit form with the data size of its ds64 chunk replaced.
std::string withDs64DataSize(std::string wave, uint64_t size) {
    return wave.replace(28, 8, dmtest::littleEndian64(size));
}

Found findIn(const dmtest::TempDir& dir, const std::string& bytes, const char* id) {
    dmtest::writeFile(dir.file("in.wav"), bytes);
    const WaveChunks chunks(dir.file("in.wav").c_str(), "rb");
    const std::optional<WaveChunks::Chunk> chunk = chunks.find(id);
    return chunk ? Found{{chunk->offset, chunk->size}} : std::nullopt;
}

} // namespace

// The walk finds chunks wherever they lie, taking a 64-bit form's data size from its ds64 chunk, and ends
// without reading past the file on any header: a size beyond the file, one that overflows the offset, a
// form that is no WAVE, a file too short for its header, or a great many empty chunks.
TEST(WaveChunks, FindsChunksAndEndsOnAnyHeader) {
    const std::string plain = dmtest::waveFile({kFormat, kData, kBext});
    const std::string wide = dmtest::waveFile({kFormat, kData, kBext}, "BW64");
    std::vector<RiffChunk> manyEmpty(50000, RiffChunk{"JUNK", ""});
    manyEmpty.push_back(kBext);
    const struct {
        const char* label;
        std::string bytes;
        const char* id;
        Found found;
    } cases[] = {
        {"after the data", plain, "bext", Found{{12 + 24 + 208, 602}}},
        {"after a chunk of odd size and its pad byte", dmtest::waveFile({RiffChunk{"JUNK", "abc"}, kBext}),
         "bext", Found{{12 + 12, 602}}},
        {"BW64: the data size from ds64", wide, "data", Found{{12 + 36 + 24, 200}}},
        {"BW64: after the data", wide, "bext", Found{{12 + 36 + 24 + 208, 602}}},
        {"RF64 without a ds64 chunk: the data runs to 4 GiB",
         dmtest::waveFile({kFormat, kData, kBext}, "RF64").erase(12, 36), "bext", std::nullopt},
        {"RF64 whose data size overflows the offset",
         withDs64DataSize(dmtest::waveFile({kFormat, kDataLikeBext}, "RF64"), UINT64_MAX - 8), "bext",
         std::nullopt},
        {"RF64 whose data size overflows with its pad byte",
         withDs64DataSize(dmtest::waveFile({kFormat, kDataLikeBext}, "RF64"), UINT64_MAX), "bext",
         std::nullopt},
        {"a chunk past the file's end, itself", withSizeAt(plain, 12 + 24, 0x7FFFFFFF), "data",
         Found{{36, 0x7FFFFFFF}}},
        {"a chunk past the file's end, what follows", withSizeAt(plain, 12 + 24, 0x7FFFFFFF), "bext",
         std::nullopt},
        {"50000 empty chunks first", dmtest::waveFile(manyEmpty), "bext", Found{{12 + 50000 * 8, 602}}},
        {"no WAVE form", std::string(plain).replace(8, 4, "AVI "), "fmt ", std::nullopt},
        {"shorter than the form's header", plain.substr(0, 11), "fmt ", std::nullopt},
        {"a chunk header cut", plain.substr(0, 12 + 24 + 4), "data", std::nullopt},
    };
    const dmtest::TempDir dir;
    for (const auto& c : cases) {
        EXPECT_EQ(findIn(dir, c.bytes, c.id), c.found) << c.label;
    }
}

// A chunk counts as whole only when its declared body lies within the file.
TEST(WaveChunks, WholeChunksLieWithinTheFile) {
    const dmtest::TempDir dir;
    const std::string plain = dmtest::waveFile({kFormat, kData});
    dmtest::writeFile(dir.file("cut.wav"), plain.substr(0, plain.size() - 1));
    dmtest::writeFile(dir.file("whole.wav"), plain);
    const WaveChunks cut(dir.file("cut.wav").c_str(), "rb");
    const WaveChunks whole(dir.file("whole.wav").c_str(), "rb");
    EXPECT_FALSE(cut.isWhole(*cut.find("data")));
    EXPECT_TRUE(whole.isWhole(*whole.find("data")));
    EXPECT_FALSE(WaveChunks(dir.file("missing.wav").c_str(), "rb").isWave());
}
