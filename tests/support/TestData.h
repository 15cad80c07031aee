#pragma once

#include <string>

namespace dmtest {

// The real Premiere Pro project kept with the tests; tests/data/SOURCES.md tells its origin and licence.
inline const std::string kRealProject = DM_TEST_DATA_DIR "/small-real-project.prproj";
// The stand-in Blackmagic RAW clip the other test clips are derived from.
inline const std::string kGoodBrawClip = DM_TEST_DATA_DIR "/braw/good_clip.braw";
// The stand-in R3D clip the other R3D test clips are derived from.
inline const std::string kGoodR3DClip = DM_TEST_DATA_DIR "/r3d/A001_C001_0101XY_001.R3D";

} // namespace dmtest
