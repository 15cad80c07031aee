#pragma once

#include <string>
#include <vector>

namespace dmtest {

// The bytes of an MPEG-2 program stream (a VOB) whose 24-bit DVD LPCM sound, of two or more channels, is
// rewritten as 20-bit DVD LPCM of the same samples cut to their top 20 bits: each group of four samples
// keeps its four upper 16-bit words and packs their next four bits in two bytes, the header's quantisation
// says 20 bits, and each PES packet keeps its PTS and holds the same samples as before, the pack padded to
// its size. FFmpeg's DVD LPCM encoder writes 16 and 24 bits only.
std::string withTwentyBitLpcm(const std::string& programStream);

// The multiplex rate that each pack header of an MPEG-2 program stream declares, in units of 50 bytes per
// second, in order.
std::vector<int> packMuxRates(const std::string& programStream);

} // namespace dmtest
