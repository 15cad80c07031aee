#pragma once

extern "C" {
#include <libavutil/rational.h>
}

struct AVStream;

// The frame rate of a stream for timecodes and for its output stream: the average rate, else (when the
// container leaves it unknown, 0/0) the real base rate, else for video the inverse of the time base; 0/0
// when none of them is a rate.
AVRational streamFrameRate(const AVStream* stream);
