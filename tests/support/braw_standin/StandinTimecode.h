#pragma once

#include <cstdint>
#include <string>

namespace braw_standin {

// SMPTE timecode arithmetic at a nominal whole frame rate, drop-frame (29.97 and 59.94 style) or not.
class Timecode {
public:
    // The frame number of "HH:MM:SS:FF" (';' before the frames when drop-frame); false when malformed.
    static bool toFrames(const std::string& text, uint32_t nominalRate, bool dropFrame, uint64_t& frames);
    // The text of a frame number; the hours wrap at 24.
    static std::string fromFrames(uint64_t frames, uint32_t nominalRate, bool dropFrame);
    // The whole frame rate a timecode counts with (30 for 29.97).
    static uint32_t nominalRate(float frameRate);
};

} // namespace braw_standin
