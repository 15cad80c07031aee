#pragma once

#include <string>

extern "C" {
#include <libavutil/rational.h>
}

// Timecode texts "HH:MM:SS:FF", or "HH:MM:SS;FF" for drop-frame.
namespace Timecode {

// The text shifted by seconds at the frame rate; unchanged when the rate has a zero term or the frame
// number outgrows four digits (FFmpeg's logger then receives an error).
std::string recalculateTimecode(const std::string& text, double seconds, AVRational rate);
// "00:00:00:00", or "00:00:00;00" for the 30000/1001 and 60000/1001 rates.
std::string zeroTimecode(AVRational rate);

} // namespace Timecode
