#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/rational.h>
}

// Seconds in a stream's time base: seconds × tb.den / tb.num, with the engine's warning once the
// value reaches 2^63.
double secondsToTicks(double seconds, AVRational tb);
// The same, rounded half away from zero and held within the int64 range.
int64_t secondsToTs(double seconds, AVRational tb);
// Rounded half away from zero, held within the int64 range (NaN gives 0).
int64_t roundToInt64(double value);
// Truncated toward zero; outside the int64 range (or NaN) FFmpeg's no-value mark.
int64_t truncateToInt64(double value);
