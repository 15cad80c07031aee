/*
 * Converts between seconds, stream ticks and int64 values without ever casting a double that the
 * integer cannot hold, which C++ leaves undefined. secondsToTs chains the tick calculation, which
 * warns but does not clamp, into the saturating rounding.
 */
#include "fftrim/TimeConversion.h"

#include "fftrim/TrimmerCallbacks.h"

#include <cmath>
#include <limits>

extern "C" {
#include <libavutil/avutil.h>
}

namespace {

// 2^63 is exact as a double while INT64_MAX is not, hence the >= tests above and the strict <
// below.
constexpr double kInt64Bound = 9223372036854775808.0;

} // namespace

double secondsToTicks(double seconds, AVRational tb) {
    const double ticks = seconds * tb.den / tb.num;
    if (ticks >= kInt64Bound) {
        Trimmer::Message(
            LogLevel::Warning,
            "[stream time] > LLONG_MAX with [time in seconds]=%f. It means that the container is "
            "longer than the app can cope with. Trimming might be incorrect.",
            seconds);
    }
    return ticks;
}

int64_t secondsToTs(double seconds, AVRational tb) {
    return roundToInt64(secondsToTicks(seconds, tb));
}

int64_t roundToInt64(double value) {
    // NaN fails both range comparisons, so it must be caught before the cast.
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = std::round(value);
    if (rounded >= kInt64Bound) {
        return std::numeric_limits<int64_t>::max();
    }
    if (rounded < -kInt64Bound) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(rounded);
}

int64_t truncateToInt64(double value) {
    if (std::isnan(value) || value >= kInt64Bound || value < -kInt64Bound) {
        return AV_NOPTS_VALUE;
    }
    return static_cast<int64_t>(value);
}
