#pragma once

#include <string>

namespace dmtest {

// The real Premiere Pro project kept with the tests; tests/data/SOURCES.md tells its origin and licence.
inline const std::string kRealProject = DM_TEST_DATA_DIR "/small-real-project.prproj";
// The stand-in Blackmagic RAW clip the other test clips are derived from.
inline const std::string kGoodBrawClip = DM_TEST_DATA_DIR "/braw/good_clip.braw";

} // namespace dmtest
