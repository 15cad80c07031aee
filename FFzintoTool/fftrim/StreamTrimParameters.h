#pragma once

#include <cstdint>

// What every stream processor knows of the trim.
struct StreamTrimParameters {
    int mainStreamIndex = -1;
    // Trim start and end in seconds; 0 or less: from the beginning, to the end.
    double startTime = 0;
    double endTime = 0;
    // The input's start in AV_TIME_BASE units: a trim from the beginning counts the output's times from it.
    int64_t inputStart = 0;
};
