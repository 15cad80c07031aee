#pragma once

#include <string>

namespace dmtest {

// The bytes of an MPEG transport stream whose PES headers carry no PTS or DTS: their flags are cleared
// and their bytes turned into stuffing, so that FFmpeg reads the packets without timestamps. Muxers
// always write them.
std::string withoutTimestamps(std::string transportStream);

} // namespace dmtest
