#pragma once

#include <string>

namespace dmtest {

// The real Premiere Pro project kept with the tests; tests/data/SOURCES.md tells its origin and licence.
inline const std::string kRealProject = DM_TEST_DATA_DIR "/small-real-project.prproj";

} // namespace dmtest
