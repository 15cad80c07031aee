#pragma once

// What every stream processor knows of the trim.
struct StreamTrimParameters {
    int mainStreamIndex = -1;
    // Trim start and end in seconds; 0 or less: from the beginning, to the end.
    double startTime = 0;
    double endTime = 0;
};
