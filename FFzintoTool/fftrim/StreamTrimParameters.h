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
    // Where the input declares the stream to end, or the main stream when that ends sooner, in the stream's
    // time base; INT64_MAX when it declares no length. Re-encoded audio keeps no sample past it: a decoder
    // gives whole frames, past the end the container declares.
    int64_t declaredEnd = INT64_MAX;
};
