#include "fftrim/BroadcastWave.h"

#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/WaveFile.h"

#include <gtest/gtest.h>

#include <string>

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
