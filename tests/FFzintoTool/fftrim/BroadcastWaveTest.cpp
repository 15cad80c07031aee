#include "fftrim/BroadcastWave.h"

#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/TestMedia.h"
#include "support/WaveFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dmtest::RiffChunk;

const RiffChunk kWaveFormat{"fmt ", std::string(16, '\1')};
const RiffChunk kWaveData{"data", std::string(200, '\2')};

} // namespace

// Only a whole chunk that holds every fixed field, the time reference among them, is taken from the
// input; any other leaves the output the chunk FFmpeg writes.
TEST(BroadcastWave, TheInputsChunkIsReadWholeWithItsFixedFields) {
    const std::string fixed(602, 'f');
    const std::string plain =
        dmtest::waveFile({kWaveFormat, RiffChunk{"bext", fixed + "history"}, kWaveData});
    const struct {
        const char* label;
        std::string bytes;
        std::string body;
    } cases[] = {
        {"fixed fields and coding history", plain, fixed + "history"},
        {"fixed fields only", dmtest::waveFile({kWaveFormat, RiffChunk{"bext", fixed}, kWaveData}), fixed},
        {"shorter than its fixed fields",
         dmtest::waveFile({kWaveFormat, RiffChunk{"bext", fixed.substr(1)}, kWaveData}), ""},
        {"running past the file's end", plain.substr(0, 12 + 24 + 8 + 605), ""},
        {"none", dmtest::waveFile({kWaveFormat, kWaveData}), ""},
        {"no WAVE file", "not a medium", ""},
    };
    const dmtest::TempDir dir;
    for (const auto& c : cases) {
        dmtest::writeFile(dir.file("in.wav"), c.bytes);
        EXPECT_EQ(BroadcastWave::readChunk(dir.file("in.wav").c_str()), c.body) << c.label;
    }
}

namespace {

struct ReplacedChunkForm {
    const char* form;
    // The WAV writer's "rf64" option that writes it.
    const char* rf64;
};

// The chunks with the bext body replaced and, in a 64-bit form, the form's size in the ds64 chunk set.
std::vector<RiffChunk> withBextAndFormSize(std::vector<RiffChunk> chunks, const std::string& body,
                                           uint64_t fileSize) {
    for (RiffChunk& chunk : chunks) {
        if (chunk.id == "bext") {
            chunk.body = body;
        } else if (chunk.id == "ds64") {
            chunk.body.replace(0, 8, dmtest::littleEndian64(fileSize - 8));
        }
    }
    return chunks;
}

} // namespace

// The chunk FFmpeg wrote is replaced by a longer one, then by a shorter one: what follows it moves
// unchanged, and the form's size follows, in the RIFF header, or in the ds64 chunk of an RF64 file, whose
// data size stays.
TEST(BroadcastWave, ReplacingTheChunkKeepsTheFormsSize) {
    const dmtest::TempDir dir;
    for (const ReplacedChunkForm& c :
         {ReplacedChunkForm{"RIFF", "never"}, ReplacedChunkForm{"RF64", "always"}}) {
        const std::string path = dir.file(std::string(c.form) + ".wav");
        dmtest::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.5", "-c:a",
                           "pcm_s24le", "-write_bext", "1", "-metadata",
                           "coding_history=A=PCM,F=48000,W=24,M=mono,T=FFmpeg" + std::string(50, '.'),
                           "-rf64", c.rf64, path});
        std::vector<RiffChunk> chunks = dmtest::riffChunks(dmtest::readFile(path), c.form);
        for (const size_t bodySize : {602 + 301, 602}) {
            std::string body(bodySize, '\0');
            for (size_t i = 0; i < body.size(); ++i) {
                body[i] = static_cast<char>(i % 253 + 1);
            }
            ASSERT_TRUE(BroadcastWave::replaceChunk(path, body)) << c.form << " " << bodySize;
            const std::string replaced = dmtest::readFile(path);
            chunks = withBextAndFormSize(chunks, body, replaced.size());
            EXPECT_EQ(dmtest::riffChunks(replaced, c.form), chunks) << c.form << " " << bodySize;
            const uint32_t headerSize =
                std::string(c.form) == "RIFF" ? static_cast<uint32_t>(replaced.size() - 8) : 0xFFFFFFFF;
            EXPECT_EQ(replaced.substr(4, 4), dmtest::littleEndian32(headerSize)) << c.form << " " << bodySize;
        }
    }
}
