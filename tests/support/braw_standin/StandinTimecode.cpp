/*
 * Converts between timecode text and frame numbers. Drop-frame counting leaves out labels, not
 * frames, at the start of each minute except every tenth one. toFrames subtracts the labels left
 * out so far and fromFrames adds them back, so both must use the same count per minute.
 */
#include "StandinTimecode.h"

#include <cmath>
#include <cstdio>

namespace braw_standin {

namespace {

// 2 labels at a nominal rate of 30, 4 at 60.
uint64_t droppedPerMinute(uint32_t nominalRate, bool dropFrame) {
    return dropFrame ? nominalRate / 15 : 0;
}

} // namespace

// At least 1, since fromFrames divides by the rate.
uint32_t Timecode::nominalRate(float frameRate) {
    const long rounded = std::lround(frameRate);
    return rounded > 0 ? static_cast<uint32_t>(rounded) : 1;
}

bool Timecode::toFrames(const std::string& text, uint32_t nominalRate, bool dropFrame, uint64_t& frames) {
    unsigned hours = 0, minutes = 0, seconds = 0, frame = 0;
    char separator = 0;
    if (std::sscanf(text.c_str(), "%2u:%2u:%2u%c%2u", &hours, &minutes, &seconds, &separator, &frame) != 5)
        return false;
    if ((separator != ':' && separator != ';') || minutes > 59 || seconds > 59 || frame >= nominalRate)
        return false;
    const uint64_t totalMinutes = uint64_t{hours} * 60 + minutes;
    frames = (totalMinutes * 60 + seconds) * nominalRate + frame;
    // Every tenth minute drops nothing. "00:01:00;02" at 30 is label 1802, less 2 for one dropping
    // minute: frame 1800.
    frames -= droppedPerMinute(nominalRate, dropFrame) * (totalMinutes - totalMinutes / 10);
    return true;
}

std::string Timecode::fromFrames(uint64_t frames, uint32_t nominalRate, bool dropFrame) {
    const uint64_t drop = droppedPerMinute(nominalRate, dropFrame);
    if (drop > 0) {
        const uint64_t perTenMinutes = uint64_t{nominalRate} * 600 - drop * 9;
        const uint64_t perMinute = uint64_t{nominalRate} * 60 - drop;
        const uint64_t tens = frames / perTenMinutes;
        const uint64_t rest = frames % perTenMinutes;
        // The first minute of each ten is longer by the labels it keeps, hence rest - drop; the
        // test before it keeps the unsigned subtraction from wrapping. Frame 1800 at 30 gives 2 *
        // (1798 / 1798) = 2, so label 1802, "00:01:00;02".
        frames += drop * 9 * tens + (rest > drop ? drop * ((rest - drop) / perMinute) : 0);
    }
    const uint64_t frame = frames % nominalRate;
    const uint64_t totalSeconds = frames / nominalRate;
    char text[32];
    std::snprintf(text, sizeof(text), "%02u:%02u:%02u%c%02u",
                  static_cast<unsigned>((totalSeconds / 3600) % 24),
                  static_cast<unsigned>((totalSeconds / 60) % 60), static_cast<unsigned>(totalSeconds % 60),
                  dropFrame ? ';' : ':', static_cast<unsigned>(frame));
    return text;
}

} // namespace braw_standin
